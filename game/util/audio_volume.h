#pragma once
// The saved volumes applied to audio sources: music follows the settings every frame, sound
// effects take the setting once when they start.

#include "engine/core/engine.h"

namespace game {

class BGMUSICScript : public engine::Behaviour {
  public:
    void Update() override;
};

class SOUNDScript : public engine::Behaviour {
  public:
    void Start() override;
};

}  // namespace game
