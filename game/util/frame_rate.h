#pragma once
// Frame-rate read-outs for test builds: FPScount averages over an interval into the text on
// its object; FrameRateCount shows a smoothed figure, written whenever the figure changes.

#include "engine/core/engine.h"

namespace engine {
class Text;
}

namespace game {

class FPScount : public engine::Behaviour {
  public:
    float updateInterval = 0.5f;  // seconds of game time per shown figure

    void Start() override;
    void Update() override;

  private:
    engine::Ref<engine::Text> text_;  // found on the object once
    float accum = 0;                  // sum of per-frame rates in the current interval
    int frames = 0;
    float timeleft = 0;
};

class FrameRateCount : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> _text;

    void Update() override;

  private:
    float smoothedDelta_ = 0;
    float shownRate_ = -1;  // the figure the text holds (none yet)
};

}  // namespace game
