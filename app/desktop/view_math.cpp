#include "app/desktop/view_math.h"

#include <cmath>

namespace app {

using engine::Quaternion;
using engine::Vector3;

Mat4 Mat4::Identity() {
    Mat4 r;
    for (int i = 0; i < 4; ++i) r.at(i, i) = 1;
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += at(row, k) * o.at(k, col);
            r.at(row, col) = sum;
        }
    }
    return r;
}

Vector3 Mat4::TransformPoint(Vector3 p) const {
    float out[4];
    for (int row = 0; row < 4; ++row) {
        out[row] = at(row, 0) * p.x + at(row, 1) * p.y + at(row, 2) * p.z + at(row, 3);
    }
    float w = std::fabs(out[3]) > 1e-12f ? out[3] : 1e-12f;
    return {out[0] / w, out[1] / w, out[2] / w};
}

Vector3 Mat4::TransformDirection(Vector3 d) const {
    return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z,
            at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
            at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
}

namespace {
// Columns of the rotation: where the engine's axes go.
void RotationColumns(Quaternion q, Vector3& x, Vector3& y, Vector3& z) {
    x = q * Vector3::right();
    y = q * Vector3::up();
    z = q * Vector3::forward();
}
}  // namespace

Mat4 ModelMatrix(Vector3 position, Quaternion rotation, Vector3 scale) {
    Vector3 x, y, z;
    RotationColumns(rotation, x, y, z);
    x *= scale.x;
    y *= scale.y;
    z *= scale.z;
    Mat4 r;
    for (int row = 0; row < 3; ++row) {
        r.at(row, 0) = x[row];
        r.at(row, 1) = y[row];
        r.at(row, 2) = z[row];
        r.at(row, 3) = position[row];
    }
    r.at(3, 3) = 1;
    return r;
}

std::array<float, 9> NormalMatrix(Quaternion rotation, Vector3 scale) {
    // (R·S)^-T = R·S^-1 for a rotation R and a diagonal S.
    auto inverse = [](float s) { return std::fabs(s) > 1e-8f ? 1.0f / s : 0.0f; };
    Vector3 x, y, z;
    RotationColumns(rotation, x, y, z);
    x *= inverse(scale.x);
    y *= inverse(scale.y);
    z *= inverse(scale.z);
    return {x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z};
}

Mat4 ViewMatrix(Vector3 cameraPosition, Quaternion cameraRotation) {
    // Camera-local engine coordinates are R^-1 (p − c): +X right, +Y up, +Z forward. OpenGL's
    // view space keeps X and Y and looks down −Z, so the third row is negated.
    Vector3 right, up, forward;
    RotationColumns(cameraRotation, right, up, forward);
    const Vector3 rows[3] = {right, up, -forward};
    Mat4 r;
    for (int row = 0; row < 3; ++row) {
        r.at(row, 0) = rows[row].x;
        r.at(row, 1) = rows[row].y;
        r.at(row, 2) = rows[row].z;
        r.at(row, 3) = -Vector3::Dot(rows[row], cameraPosition);
    }
    r.at(3, 3) = 1;
    return r;
}

Mat4 PerspectiveMatrix(float fieldOfView, float aspect, float nearPlane, float farPlane) {
    const float f = 1.0f / std::tan(fieldOfView * 0.5f * engine::Mathf::Deg2Rad);
    const float a = aspect > 1e-6f ? aspect : 1.0f;
    Mat4 r;
    r.at(0, 0) = f / a;
    r.at(1, 1) = f;
    r.at(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
    r.at(2, 3) = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    r.at(3, 2) = -1;
    return r;
}

Vector3 WorldCanvasPoint(Vector3 position, Quaternion rotation, Vector3 scale,
                         engine::Vector2 point, engine::Vector2 canvasSize) {
    const Vector3 local{(point.x - canvasSize.x * 0.5f) * scale.x,
                        (point.y - canvasSize.y * 0.5f) * scale.y, 0};
    return position + rotation * local;
}

bool BoxInView(const Mat4& m, Vector3 min, Vector3 max) {
    // Each plane is row 3 plus or minus row 0, 1 or 2 of the matrix (Gribb and Hartmann); the
    // box is outside a plane when its corner furthest along the plane's normal is behind it.
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            float plane[4];
            for (int c = 0; c < 4; ++c) plane[c] = m.at(3, c) + sign * m.at(axis, c);
            const Vector3 far{plane[0] >= 0 ? max.x : min.x, plane[1] >= 0 ? max.y : min.y,
                              plane[2] >= 0 ? max.z : min.z};
            if (plane[0] * far.x + plane[1] * far.y + plane[2] * far.z + plane[3] < 0) return false;
        }
    }
    return true;
}

}  // namespace app
