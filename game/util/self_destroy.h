#pragma once
// Timed removal of a whole object: SelfDestroy counts from each enable (when switched on),
// waitAndDestroy from its first frame.

#include "engine/core/engine.h"

namespace game {

class SelfDestroy : public engine::Behaviour {
  public:
    bool autoDestroy = true;
    float Life = 0;  // seconds of game time after being enabled

    void OnEnable() override;
};

class waitAndDestroy : public engine::Behaviour {
  public:
    float waitTime = 5.0f;  // seconds of game time after the first frame

    void Start() override;
};

}  // namespace game
