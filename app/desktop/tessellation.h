#pragma once
// Lamps light surfaces per vertex, so a big flat surface needs vertices close enough together
// for a lamp's pool of light (and the fog's distance) to show across it: the primitive cube and
// plane again, their faces cut into grids.

#include <cstdint>
#include <vector>

#include "app/desktop/view_math.h"
#include "engine/render/mesh.h"

namespace app {

// Metres between vertices on big surfaces: small against a lamp's 10 to 16 m reach.
inline constexpr float kLampCellMetres = 3;
// No surface gets more cells than this along one side (a 150 m floor still gets 3.1 m cells).
inline constexpr int kMaxCellsPerSide = 48;
// Cells along each side of one part: a street's floor in parts of some 18 m, each culled,
// ordered and lit (which lamps, whether shadow and spot) on its own.
inline constexpr int kCellsPerPart = 6;

// A run of a mesh's triangle list and the bounds of its vertices, in the mesh's own space.
struct MeshPart {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    engine::Vector3 min, max;
};

struct TessellatedMesh {
    engine::Mesh mesh;
    std::vector<MeshPart> parts;  // every triangle in exactly one, each part a block of a face
};

// Cells along a side `metres` long: about `cellMetres` each, at least 1, at most `maxCells`.
int CellsAlong(float metres, float cellMetres = kLampCellMetres, int maxCells = kMaxCellsPerSide);

// Mesh::Primitive(Cube) with every face cut into a grid: `cellsX` cells along x, and so on.
// The same surface, normals, texture coordinates and winding; edges shared by two faces are cut
// in the same places, so no cracks open between them.
TessellatedMesh TessellatedCube(int cellsX, int cellsY, int cellsZ);

// The world box around a box of a mesh's own space under the model matrix.
void TransformedBounds(const Mat4& model, engine::Vector3 min, engine::Vector3 max,
                       engine::Vector3& worldMin, engine::Vector3& worldMax);

// Mesh::Primitive(Plane) (10 × 10 m facing up) cut into cellsX × cellsZ cells.
TessellatedMesh TessellatedPlane(int cellsX, int cellsZ);

}  // namespace app
