#pragma once
// Simple motion for props: an eased move to a point, fixed turns per frame and a damped look-at.

#include "engine/core/engine.h"

namespace game {

// Starts at StartingPoint on every enable and closes a share of the gap to TargetPoint each
// frame, so it slows down as it arrives and never overshoots.
class SimpleMoveTo : public engine::Behaviour {
  public:
    engine::Vector3 StartingPoint;  // local space
    engine::Vector3 TargetPoint;    // local space
    float duration = 0;             // a rate: larger arrives sooner

    void OnEnable() override;
    void Update() override;
};

// Turns by `rotation` degrees about its own axes every frame (frame-rate dependent on purpose).
class SimpleRotateBy : public engine::Behaviour {
  public:
    engine::Vector3 rotation;

    void Update() override;
};

// Turns by direction × speed degrees about its own axes every frame.
class Rotator : public engine::Behaviour {
  public:
    engine::Vector3 direction;
    float speed = 0;

    void Update() override;
};

// Turns smoothly towards a target after everything has moved.
class smoothLookAt : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> target;
    float damping = 6.0f;

    void LateUpdate() override;
};

}  // namespace game
