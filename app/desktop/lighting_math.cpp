#include "app/desktop/lighting_math.h"

#include <algorithm>
#include <cmath>

namespace app {

using engine::Quaternion;
using engine::Vector3;

float FogFactor(float distance, float start, float end) {
    if (!(end > start)) return 0;
    return std::clamp((distance - start) / (end - start), 0.0f, 1.0f);
}

bool ShadowRedraw::Due(std::uint64_t signature) {
    if (valid_ && signature == drawn_) {
        drewLast_ = false;
        return false;
    }
    if (valid_ && drewLast_) {
        drewLast_ = false;  // changed again: next frame
        return false;
    }
    drawn_ = signature;
    valid_ = true;
    drewLast_ = true;
    return true;
}

bool SphereMayMeetShadowBox(const ShadowBox& box, Vector3 light, Vector3 centre, float radius) {
    Vector3 along = light.normalized();
    if (along.sqrMagnitude() < 0.5f) along = Vector3::down();
    const Vector3 d = centre - box.centre;
    const Vector3 across = d - along * Vector3::Dot(d, along);
    // The box's square seen along the light fits in a circle of its half diagonal.
    const float reach = box.radius * 1.41422f + radius;
    return across.sqrMagnitude() <= reach * reach;
}

bool ConeMayReachSphere(Vector3 apex, Vector3 direction, float range, float halfAngleCos,
                        Vector3 centre, float radius) {
    const Vector3 v = centre - apex;
    const float along = Vector3::Dot(v, direction);
    if (along > range + radius || along < -radius) return false;
    // The distance from the sphere's centre to the cone's side, measured across the side.
    const float cosine = std::clamp(halfAngleCos, 0.0f, 1.0f);
    const float sine = std::sqrt(1 - cosine * cosine);
    const float across = std::sqrt(std::max(v.sqrMagnitude() - along * along, 0.0f));
    return cosine * across - along * sine <= radius;
}

Mat4 OrthographicMatrix(float left, float right, float bottom, float top, float nearPlane,
                        float farPlane) {
    Mat4 r;
    r.at(0, 0) = 2 / (right - left);
    r.at(1, 1) = 2 / (top - bottom);
    r.at(2, 2) = -2 / (farPlane - nearPlane);
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    r.at(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    r.at(3, 3) = 1;
    return r;
}

ShadowBox FitShadowBox(Vector3 cameraPosition, Vector3 cameraForward, Vector3 lightDirection,
                       float radius, int resolution, int snapTexels) {
    ShadowBox box;
    box.radius = std::max(radius, 1.0f);
    Vector3 light = lightDirection.normalized();
    if (light.sqrMagnitude() < 0.5f) light = Vector3::down();
    // Straight up or down has no yaw to speak of; any up vector but the light's own will do.
    const Vector3 up = std::fabs(light.y) > 0.99f ? Vector3::forward() : Vector3::up();
    const Quaternion rotation = Quaternion::LookRotation(light, up);
    // Flatten the camera's view onto the ground so looking down does not shrink the coverage.
    Vector3 ahead{cameraForward.x, 0, cameraForward.z};
    ahead = ahead.sqrMagnitude() > 1e-6f ? ahead.normalized() : Vector3::zero();
    Vector3 centre = cameraPosition + ahead * (box.radius * 0.5f);

    // Snap in the light's frame: across the light to texels, along it not at all.
    const Quaternion inverse = Quaternion::Inverse(rotation);
    Vector3 local = inverse * centre;
    const float texel = 2 * box.radius / static_cast<float>(std::max(resolution, 1)) *
                        static_cast<float>(std::max(snapTexels, 1));
    local.x = std::floor(local.x / texel) * texel;
    local.y = std::floor(local.y / texel) * texel;
    box.centre = rotation * local;

    // The eye stands back along the light far enough to catch casters above the box (roofs,
    // the crane) that throw shadows into it.
    const float depth = box.radius * 2 + 40;
    const Vector3 eye = box.centre - light * (depth * 0.5f);
    box.viewProjection =
        OrthographicMatrix(-box.radius, box.radius, -box.radius, box.radius, 0.1f, depth) *
        ViewMatrix(eye, rotation);
    return box;
}

}  // namespace app
