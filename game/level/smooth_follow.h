#pragma once
// SmoothFollow: the chase camera. Trails `distance` behind the target on its heading and
// `height` above it, lagging in yaw and height; stays put while it has no target.

#include "engine/core/engine.h"

namespace game {

class SmoothFollow : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> target;
    float distance = 10;
    float height = 5;
    float heightDamping = 2;
    float rotationDamping = 3;

    void LateUpdate() override;
};

}  // namespace game
