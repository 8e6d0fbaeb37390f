#pragma once
// A scripted flight for measuring the picture: with SCRAPLINE_FLY_THROUGH set, the windowed
// program moves the main camera along a fixed loop over the level (whatever the player does)
// and logs the frame times when the run ends. Also the frame-time statistics of a run.

#include <cstdint>
#include <string>

#include "engine/core/math.h"

namespace app {

struct CameraPose {
    engine::Vector3 position;
    engine::Quaternion rotation;
};

// The camera's pose `seconds` into the flight: a 20-second loop around the middle of a level
// some 50 m across, rising and sinking between eye height and 8 m, looking ahead and inwards.
CameraPose FlyThroughPose(double seconds);

// Whether the flight was asked for (SCRAPLINE_FLY_THROUGH set and not "0").
bool FlyThroughRequested();

class FrameStatistics {
  public:
    // The first frames (start-up, first uploads) are left out of the mean.
    static constexpr int kWarmUpFrames = 10;
    void Add(double seconds);
    int frames() const { return counted_; }
    double meanSeconds() const { return counted_ > 0 ? total_ / counted_ : 0; }
    double worstSeconds() const { return worst_; }
    // "Frame time: mean 12.3 ms, worst 20.1 ms over 300 frames (0.74 of the 16.7 ms budget)"
    std::string Summary() const;

  private:
    int seen_ = 0;
    int counted_ = 0;
    double total_ = 0;
    double worst_ = 0;
};

}  // namespace app
