/*
 * Keeps recent frame times in a ring with a running sum, from which the mean and the text are
 * worked out.
 */
#include "app/desktop/frame_time_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

void FrameTimeOverlay::AddFrame(float seconds) {
    // The negated test also drops NaN, which would spoil the sum.
    if (!(seconds > 0) || seconds > 10) return;
    if (count_ == kWindow) {
        // Once the ring is full, next_ marks the oldest frame, so its time leaves the sum before
        // being overwritten.
        sum_ -= frames_[static_cast<std::size_t>(next_)];
    } else {
        ++count_;
    }
    frames_[static_cast<std::size_t>(next_)] = seconds;
    sum_ += seconds;
    next_ = (next_ + 1) % kWindow;
    // The running sum drifts with many additions and removals; resum once per lap.
    if (next_ == 0) {
        sum_ = 0;
        for (int i = 0; i < count_; ++i) sum_ += frames_[static_cast<std::size_t>(i)];
    }
}

float FrameTimeOverlay::meanSeconds() const {
    return count_ > 0 ? sum_ / static_cast<float>(count_) : 0.0f;
}

std::string_view FrameTimeOverlay::Text() const {
    const float mean = meanSeconds();
    if (mean <= 0) return "-- ms  -- fps";
    const int written = std::snprintf(text_.data(), text_.size(), "%.1f ms  %.0f fps",
                                      static_cast<double>(mean * 1000.0f),
                                      static_cast<double>(std::round(1.0f / mean)));
    if (written <= 0) return {};
    // snprintf returns the length it wanted, which can exceed the buffer.
    return {text_.data(), static_cast<std::size_t>(std::min<int>(written, text_.size() - 1))};
}

}  // namespace app
