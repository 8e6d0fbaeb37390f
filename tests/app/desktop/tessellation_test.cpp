// Big cubes and planes cut into cells for lamp light: the same surface, normals, texture
// coordinates and winding as the primitive, with shared edges cut alike.

#include "app/desktop/tessellation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

using engine::Mesh;
using engine::Vector3;

namespace {

float Area(const Mesh& m) {
    float area = 0;
    for (std::size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
        const Vector3 a = m.vertices[m.triangles[i]], b = m.vertices[m.triangles[i + 1]],
                      c = m.vertices[m.triangles[i + 2]];
        area += Vector3::Cross(b - a, c - a).magnitude() * 0.5f;
    }
    return area;
}

// Every triangle faces the way its vertices' normals say (Cross(b - a, c - a) points out).
bool WoundOutwards(const Mesh& m) {
    for (std::size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
        const Vector3 a = m.vertices[m.triangles[i]], b = m.vertices[m.triangles[i + 1]],
                      c = m.vertices[m.triangles[i + 2]];
        if (Vector3::Dot(Vector3::Cross(b - a, c - a), m.normals[m.triangles[i]]) <= 0)
            return false;
    }
    return true;
}

TEST(Tessellation, CellsAlongASideAreAboutTheCellSizeAndBounded) {
    struct Case {
        float metres;
        int cells;
    };
    const Case cases[] = {{0, 1}, {-4, 1}, {1, 1}, {3, 1}, {3.1f, 2}, {106, 36}, {1e9f, 48}};
    for (const Case& c : cases) EXPECT_EQ(app::CellsAlong(c.metres, 3, 48), c.cells) << c.metres;
    EXPECT_EQ(app::CellsAlong(std::nanf(""), 3, 48), 1);
}

TEST(Tessellation, ACutCubeIsThePrimitiveCubeInMoreCells) {
    const Mesh& primitive = *Mesh::Primitive(engine::PrimitiveType::Cube);
    const Mesh one = app::TessellatedCube(1, 1, 1);
    // Corner by corner, the same triangles (the vertices may be listed in another order).
    EXPECT_EQ(one.vertices.size(), primitive.vertices.size());
    ASSERT_EQ(one.triangles.size(), primitive.triangles.size());
    for (std::size_t i = 0; i < one.triangles.size(); ++i) {
        const std::uint32_t a = one.triangles[i], b = primitive.triangles[i];
        EXPECT_LT((one.vertices[a] - primitive.vertices[b]).magnitude(), 1e-5f) << i;
        EXPECT_LT((one.normals[a] - primitive.normals[b]).magnitude(), 1e-5f) << i;
        EXPECT_LT((one.uv[a] - primitive.uv[b]).magnitude(), 1e-5f) << i;
    }

    const Mesh cut = app::TessellatedCube(4, 2, 3);
    // Faces across x-y, y-z and x-z: 2 · (4·2 + 2·3 + 4·3) cells of two triangles each.
    EXPECT_EQ(cut.triangles.size(), 2u * (8 + 6 + 12) * 6);
    EXPECT_NEAR(Area(cut), 6, 1e-3f);
    EXPECT_TRUE(WoundOutwards(cut));
    EXPECT_LT((cut.boundsMin - Vector3(-0.5f, -0.5f, -0.5f)).magnitude(), 1e-5f);
    EXPECT_LT((cut.boundsMax - Vector3(0.5f, 0.5f, 0.5f)).magnitude(), 1e-5f);
    // No cracks: every point on a cube edge is a vertex of both faces meeting there, so each
    // edge point appears exactly twice (corners three times).
    std::map<std::tuple<int, int, int>, int> seen;
    for (const Vector3& v : cut.vertices) {
        const int onFaces = (std::fabs(std::fabs(v.x) - 0.5f) < 1e-5f) +
                            (std::fabs(std::fabs(v.y) - 0.5f) < 1e-5f) +
                            (std::fabs(std::fabs(v.z) - 0.5f) < 1e-5f);
        if (onFaces < 2) continue;
        ++seen[{static_cast<int>(std::lround(v.x * 1200)),
                static_cast<int>(std::lround(v.y * 1200)),
                static_cast<int>(std::lround(v.z * 1200))}];
    }
    for (const auto& [point, count] : seen) {
        const auto [x, y, z] = point;
        const int onFaces = (std::abs(x) == 600) + (std::abs(y) == 600) + (std::abs(z) == 600);
        EXPECT_EQ(count, onFaces) << x << ' ' << y << ' ' << z;
    }
}

TEST(Tessellation, ACutPlaneCoversThePrimitivePlaneFacingUp) {
    const Mesh& primitive = *Mesh::Primitive(engine::PrimitiveType::Plane);
    const Mesh cut = app::TessellatedPlane(20, 5);
    EXPECT_EQ(cut.triangles.size(), 20u * 5 * 6);
    EXPECT_NEAR(Area(cut), Area(primitive), 1e-2f);
    EXPECT_TRUE(WoundOutwards(cut));
    EXPECT_TRUE(WoundOutwards(primitive));
    EXPECT_LT((cut.boundsMin - primitive.boundsMin).magnitude(), 1e-5f);
    EXPECT_LT((cut.boundsMax - primitive.boundsMax).magnitude(), 1e-5f);
}

}  // namespace
