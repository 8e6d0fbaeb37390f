#pragma once
// What a navigation mesh is built from: world-space triangles with an area each, and the
// size of the agents that will walk on it.

#include <span>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// Area indices of navigation polygons. Area masks (SamplePosition, CalculatePath) are bit sets
// of them: bit i stands for area i. Areas 2 and up are free for the game (walkable, up to 15).
struct NavMeshArea {
    static constexpr int Walkable = 0;
    // Geometry that blocks agents but is never walked on (crate tops, rails, props).
    static constexpr int NotWalkable = 1;
    static constexpr int MaxAreas = 16;
};

struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;   // highest ledge an agent steps up or down
    float agentSlope = 45.0f;  // steepest walkable slope, degrees
    float cellSize = 0.25f;    // horizontal voxel size; smaller is finer and slower
    float cellHeight = 0.1f;
    // Walkable islands smaller than this (square metres) are dropped as noise.
    float minRegionArea = 1.0f;
};

class NavMeshBuildInput {
  public:
    // A solid box. Its top is walkable where it is flat enough; its sides block.
    void AddBox(Vector3 center, Vector3 size, Quaternion rotation = Quaternion::identity(),
                int area = NavMeshArea::Walkable);
    // World-space triangles, three vertex indices each. Either winding is accepted: a face is
    // walkable when its slope allows it, whichever side it shows. Bad input (an index out of
    // range, a count that is not a multiple of 3, an unknown area) is logged and adds nothing.
    bool AddTriangles(std::span<const Vector3> vertices, std::span<const int> indices,
                      int area = NavMeshArea::Walkable);
    void Clear();

    bool empty() const { return areas_.empty(); }
    int triangleCount() const { return static_cast<int>(areas_.size()); }
    int vertexCount() const { return static_cast<int>(vertices_.size() / 3); }
    // x, y, z per vertex.
    const std::vector<float>& vertices() const { return vertices_; }
    // Three indices per triangle.
    const std::vector<int>& triangles() const { return triangles_; }
    // One area index per triangle.
    const std::vector<unsigned char>& areas() const { return areas_; }

  private:
    int AddVertex(Vector3 v);

    std::vector<float> vertices_;
    std::vector<int> triangles_;
    std::vector<unsigned char> areas_;
};

}  // namespace engine
