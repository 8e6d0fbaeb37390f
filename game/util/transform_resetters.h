#pragma once
// Resetters: put a pooled or re-enabled object back to its configured pose each time it is
// enabled.

#include "engine/core/engine.h"

namespace game {

class PositionReseter : public engine::Behaviour {
  public:
    engine::Vector3 startingPosition;
    bool LocalTransform = true;  // false: startingPosition is a world position

    void OnEnable() override;
};

class RotationRester : public engine::Behaviour {
  public:
    engine::Vector3 startingRotation;  // Euler degrees
    bool LocalTransform = true;

    void OnEnable() override;
};

class ScaleReseter : public engine::Behaviour {
  public:
    engine::Vector3 startingScale = engine::Vector3::one();

    void OnEnable() override;
};

}  // namespace game
