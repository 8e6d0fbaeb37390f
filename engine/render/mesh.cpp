/*
 * Builds the primitive shapes as indexed triangle meshes and hands out shared pointers to them.
 * Mesh::Primitive runs Build for all shapes on its first call; Build picks a builder, which
 * appends vertices through AddVertex and triangles that index them, and then computes the bounds.
 * Round shapes are profiles of rings swept around Y, while the cube and the flat shapes come from
 * faces or grid cells. The vertex, normal and uv arrays grow in step, so one index serves all
 * three.
 */
#include "engine/render/mesh.h"

#include <array>
#include <cmath>
#include <mutex>

namespace engine {
namespace {

// Facets around a round shape. The seam is stored twice, at 0° and 360°, so that u can reach 1
// there: 24 segments take 25 vertices per ring.
constexpr int kRoundSegments = 24;
constexpr int kSphereRings = 16;

std::uint32_t AddVertex(Mesh& m, Vector3 p, Vector3 n, Vector2 uv) {
    m.vertices.push_back(p);
    m.normals.push_back(n.normalized());
    m.uv.push_back(uv);
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

// Adds the two triangles of the quad a-b-c-d, given clockwise seen from the front.
void AddQuad(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    m.triangles.insert(m.triangles.end(), {a, b, c, a, c, d});
}

// Four vertices per face, 24 in all, because faces that meet at a corner need different normals
// there; sharing vertices would shade the edges as if they were rounded.
void BuildCube(Mesh& m) {
    for (const CubeFace& f : PrimitiveCubeFaces()) {
        const Vector3 c = f.normal * 0.5f;
        const std::uint32_t a = AddVertex(m, c - f.right * 0.5f - f.up * 0.5f, f.normal, {0, 0});
        const std::uint32_t b = AddVertex(m, c - f.right * 0.5f + f.up * 0.5f, f.normal, {0, 1});
        const std::uint32_t cc = AddVertex(m, c + f.right * 0.5f + f.up * 0.5f, f.normal, {1, 1});
        const std::uint32_t d = AddVertex(m, c + f.right * 0.5f - f.up * 0.5f, f.normal, {1, 0});
        AddQuad(m, a, b, cc, d);
    }
}

// Makes cells × cells quads from (cells + 1)² vertices: the plane's 10 cells give 121 vertices and
// 200 triangles. cells must be at least 1, as u and v are divided by it.
void BuildGrid(Mesh& m, float size, int cells, bool faceUp) {
    const std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
    const Vector3 n = faceUp ? Vector3(0, 1, 0) : Vector3(0, 0, -1);
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(cells);
            const float v = static_cast<float>(j) / static_cast<float>(cells);
            const float x = (u - 0.5f) * size;
            const float y = (v - 0.5f) * size;
            AddVertex(m, faceUp ? Vector3(x, 0, y) : Vector3(x, y, 0), n, {u, v});
        }
    }
    // Rows of cells + 1 vertices follow one another after what the mesh already held: with 10
    // cells, at(2, 1) is base + 13.
    const auto at = [&](int i, int j) {
        return base + static_cast<std::uint32_t>(j * (cells + 1) + i);
    };
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            // Seen from the front, +v is up and +u is right for both orientations.
            AddQuad(m, at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
        }
    }
}

// A ring-by-ring surface of revolution around Y: points (radius, y, normal) from bottom to top.
struct Profile {
    float radius, y;
    Vector3 normal;  // in the x-y plane, x outward
};

// Joins neighbouring rings with quads, so n rings give n - 1 bands. At least two rings are needed,
// since v is divided by rings.size() - 1. A pole still stores 25 vertices, nearly all in one
// point, and one triangle of each quad there shrinks to almost nothing.
void BuildRevolution(Mesh& m, const std::vector<Profile>& rings) {
    const std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
    const int columns = kRoundSegments + 1;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        for (int s = 0; s <= kRoundSegments; ++s) {
            const float a = static_cast<float>(s) / kRoundSegments * 2.0f * Mathf::PI;
            const float cx = std::cos(a), sz = std::sin(a);
            const Profile& p = rings[r];
            AddVertex(m, {p.radius * cx, p.y, p.radius * sz},
                      {p.normal.x * cx, p.normal.y, p.normal.x * sz},
                      {static_cast<float>(s) / kRoundSegments,
                       static_cast<float>(r) / static_cast<float>(rings.size() - 1)});
        }
    }
    const auto at = [&](std::size_t r, int s) {
        return base + static_cast<std::uint32_t>(r * columns + static_cast<std::size_t>(s));
    };
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        for (int s = 0; s < kRoundSegments; ++s) {
            // The angle runs from +X towards +Z: seen from outside, left to right.
            AddQuad(m, at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1));
        }
    }
}

