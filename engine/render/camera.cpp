/*
 * Looks up enabled cameras through the render world and converts between world space and viewport
 * coordinates. Enabling or disabling a camera adds it to or removes it from that world, whose list
 * the static lookups read.
 */
#include "engine/render/camera.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/render_world.h"

namespace engine {

Ref<Camera> Camera::main() {
    for (const Ref<Camera>& c : allCameras()) {
        if (c && c->CompareTag("MainCamera")) return c;
    }
    return {};
}

const std::vector<Ref<Camera>>& Camera::allCameras() {
    // Gives callers a valid empty list to reference when there is no engine or render world.
    static const std::vector<Ref<Camera>> none;
    Engine* e = Engine::Current();
    if (e == nullptr) return none;
    const auto* world = e->FindSystem<RenderWorld>();
    return world != nullptr ? world->cameras() : none;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 local =
        Quaternion::Inverse(transform().rotation()) * (world - transform().position());
    const float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    // Avoids dividing by zero depth in the camera's own plane. Behind the camera, negative z
    // mirrors x and y, so check z before using them.
    if (std::fabs(local.z) < 1e-6f) return {0.5f, 0.5f, local.z};
    // At 60 degrees and depth 10, a height of 5.77 gives 1, the top edge.
    const float y = local.y / (local.z * tanHalf);
    const float x = local.x / (local.z * tanHalf * aspect);
    return {0.5f + 0.5f * x, 0.5f + 0.5f * y, local.z};
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    const float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    const Vector3 local{(viewport.x * 2 - 1) * tanHalf * aspect, (viewport.y * 2 - 1) * tanHalf, 1};
    const Vector3 direction = (transform().rotation() * local).normalized();
    return {transform().position() + direction * nearClipPlane, direction};
}

void Camera::OnEnable() {
    engine().System<RenderWorld>().Add(*this);
}

void Camera::OnDisable() {
    if (auto* world = engine().FindSystem<RenderWorld>()) world->Remove(*this);
}

}  // namespace engine
