#include "game/util/frame_rate.h"

#include "engine/core/format.h"
#include "engine/ui/text.h"

namespace game {

using engine::Time;

namespace {
// Share of the newest frame in the smoothed frame time.
constexpr float kSmoothing = 0.2f;
}  // namespace

void FPScount::Start() {
    timeleft = updateInterval;
    text_ = GetComponent<engine::Text>();
}

void FPScount::Update() {
    float delta = Time::deltaTime();
    // While the game is paused no game time passes: nothing to average (and no 0 / 0).
    if (delta <= 0) return;
    timeleft -= delta;
    accum += Time::timeScale() / delta;
    ++frames;
    if (timeleft > 0) return;
    if (auto* text = text_.get()) {
        text->text = engine::FormatFixed(accum / static_cast<float>(frames), 2) + " FPS";
    }
    timeleft = updateInterval;
    accum = 0;
    frames = 0;
}

void FrameRateCount::Update() {
    float delta = Time::deltaTime();
    if (delta <= 0) return;  // paused: keep the last figure
    smoothedDelta_ =
        smoothedDelta_ <= 0 ? delta : smoothedDelta_ + (delta - smoothedDelta_) * kSmoothing;
    const float rate = 1.0f / smoothedDelta_;
    auto* text = _text.get();
    // A steady clock gives the same figure frame after frame: nothing to format.
    if (text == nullptr || rate == shownRate_) return;
    text->text = engine::FormatFloat(rate);
    shownRate_ = rate;
}

}  // namespace game
