// Big cubes and planes cut into cells for lamp light: the same surface, normals, texture
// coordinates and winding as the primitive, with shared edges cut alike.

#include "app/desktop/tessellation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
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
    const Mesh one = app::TessellatedCube(1, 1, 1).mesh;
    // Corner by corner, the same triangles (the vertices may be listed in another order).
    EXPECT_EQ(one.vertices.size(), primitive.vertices.size());
    ASSERT_EQ(one.triangles.size(), primitive.triangles.size());
    for (std::size_t i = 0; i < one.triangles.size(); ++i) {
        const std::uint32_t a = one.triangles[i], b = primitive.triangles[i];
        EXPECT_LT((one.vertices[a] - primitive.vertices[b]).magnitude(), 1e-5f) << i;
        EXPECT_LT((one.normals[a] - primitive.normals[b]).magnitude(), 1e-5f) << i;
        EXPECT_LT((one.uv[a] - primitive.uv[b]).magnitude(), 1e-5f) << i;
    }

    const Mesh cut = app::TessellatedCube(4, 2, 3).mesh;
    // Faces across x-y, y-z and x-z: 2 · (4·2 + 2·3 + 4·3) cells of two triangles each.
    EXPECT_EQ(cut.triangles.size(), 2u * (8 + 6 + 12) * 6);
    EXPECT_NEAR(Area(cut), 6, 1e-3f);
    EXPECT_TRUE(WoundOutwards(cut));
    EXPECT_LT((cut.boundsMin - Vector3(-0.5f, -0.5f, -0.5f)).magnitude(), 1e-5f);
    EXPECT_LT((cut.boundsMax - Vector3(0.5f, 0.5f, 0.5f)).magnitude(), 1e-5f);
    // No cracks: every vertex on a cube edge is matched by a vertex at the very same point on
    // each face meeting there.
    std::map<std::tuple<int, int, int>, std::set<std::tuple<int, int, int>>> facesAt;
    const auto key = [](Vector3 v) {
        return std::tuple{static_cast<int>(std::lround(v.x * 1200)),
                          static_cast<int>(std::lround(v.y * 1200)),
                          static_cast<int>(std::lround(v.z * 1200))};
    };
    for (std::size_t i = 0; i < cut.vertices.size(); ++i)
        facesAt[key(cut.vertices[i])].insert(key(cut.normals[i]));
    for (const auto& [point, faces] : facesAt) {
        const auto [x, y, z] = point;
        const std::size_t onFaces =
            (std::abs(x) == 600) + (std::abs(y) == 600) + (std::abs(z) == 600);
        EXPECT_EQ(faces.size(), onFaces) << x << ' ' << y << ' ' << z;
    }
}

TEST(Tessellation, ACutPlaneCoversThePrimitivePlaneFacingUp) {
    const Mesh& primitive = *Mesh::Primitive(engine::PrimitiveType::Plane);
    const Mesh cut = app::TessellatedPlane(20, 5).mesh;
    EXPECT_EQ(cut.triangles.size(), 20u * 5 * 6);
    EXPECT_NEAR(Area(cut), Area(primitive), 1e-2f);
    EXPECT_TRUE(WoundOutwards(cut));
    EXPECT_TRUE(WoundOutwards(primitive));
    EXPECT_LT((cut.boundsMin - primitive.boundsMin).magnitude(), 1e-5f);
    EXPECT_LT((cut.boundsMax - primitive.boundsMax).magnitude(), 1e-5f);
}

}  // namespace

namespace {

TEST(Tessellation, PartsHoldEveryTriangleOnceWithinTheirBounds) {
    const app::TessellatedMesh shapes[] = {app::TessellatedCube(14, 1, 7),
                                           app::TessellatedPlane(13, 6)};
    for (const app::TessellatedMesh& t : shapes) {
        std::uint32_t next = 0;
        for (const app::MeshPart& part : t.parts) {
            EXPECT_EQ(part.firstIndex, next);  // in order, without gaps or overlaps
            next = part.firstIndex + part.indexCount;
            for (std::uint32_t i = part.firstIndex; i < next; ++i) {
                const Vector3 v = t.mesh.vertices[t.mesh.triangles[i]];
                EXPECT_TRUE(v.x >= part.min.x - 1e-5f && v.x <= part.max.x + 1e-5f &&
                            v.y >= part.min.y - 1e-5f && v.y <= part.max.y + 1e-5f &&
                            v.z >= part.min.z - 1e-5f && v.z <= part.max.z + 1e-5f);
            }
        }
        EXPECT_EQ(next, t.mesh.triangles.size());
    }
    // 14 cells along x make three parts across (6, 6 and 2 cells).
    EXPECT_EQ(app::TessellatedPlane(14, 6).parts.size(), 3u);
}

}  // namespace