// Has its own rim vertices instead of the wall's, because the normals here point along Y and the
// wall's point sideways.
void AddCap(Mesh& m, float y, float radius, bool top) {
    const Vector3 n = top ? Vector3(0, 1, 0) : Vector3(0, -1, 0);
    const std::uint32_t centre = AddVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
    std::array<std::uint32_t, kRoundSegments + 1> rim{};
    for (int s = 0; s <= kRoundSegments; ++s) {
        const float a = static_cast<float>(s) / kRoundSegments * 2.0f * Mathf::PI;
        rim[static_cast<std::size_t>(s)] =
            AddVertex(m, {radius * std::cos(a), y, radius * std::sin(a)}, n,
                      {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int s = 0; s < kRoundSegments; ++s) {
        const std::uint32_t a = rim[static_cast<std::size_t>(s)];
        const std::uint32_t b = rim[static_cast<std::size_t>(s + 1)];
        // The angle runs from +X towards +Z, which is anticlockwise seen from above, so the top
        // takes b before a to wind clockwise; seen from below it is the other way round.
        if (top) {
            m.triangles.insert(m.triangles.end(), {centre, b, a});
        } else {
            m.triangles.insert(m.triangles.end(), {centre, a, b});
        }
    }
}

// Both halves run from bottom to top, as BuildRevolution expects. For radius 0.5 at centreY 0, the
// bottom half starts at latitude -90° with y = -0.5 and ends on the equator; the top half goes on
// from there to y = 0.5.
std::vector<Profile> Hemisphere(float radius, float centreY, bool top) {
    std::vector<Profile> rings;
    const int half = kSphereRings / 2;
    for (int i = 0; i <= half; ++i) {
        // Latitude from the pole to the equator (bottom) or the equator to the pole (top).
        const float t = static_cast<float>(i) / half;
        const float lat = top ? t * 0.5f * Mathf::PI : (t - 1.0f) * 0.5f * Mathf::PI;
        rings.push_back({radius * std::cos(lat),
                         centreY + radius * std::sin(lat),
                         {std::cos(lat), std::sin(lat), 0}});
    }
    return rings;
}

std::shared_ptr<const Mesh> Build(PrimitiveType type) {
    auto m = std::make_shared<Mesh>();
    m->name = PrimitiveName(type);
    switch (type) {
        case PrimitiveType::Cube:
            BuildCube(*m);
            break;
        case PrimitiveType::Plane:
            BuildGrid(*m, 10.0f, 10, true);
            break;
        case PrimitiveType::Quad:
            BuildGrid(*m, 1.0f, 1, false);
            break;
        case PrimitiveType::Sphere: {
            std::vector<Profile> rings = Hemisphere(0.5f, 0, false);
            std::vector<Profile> upper = Hemisphere(0.5f, 0, true);
            // Both halves contain the equator, so the upper one drops its first ring: 9 + 8 = 17
            // rings. Keeping it would add a band of zero height.
            rings.insert(rings.end(), upper.begin() + 1, upper.end());
            BuildRevolution(*m, rings);
            break;
        }
        case PrimitiveType::Capsule: {
            std::vector<Profile> rings = Hemisphere(0.5f, -0.5f, false);
            std::vector<Profile> upper = Hemisphere(0.5f, 0.5f, true);
            // Here both equators stay: they lie at y = -0.5 and y = 0.5, and the band between them
            // is the capsule's straight wall.
            rings.insert(rings.end(), upper.begin(), upper.end());
            BuildRevolution(*m, rings);
            break;
        }
        case PrimitiveType::Cylinder:
            BuildRevolution(*m, {{0.5f, -1.0f, {1, 0, 0}}, {0.5f, 1.0f, {1, 0, 0}}});
            AddCap(*m, 1.0f, 0.5f, true);
            AddCap(*m, -1.0f, 0.5f, false);
            break;
    }
    m->RecalculateBounds();
    return m;
}

}  // namespace

const std::array<CubeFace, 6>& PrimitiveCubeFaces() {
    static const std::array<CubeFace, 6> faces = {{
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    }};
    return faces;
}

const char* PrimitiveName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Sphere:
            return "Sphere";
        case PrimitiveType::Capsule:
            return "Capsule";
        case PrimitiveType::Cylinder:
            return "Cylinder";
        case PrimitiveType::Cube:
            return "Cube";
        case PrimitiveType::Plane:
            return "Plane";
        case PrimitiveType::Quad:
            return "Quad";
    }
    return "Mesh";
}

// Must be called again after vertices change. Starting from the first vertex, not from zero, keeps
// the origin out of a box that does not reach it.
void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = Vector3::zero();
        return;
    }
    boundsMin = boundsMax = vertices.front();
    for (const Vector3& v : vertices) {
        boundsMin = Vector3::Min(boundsMin, v);
        boundsMax = Vector3::Max(boundsMax, v);
    }
}

// Concurrent first calls wait in call_once until all six are built; if Build throws, a later call
// tries again. The array size and the loop rely on the enum having six values numbered from 0, and
// at() throws std::out_of_range for a value beyond them.
std::shared_ptr<const Mesh> Mesh::Primitive(PrimitiveType type) {
    static std::once_flag once;
    static std::array<std::shared_ptr<const Mesh>, 6> meshes;
    std::call_once(once, [] {
        for (int i = 0; i < 6; ++i)
            meshes[static_cast<std::size_t>(i)] = Build(static_cast<PrimitiveType>(i));
    });
    return meshes.at(static_cast<std::size_t>(type));
}

}  // namespace engine
