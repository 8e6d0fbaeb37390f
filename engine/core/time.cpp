/*
 * Static access to the current engine's clock, with a process-wide default state standing in when
 * there is no engine. During a fixed step, deltaTime and time switch to the fixed values, so the
 * same caller code works in both loops.
 */
#include "engine/core/time.h"

#include "engine/core/engine.h"

namespace engine {

TimeState& Time::State() {
    if (Engine* e = Engine::Current()) return e->time();
    static TimeState none;
    return none;
}

float Time::deltaTime() {
    TimeState& t = State();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() {
    return State().unscaledDeltaTime;
}
float Time::time() {
    TimeState& t = State();
    return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time);
}
float Time::unscaledTime() {
    return static_cast<float>(State().unscaledTime);
}
float Time::timeSinceLevelLoad() {
    return static_cast<float>(State().timeSinceLevelLoad);
}
float Time::fixedDeltaTime() {
    return State().fixedDeltaTime;
}
float Time::timeScale() {
    return State().timeScale;
}
void Time::SetTimeScale(float scale) {
    // Negative scales become 0, which means stopped time, not reversed time.
    State().timeScale = scale < 0 ? 0 : scale;
}
int Time::frameCount() {
    return static_cast<int>(State().frameCount);
}

}  // namespace engine
