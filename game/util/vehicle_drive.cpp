/*
 * Each frame the vehicle turns first, then moves along its new heading by as much of the wanted
 * step as a box sweep finds free.
 */
#include "game/util/vehicle_drive.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/colliders.h"
#include "engine/physics/raycast.h"

namespace game {

using engine::Vector3;

namespace {
// Kept between the vehicle and what stops it, so the next sweep does not start touching it.
constexpr float kSkin = 0.05f;
}  // namespace

void VehicleDrive::Update() {
    const float throttle = engine::Input::GetAxis("Vertical");
    const float steer = engine::Input::GetAxis("Horizontal");
    const float dt = engine::Time::deltaTime();
    // The throttle's sign carries into the turn, so the same steering turns the other way in
    // reverse.
    transform().Rotate(Vector3(0, steer * turnSpeed * throttle * dt, 0));
    const float step = throttle * speed * dt;
    if (step == 0) return;
    const Vector3 direction = transform().forward() * (step > 0 ? 1.0f : -1.0f);
    const float moved = FreeDistance(direction, std::fabs(step));
    if (moved > 0) transform().SetPosition(transform().position() + direction * moved);
}

float VehicleDrive::FreeDistance(Vector3 direction, float wanted) {
    engine::Ref<engine::BoxCollider> box = GetComponent<engine::BoxCollider>();
    if (!box) return wanted;
    engine::Transform& t = transform();
    Vector3 half = Vector3::Scale(box->size, t.lossyScale()) * 0.5f;
    // Taking half the clearance off the half height and raising the centre by as much lifts the
    // bottom by 0.1 and leaves the top in place.
    half.y -= clearance / 2;
    const Vector3 centre = t.TransformPoint(box->center) + t.up() * (clearance / 2);
    engine::RaycastHit hit;
    if (!engine::Physics::BoxCast(centre, half, direction, hit, t.rotation(), wanted + kSkin)) {
        return wanted;
    }
    // With wanted 0.13, a hit at 0.1 allows 0.05; a hit at 0.03 gives 0, not a step backwards.
    return std::clamp(hit.distance - kSkin, 0.0f, wanted);
}

}  // namespace game
