#pragma once
// Time of the current engine.

#include <cstdint>

namespace engine {

struct TimeState {
    double time = 0;          // game time
    double unscaledTime = 0;  // real time since start
    double timeSinceLevelLoad = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    std::uint64_t frameCount = 0;
    bool inFixedStep = false;
    double fixedTime = 0;
};

class Time {
  public:
    static float deltaTime();  // the fixed step inside FixedUpdate
    static float unscaledDeltaTime();
    static float time();
    static float unscaledTime();
    static float realtimeSinceStartup() { return unscaledTime(); }
    static float timeSinceLevelLoad();
    static float fixedDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static int frameCount();
    static TimeState& State();
};

}  // namespace engine
