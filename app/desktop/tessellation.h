#pragma once
// Lamps light surfaces per vertex, so a big flat surface needs vertices close enough together
// for a lamp's pool of light (and the fog's distance) to show across it: the primitive cube and
// plane again, their faces cut into grids.

#include "engine/render/mesh.h"

namespace app {

// Metres between vertices on big surfaces: small against a lamp's 10 to 16 m reach.
inline constexpr float kLampCellMetres = 3;
// No surface gets more cells than this along one side (a 150 m floor still gets 3.1 m cells).
inline constexpr int kMaxCellsPerSide = 48;

// Cells along a side `metres` long: about `cellMetres` each, at least 1, at most `maxCells`.
int CellsAlong(float metres, float cellMetres = kLampCellMetres, int maxCells = kMaxCellsPerSide);

// Mesh::Primitive(Cube) with every face cut into a grid: `cellsX` cells along x, and so on.
// The same surface, normals, texture coordinates and winding; edges shared by two faces are cut
// in the same places, so no cracks open between them.
engine::Mesh TessellatedCube(int cellsX, int cellsY, int cellsZ);

// Mesh::Primitive(Plane) (10 × 10 m facing up) cut into cellsX × cellsZ cells.
engine::Mesh TessellatedPlane(int cellsX, int cellsZ);

}  // namespace app
