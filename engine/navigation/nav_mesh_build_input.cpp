/*
 * Collects world-space geometry in three flat arrays: coordinates, triangle indices and one area
 * per triangle. Each shape appends its vertices and shifts its own indices by the number of
 * vertices already stored. Checks run before the first append, so a rejected shape is logged and
 * leaves the arrays as they were.
 */
#include "engine/navigation/nav_mesh_build_input.h"

#include <array>
#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {

bool ValidArea(int area) {
    return area >= 0 && area < NavMeshArea::MaxAreas;
}

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

int NavMeshBuildInput::AddVertex(Vector3 v) {
    int index = vertexCount();
    vertices_.push_back(v.x);
    vertices_.push_back(v.y);
    vertices_.push_back(v.z);
    return index;
}

void NavMeshBuildInput::AddBox(Vector3 center, Vector3 size, Quaternion rotation, int area) {
    if (!ValidArea(area) || !Finite(center) || !Finite(size)) {
        Log::Error("NavMeshBuildInput.AddBox: bad box or area " + std::to_string(area));
        return;
    }
    Vector3 half = size * 0.5f;
    int first = vertexCount();
    for (int i = 0; i < 8; ++i) {
        // For size (2, 4, 6), corner 5 (binary 101) is (1, -2, 3) before rotation.
        Vector3 corner((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                       (i & 4) ? half.z : -half.z);
        AddVertex(center + rotation * corner);
    }
    // Corner i has bit 0 = +x, bit 1 = +y, bit 2 = +z.
    static constexpr std::array<std::array<int, 4>, 6> kFaces{{
        {0, 1, 3, 2},  // -z
        {4, 6, 7, 5},  // +z
        {0, 4, 5, 1},  // -y
        {2, 3, 7, 6},  // +y
        {0, 2, 6, 4},  // -x
        {1, 5, 7, 3},  // +x
    }};
    for (const auto& f : kFaces) {
        // Each quad is split along its f[0]-f[2] diagonal, and the two area entries match the two
        // triangles. A box thus adds 8 vertices and 12 triangles; corner 3 of a second box becomes
        // vertex 11.
        for (int t : {f[0], f[1], f[2], f[0], f[2], f[3]}) triangles_.push_back(first + t);
        areas_.push_back(static_cast<unsigned char>(area));
        areas_.push_back(static_cast<unsigned char>(area));
    }
}

bool NavMeshBuildInput::AddTriangles(std::span<const Vector3> vertices,
                                     std::span<const int> indices, int area) {
    if (!ValidArea(area)) {
        Log::Error("NavMeshBuildInput.AddTriangles: unknown area " + std::to_string(area));
        return false;
    }
    if (indices.size() % 3 != 0) {
        Log::Error("NavMeshBuildInput.AddTriangles: index count " + std::to_string(indices.size()) +
                   " is not a multiple of 3");
        return false;
    }
    // Indices are checked in the caller's own numbering, before they are shifted. An empty list
    // passes, and its vertices are still added.
    for (int i : indices) {
        if (i < 0 || static_cast<std::size_t>(i) >= vertices.size()) {
            Log::Error("NavMeshBuildInput.AddTriangles: vertex index " + std::to_string(i) +
                       " out of range (" + std::to_string(vertices.size()) + " vertices)");
            return false;
        }
    }
    for (Vector3 v : vertices) {
        if (!Finite(v)) {
            Log::Error("NavMeshBuildInput.AddTriangles: vertex is not a finite point");
            return false;
        }
    }
    // Must be read before the vertices go in: with 8 stored, the caller's index 2 becomes 10.
    int first = vertexCount();
    for (Vector3 v : vertices) AddVertex(v);
    for (int i : indices) triangles_.push_back(first + i);
    areas_.insert(areas_.end(), indices.size() / 3, static_cast<unsigned char>(area));
    return true;
}

// All three go together, since the counts and empty() are derived from separate arrays that must
// agree.
void NavMeshBuildInput::Clear() {
    vertices_.clear();
    triangles_.clear();
    areas_.clear();
}

}  // namespace engine
