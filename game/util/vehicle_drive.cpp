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
    const Vector3 travel = Travel(direction, std::fabs(step));
    if (travel.sqrMagnitude() > 0) transform().SetPosition(transform().position() + travel);
}

Vector3 VehicleDrive::Travel(Vector3 direction, float wanted) {
    Vector3 normal;
    const float free = FreeDistance(Vector3::zero(), direction, wanted, normal);
    Vector3 travel = direction * free;
    if (free >= wanted || normal == Vector3::zero()) return travel;
    // Met at a slant, a wall lets it scrape along: the rest of the move, less the part that
    // pushes into the wall, goes along it (head on, nothing is left).
    Vector3 along = direction - normal * Vector3::Dot(direction, normal);
    along.y = 0;
    const float share = along.magnitude();
    if (share < 1e-3f) return travel;
    along = along / share;
    Vector3 unused;
    const float slid = FreeDistance(travel, along, (wanted - free) * share, unused);
    return travel + along * slid;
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

float VehicleDrive::FreeDistance(Vector3 offset, Vector3 direction, float wanted, Vector3& normal) {
    normal = Vector3::zero();
    Vector3 centre, half;
    if (!SweptBox(centre, half)) return wanted;
    engine::RaycastHit hit;
    if (!engine::Physics::BoxCast(centre + offset, half, direction, hit, transform().rotation(),
                                  wanted + kSkin)) {
        return wanted;
    }
    normal = hit.normal;
    return std::clamp(hit.distance - kSkin, 0.0f, wanted);
}

}  // namespace game
