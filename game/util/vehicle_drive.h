#pragma once
// VehicleDrive: the story levels' vehicle, driven with the movement axes: "Vertical" forward
// and back, "Horizontal" steers (only while moving, as a car does). Before each move its box
// collider is swept ahead, so it stops in front of fences, walls and parked things instead of
// driving through them, scraping along a wall it meets at a slant; triggers on "Ignore Raycast"
// (the task points) let it in. A turn that would swing its box into something is not taken.

#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/colliders.h"

namespace game {

class VehicleDrive : public engine::Behaviour {
  public:
    float speed = 8;       // metres per second at full throttle
    float turnSpeed = 70;  // degrees per second at full lock and full throttle
    // The sweep leaves out this much of the vehicle's underside, so the ground it stands on is
    // never in the way.
    float clearance = 0.1f;

    void Update() override;

  private:
    // Turns about its up axis unless that pushes its box into something new.
    void Turn(float degrees);
    // Where a move of `wanted` metres along `direction` takes it: up to what stops it, then on
    // along a wall met at a slant.
    engine::Vector3 Travel(engine::Vector3 direction, float wanted);
    // How far the vehicle, moved on by `offset`, can go along `direction`, up to `wanted`
    // metres; `normal` is the surface that stops it (zero when nothing does).
    float FreeDistance(engine::Vector3 offset, engine::Vector3 direction, float wanted,
                       engine::Vector3& normal);
    // The box the sweeps and turns test (its collider lifted clear of the ground, world space
    // centre and half size); false without a box collider.
    bool SweptBox(engine::Vector3& centre, engine::Vector3& half);
    // What the box touches before and after a turn; kept so turning allocates nothing.
    std::vector<engine::Ref<engine::Collider>> touching_, turned_;
};

}  // namespace game
