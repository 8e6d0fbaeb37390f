#pragma once
// The saved volumes applied to audio sources: music follows the settings every frame, sound
// effects take the setting once when they start.

#include "engine/core/engine.h"

namespace engine {
class AudioSource;
}

namespace game {

class BGMUSICScript : public engine::Behaviour {
  public:
    void Update() override;

  private:
    engine::Ref<engine::AudioSource> source_;  // found on the object once
};

class SOUNDScript : public engine::Behaviour {
  public:
    void Start() override;
};

}  // namespace game
