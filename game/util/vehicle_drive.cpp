#include "game/util/vehicle_drive.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/colliders.h"
#include "engine/physics/raycast.h"

namespace game {

using engine::Quaternion;
using engine::Vector3;

namespace {
// Kept between the vehicle and what stops it, so the next sweep does not start touching it.
constexpr float kSkin = 0.05f;
}  // namespace

void VehicleDrive::Update() {
    const float throttle = engine::Input::GetAxis("Vertical");
    const float steer = engine::Input::GetAxis("Horizontal");
    const float dt = engine::Time::deltaTime();
    const float turn = steer * turnSpeed * throttle * dt;
    if (turn != 0) Turn(turn);
    const float step = throttle * speed * dt;
    if (step == 0) return;
    const Vector3 direction = transform().forward() * (step > 0 ? 1.0f : -1.0f);
    const float moved = FreeDistance(direction, std::fabs(step));
    if (moved > 0) transform().SetPosition(transform().position() + direction * moved);
}

bool VehicleDrive::SweptBox(Vector3& centre, Vector3& half) {
    engine::Ref<engine::BoxCollider> box = GetComponent<engine::BoxCollider>();
    if (!box) return false;
    engine::Transform& t = transform();
    half = Vector3::Scale(box->size, t.lossyScale()) * 0.5f;
    half.y -= clearance / 2;
    centre = t.TransformPoint(box->center) + t.up() * (clearance / 2);
    return true;
}

void VehicleDrive::Turn(float degrees) {
    Vector3 centre, half;
    if (!SweptBox(centre, half)) {
        transform().Rotate(Vector3(0, degrees, 0));
        return;
    }
    // The corners swing out as it turns: a turn that would put its box into something it was
    // clear of is not taken (driving on or backing away frees it). The moves keep a skin between
    // the box and what stops them, so a vehicle is clear of a wall it drove up to; one placed
    // touching something may still turn.
    const Quaternion before = transform().rotation();
    engine::Physics::OverlapBoxNonAlloc(centre, half, touching_, before,
                                        engine::kDefaultRaycastLayers);
    transform().Rotate(Vector3(0, degrees, 0));
    SweptBox(centre, half);
    engine::Physics::OverlapBoxNonAlloc(centre, half, turned_, transform().rotation(),
                                        engine::kDefaultRaycastLayers);
    for (const auto& c : turned_) {
        if (!c || c->transform().IsChildOf(transform())) continue;  // its own parts
        if (std::find(touching_.begin(), touching_.end(), c) != touching_.end()) continue;
        transform().SetRotation(before);
        return;
    }
}

float VehicleDrive::FreeDistance(Vector3 direction, float wanted) {
    Vector3 centre, half;
    if (!SweptBox(centre, half)) return wanted;
    engine::RaycastHit hit;
    if (!engine::Physics::BoxCast(centre, half, direction, hit, transform().rotation(),
                                  wanted + kSkin)) {
        return wanted;
    }
    return std::clamp(hit.distance - kSkin, 0.0f, wanted);
}

}  // namespace game
