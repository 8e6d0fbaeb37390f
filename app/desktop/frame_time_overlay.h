#pragma once
// The frame-time read-out a player can switch on with F3: the mean frame time and frame rate
// of the last second or so, as one short line the UI pass draws in the top-right corner.

#include <array>
#include <string_view>

namespace app {

class FrameTimeOverlay {
  public:
    static constexpr int kWindow = 60;  // frames the read-out averages over

    bool visible = false;
    void Toggle() { visible = !visible; }

    // Records one frame's real duration in seconds (ignored when not positive or absurd).
    void AddFrame(float seconds);
    // Mean over the frames recorded, at most the last kWindow; 0 before the first.
    float meanSeconds() const;
    // "16.7 ms  60 fps"; valid until the next AddFrame.
    std::string_view Text() const;

  private:
    std::array<float, kWindow> frames_{};
    int count_ = 0;
    int next_ = 0;
    float sum_ = 0;
    mutable std::array<char, 48> text_{};
};

}  // namespace app
