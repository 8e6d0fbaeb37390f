/*
 * Supplies a looping camera path, the environment switch that asks for it and the frame-time
 * totals of a run. A pose depends on the elapsed time alone, while the statistics build up through
 * Add and are read by Summary.
 */
#include "app/desktop/fly_through.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace app {

using engine::Quaternion;
using engine::Vector3;

CameraPose FlyThroughPose(double seconds) {
    constexpr double kLap = 20;
    // Negative times count as 0; 25 s is 5 s into the second lap, a quarter turn.
    const double phase = std::fmod(std::max(seconds, 0.0), kLap) / kLap * 2 * 3.14159265358979;
    const auto angle = static_cast<float>(phase);
    const float radius = 18;
    const Vector3 position{radius * std::sin(angle), 4.8f - 3.1f * std::cos(angle * 2),
                           radius * -std::cos(angle)};
    // Along the loop, turned a little inwards, tipped down towards the floor.
    const float yaw = 90 - angle * engine::Mathf::Rad2Deg - 25;
    const float pitch = 10 + 8 * std::sin(angle * 3);
    return {position, Quaternion::Euler(pitch, yaw, 0)};
}

bool FlyThroughRequested() {
    const char* value = std::getenv("SCRAPLINE_FLY_THROUGH");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

void FrameStatistics::Add(double seconds) {
    // Rejected times, NaN included, still use up the warm-up because seen_ rises first. The
    // eleventh call is the earliest that can count.
    if (++seen_ <= kWarmUpFrames || !(seconds > 0)) return;
    ++counted_;
    total_ += seconds;
    worst_ = std::max(worst_, seconds);
}

std::string FrameStatistics::Summary() const {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Frame time: mean %.2f ms, worst %.2f ms over %d frames (%.2f of the 16.7 ms "
                  "budget)",
                  meanSeconds() * 1000, worstSeconds() * 1000, frames(),
                  meanSeconds() * 1000 / 16.7);
    return text;
}

}  // namespace app
