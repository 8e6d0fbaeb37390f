#pragma once
// Mesh: triangle geometry for the renderer, and the built-in primitive shapes.
// Triangles wind clockwise seen from the front (left-handed), so Cross(b - a, c - a) points
// out of the surface.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// Sizes: Cube 1 m edges; Sphere 1 m across; Capsule 2 m tall, 1 m across; Cylinder 2 m tall,
// 1 m across; Plane 10 × 10 m facing up; Quad 1 × 1 m facing −Z. All centred on the origin.
enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

const char* PrimitiveName(PrimitiveType type);

// A face of the primitive cube: its outward normal and its in-plane axes (right, up) as seen
// from outside. Whatever rebuilds the cube in finer cells walks the same faces.
struct CubeFace {
    Vector3 normal, right, up;
};
const std::array<CubeFace, 6>& PrimitiveCubeFaces();

struct Mesh {
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> triangles;  // three indices per triangle
    Vector3 boundsMin;
    Vector3 boundsMax;

    void RecalculateBounds();
    // Shared, built once per shape.
    static std::shared_ptr<const Mesh> Primitive(PrimitiveType type);
};

}  // namespace engine
