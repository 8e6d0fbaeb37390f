#pragma once
// The frame. Engine::Frame (frame_loop.cpp) runs, in this order:
//   1. input sampling (button and key edges for this frame);
//   2. the clock (AdvanceFrameClock);
//   3. Start for the behaviours that can start;
//   4. the fixed steps the clock owes: FixedUpdate, then each system's FixedStep;
//   5. Update;
//   6. due delayed calls, then routine resumptions;
//   7. systems' AfterUpdate;
//   8. LateUpdate, then systems' AfterLateUpdate;
//   9. OnGUI, then the render hook;
//  10. end-of-frame routines, due delayed destructions, removals, a pending scene load.

#include "engine/core/time.h"

namespace engine {

// One frame of real time: capped at maximumDeltaTime, scaled by timeScale into game time.
void AdvanceFrameClock(TimeState& time, float realDelta);

// The fixed steps of game time: each frame's game time goes in, whole steps come out (none
// while the time scale is 0).
class FixedStepClock {
  public:
    void Accumulate(const TimeState& time);
    // True while another step is due; moves fixedTime on by it.
    bool NextStep(TimeState& time);

  private:
    double accumulator_ = 0;
};

}  // namespace engine
