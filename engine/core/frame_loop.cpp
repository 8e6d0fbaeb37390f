/*
 * Moves game time on and runs one frame. AdvanceFrameClock turns real seconds into the frame's
 * scaled delta, FixedStepClock saves that delta up and gives it out in steps of fixedDeltaTime,
 * and Engine::Frame runs the passes with this engine as the current one.
 */
#include "engine/core/frame_loop.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

void AdvanceFrameClock(TimeState& time, float realDelta) {
    float unscaled = std::clamp(realDelta, 0.0f, time.maximumDeltaTime);
    time.unscaledDeltaTime = unscaled;
    time.deltaTime = unscaled * time.timeScale;
    time.time += time.deltaTime;
    time.unscaledTime += unscaled;
    time.timeSinceLevelLoad += time.deltaTime;
}

void FixedStepClock::Accumulate(const TimeState& time) {
    if (time.timeScale <= 0) return;
    accumulator_ += time.deltaTime;
}

bool FixedStepClock::NextStep(TimeState& time) {
    if (time.timeScale <= 0) return false;
    const double step = time.fixedDeltaTime;
    // The small tolerance keeps rounding from putting off a step that is due. With a step of 0.02
    // and 0.05 saved up, two steps run and 0.01 stays for the next frame.
    if (accumulator_ + 1e-7 < step) return false;
    accumulator_ -= step;
    time.fixedTime += step;
    return true;
}

void Engine::Frame(float realDelta) {
    CurrentScope current(*this);

    ++time_.frameCount;
    input_.Sample(time_.frameCount);
    AdvanceFrameClock(time_, realDelta);

    callbacks_.RunStarts();
    RunFixedSteps();
    callbacks_.RunUpdates();
    invokes_.RunDue(time_.time);
    routines_.ResumeDue(false);
    // By index, with the size read on each pass: a System<T>() call made meanwhile may append to
    // systems_ and move its storage.
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i].second->AfterUpdate(time_.deltaTime);
    callbacks_.RunLateUpdates();
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i].second->AfterLateUpdate(time_.deltaTime);
    callbacks_.RunGUI();
    if (renderHook) renderHook();
    routines_.ResumeDue(true);

    destructions_.MarkDue(time_.time);
    ProcessDestructions();
    scenes_.ProcessPendingLoad();
}

void Engine::RunFixedSteps() {
    fixedSteps_.Accumulate(time_);
    while (fixedSteps_.NextStep(time_)) {
        time_.inFixedStep = true;
        callbacks_.RunFixedUpdates();
        const auto step = time_.fixedDeltaTime;
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->FixedStep(step);
        time_.inFixedStep = false;
    }
}

}  // namespace engine
