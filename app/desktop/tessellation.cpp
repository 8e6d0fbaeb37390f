/*
 * Builds a cube and a plane out of flat grids and works out cell counts and world boxes for them.
 * Both shapes go through AddGrid, which appends vertices, triangles and part records to one mesh,
 * so several faces can share the same buffers. Mesh bounds are computed last, once all vertices
 * exist.
 */
#include "app/desktop/tessellation.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace app {

using engine::Vector2;
using engine::Vector3;

namespace {

// A grid of cellsU × cellsV cells at origin + right·u + up·v for u, v in 0 to 1, wound as the
// primitives' quads are, in parts of up to kCellsPerPart² cells. Each part has vertices of its
// own, so drawing it shades only those; neighbours' shared vertices are computed alike.
void AddGrid(TessellatedMesh& out, Vector3 origin, Vector3 right, Vector3 up, Vector3 normal,
             int cellsU, int cellsV) {
    engine::Mesh& m = out.mesh;
    const auto point = [&](int i, int j) {
        const float u = static_cast<float>(i) / static_cast<float>(cellsU);
        const float v = static_cast<float>(j) / static_cast<float>(cellsV);
        return std::pair{origin + right * u + up * v, Vector2{u, v}};
    };
    // The last part in a direction takes what is left: 14 cells are split into 6, 6 and 2.
    for (int j0 = 0; j0 < cellsV; j0 += kCellsPerPart) {
        for (int i0 = 0; i0 < cellsU; i0 += kCellsPerPart) {
            const int i1 = std::min(i0 + kCellsPerPart, cellsU);
            const int j1 = std::min(j0 + kCellsPerPart, cellsV);
            // Indices count from the start of the whole mesh, so each part is offset by the
            // vertices already there.
            const auto base = static_cast<std::uint32_t>(m.vertices.size());
            for (int j = j0; j <= j1; ++j) {
                for (int i = i0; i <= i1; ++i) {
                    const auto [p, uv] = point(i, j);
                    m.vertices.push_back(p);
                    m.normals.push_back(normal);
                    m.uv.push_back(uv);
                }
            }
            // Rows hold one vertex more than cells: in a full part of 6 cells the vertex 2 across
            // and 1 up is base + 7 + 2.
            const auto at = [&](int i, int j) {
                return base + static_cast<std::uint32_t>((j - j0) * (i1 - i0 + 1) + (i - i0));
            };
            MeshPart part;
            part.firstIndex = static_cast<std::uint32_t>(m.triangles.size());
            // Two opposite corners bound the part as long as `right` and `up` run along axes. Min
            // and Max are needed because either may point in the negative direction.
            part.min = Vector3::Min(point(i0, j0).first, point(i1, j1).first);
            part.max = Vector3::Max(point(i0, j0).first, point(i1, j1).first);
            for (int j = j0; j < j1; ++j) {
                for (int i = i0; i < i1; ++i) {
                    const std::uint32_t a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1),
                                        d = at(i + 1, j);
                    m.triangles.insert(m.triangles.end(), {a, b, c, a, c, d});
                }
            }
            part.indexCount = static_cast<std::uint32_t>(m.triangles.size()) - part.firstIndex;
            out.parts.push_back(part);
        }
    }
}

// Cells along whichever axis `direction` runs on.
int CellsOn(Vector3 direction, int cellsX, int cellsY, int cellsZ) {
    // Expects unit directions along an axis; the sign does not matter.
    if (std::fabs(direction.x) > 0.5f) return cellsX;
    if (std::fabs(direction.y) > 0.5f) return cellsY;
    return cellsZ;
}

}  // namespace

int CellsAlong(float metres, float cellMetres, int maxCells) {
    // Written as negations so that NaN also ends up here.
    if (!(metres > 0) || !(cellMetres > 0)) return 1;
    // The small allowance keeps rounding error from adding a cell when the length is a multiple of
    // the cell: 9 m at 3 m stays 3 cells, while 10 m needs 4.
    const float cells = std::ceil(metres / cellMetres - 1e-3f);
    // The cap at a million comes before the cast because converting a float too large for an int
    // is undefined. With the defaults, 150 m asks for 50 cells and gets 48.
    return std::clamp(static_cast<int>(std::min(cells, 1e6f)), 1, std::max(maxCells, 1));
}

TessellatedMesh TessellatedCube(int cellsX, int cellsY, int cellsZ) {
    cellsX = std::max(cellsX, 1), cellsY = std::max(cellsY, 1), cellsZ = std::max(cellsZ, 1);
    TessellatedMesh m;
    m.mesh.name = "Cube";
    for (const engine::CubeFace& f : engine::PrimitiveCubeFaces()) {
        // From the middle of the face, half a side back along both edges, to the corner where u
        // and v are 0.
        const Vector3 origin = f.normal * 0.5f - f.right * 0.5f - f.up * 0.5f;
        AddGrid(m, origin, f.right, f.up, f.normal, CellsOn(f.right, cellsX, cellsY, cellsZ),
                CellsOn(f.up, cellsX, cellsY, cellsZ));
    }
    m.mesh.RecalculateBounds();
    return m;
}

void TransformedBounds(const Mat4& model, Vector3 min, Vector3 max, Vector3& worldMin,
                       Vector3& worldMax) {
    // Transforms the centre and adds up absolute matrix entries times the half sizes, which gives
    // the box around all eight corners without visiting them. A box of half size 1 turned 45°
    // about y reaches 0.707 + 0.707 = 1.414 along x and z.
    const Vector3 centre = (min + max) * 0.5f, half = (max - min) * 0.5f;
    const float c[3] = {centre.x, centre.y, centre.z}, h[3] = {half.x, half.y, half.z};
    float mid[3], reach[3];
    for (int row = 0; row < 3; ++row) {
        mid[row] = model.at(row, 3);
        reach[row] = 0;
        for (int k = 0; k < 3; ++k) {
            mid[row] += model.at(row, k) * c[k];
            reach[row] += std::fabs(model.at(row, k)) * h[k];
        }
    }
    worldMin = {mid[0] - reach[0], mid[1] - reach[1], mid[2] - reach[2]};
    worldMax = {mid[0] + reach[0], mid[1] + reach[1], mid[2] + reach[2]};
}

TessellatedMesh TessellatedPlane(int cellsX, int cellsZ) {
    TessellatedMesh m;
    m.mesh.name = "Plane";
    // The corner at -5 centres the 10 m square on the mesh's origin.
    AddGrid(m, {-5, 0, -5}, {10, 0, 0}, {0, 0, 10}, Vector3::up(), std::max(cellsX, 1),
            std::max(cellsZ, 1));
    m.mesh.RecalculateBounds();
    return m;
}

}  // namespace app
