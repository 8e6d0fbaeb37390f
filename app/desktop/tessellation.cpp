#include "app/desktop/tessellation.h"

#include <algorithm>
#include <cmath>

namespace app {

using engine::Vector2;
using engine::Vector3;

namespace {

// A grid of (cellsU + 1) × (cellsV + 1) vertices at origin + right·u + up·v for u, v in 0 to 1,
// wound as the primitives' quads are.
void AddGrid(engine::Mesh& m, Vector3 origin, Vector3 right, Vector3 up, Vector3 normal, int cellsU,
             int cellsV) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (int j = 0; j <= cellsV; ++j) {
        for (int i = 0; i <= cellsU; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(cellsU);
            const float v = static_cast<float>(j) / static_cast<float>(cellsV);
            m.vertices.push_back(origin + right * u + up * v);
            m.normals.push_back(normal);
            m.uv.push_back(Vector2{u, v});
        }
    }
    const auto at = [&](int i, int j) {
        return base + static_cast<std::uint32_t>(j * (cellsU + 1) + i);
    };
    for (int j = 0; j < cellsV; ++j) {
        for (int i = 0; i < cellsU; ++i) {
            const std::uint32_t a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1),
                                d = at(i + 1, j);
            m.triangles.insert(m.triangles.end(), {a, b, c, a, c, d});
        }
    }
}

// Cells along whichever axis `direction` runs on.
int CellsOn(Vector3 direction, int cellsX, int cellsY, int cellsZ) {
    if (std::fabs(direction.x) > 0.5f) return cellsX;
    if (std::fabs(direction.y) > 0.5f) return cellsY;
    return cellsZ;
}

}  // namespace

int CellsAlong(float metres, float cellMetres, int maxCells) {
    if (!(metres > 0) || !(cellMetres > 0)) return 1;
    const float cells = std::ceil(metres / cellMetres - 1e-3f);
    return std::clamp(static_cast<int>(std::min(cells, 1e6f)), 1, std::max(maxCells, 1));
}

engine::Mesh TessellatedCube(int cellsX, int cellsY, int cellsZ) {
    cellsX = std::max(cellsX, 1), cellsY = std::max(cellsY, 1), cellsZ = std::max(cellsZ, 1);
    engine::Mesh m;
    m.name = "Cube";
    // The primitive's faces: normal and the in-plane axes (right, up) as seen from outside.
    struct Face {
        Vector3 n, right, up;
    };
    const Face faces[] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const Face& f : faces) {
        const Vector3 origin = f.n * 0.5f - f.right * 0.5f - f.up * 0.5f;
        AddGrid(m, origin, f.right, f.up, f.n, CellsOn(f.right, cellsX, cellsY, cellsZ),
                CellsOn(f.up, cellsX, cellsY, cellsZ));
    }
    m.RecalculateBounds();
    return m;
}

engine::Mesh TessellatedPlane(int cellsX, int cellsZ) {
    engine::Mesh m;
    m.name = "Plane";
    AddGrid(m, {-5, 0, -5}, {10, 0, 0}, {0, 0, 10}, Vector3::up(), std::max(cellsX, 1),
            std::max(cellsZ, 1));
    m.RecalculateBounds();
    return m;
}

}  // namespace app
