#pragma once
// Lightflicker: drives the light on its object with Perlin noise, each light from its own
// random offset so that several lamps on one map flicker differently.

#include "engine/core/engine.h"

namespace engine {
class Light;
}

namespace game {

class Lightflicker : public engine::Behaviour {
  public:
    float minFlickerIntensity = 0.5f;
    float maxFlickerIntensity = 2.5f;

    void Start() override;
    void Update() override;

  private:
    engine::Ref<engine::Light> mylight;
    float randomintensity = 0;  // noise row, drawn from [0, 6)
};

}  // namespace game
