#pragma once
// VehicleDrive: the story levels' vehicle, driven with the movement axes: "Vertical" forward
// and back, "Horizontal" steers (only while moving, as a car does).

#include "engine/core/engine.h"

namespace game {

class VehicleDrive : public engine::Behaviour {
  public:
    float speed = 8;       // metres per second at full throttle
    float turnSpeed = 70;  // degrees per second at full lock and full throttle

    void Update() override;
};

}  // namespace game
