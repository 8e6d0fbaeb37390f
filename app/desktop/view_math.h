#pragma once
// Matrices for the renderer. The engine's world is left-handed (+Z forward); OpenGL's view
// space is right-handed, looking down −Z. ViewMatrix is the one place that converts between
// them: model matrices and lighting stay in engine space.

#include <array>

#include "engine/core/math.h"

namespace app {

// Column-major 4×4, as OpenGL takes it: element (row r, column c) is m[c * 4 + r].
struct Mat4 {
    std::array<float, 16> m{};

    static Mat4 Identity();
    float& at(int row, int column) { return m[static_cast<std::size_t>(column * 4 + row)]; }
    float at(int row, int column) const { return m[static_cast<std::size_t>(column * 4 + row)]; }
    const float* data() const { return m.data(); }

    Mat4 operator*(const Mat4& o) const;
    engine::Vector3 TransformPoint(engine::Vector3 p) const;  // divides by w
    engine::Vector3 TransformDirection(engine::Vector3 d) const;
};

// Translation × rotation × scale, in engine space.
Mat4 ModelMatrix(engine::Vector3 position, engine::Quaternion rotation, engine::Vector3 scale);
// The 3×3 matrix that carries normals of that model to world space (inverse transpose of its
// upper-left block), column-major.
std::array<float, 9> NormalMatrix(engine::Quaternion rotation, engine::Vector3 scale);
// Engine world space to OpenGL view space for a camera at that pose.
Mat4 ViewMatrix(engine::Vector3 cameraPosition, engine::Quaternion cameraRotation);
// OpenGL perspective projection; fieldOfView is vertical, in degrees.
Mat4 PerspectiveMatrix(float fieldOfView, float aspect, float nearPlane, float farPlane);

// Where a point of a world-space canvas lies in the world: canvas units measured from the
// middle of the virtual canvas along the canvas object's own x (right) and y (up), times its
// scale, so a canvas scaled by 0.01 is 12.8 × 7.2 m.
engine::Vector3 WorldCanvasPoint(engine::Vector3 canvasPosition, engine::Quaternion canvasRotation,
                                 engine::Vector3 canvasScale, engine::Vector2 canvasPoint,
                                 engine::Vector2 canvasSize);

// Whether any of the world-space box may be on screen for that view-projection (false only
// when the box lies wholly outside one of the view's six planes).
bool BoxInView(const Mat4& viewProjection, engine::Vector3 min, engine::Vector3 max);

}  // namespace app
