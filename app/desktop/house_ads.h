#pragma once
// The house ads the local ad SDK shows, as overlays on the canvas: banners at fixed places and
// the full-screen interstitial or rewarded video with a close button. Pointers reach the
// overlay before the game's UI: presses on an ad are the ad's.
//
// Closing an interstitial counts as seen to the end; closing a rewarded video early pays
// nothing (the SDK ends it by itself, with the reward, once it has played).

#include <array>
#include <string_view>

#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class LocalAdSdk;
}

namespace app {

struct BannerSlot {
    const char* name;
    engine::Vector2 anchor;  // fraction of the canvas the banner's centre sits at
    engine::Vector2 size;    // canvas units
    engine::Vector2 offset;  // from the anchor, canvas units
};

// Where each of the SDK's banners goes.
const std::array<BannerSlot, 3>& BannerSlots();

struct VisibleAd {
    std::string_view name;
    engine::Rect rect;
    bool fullScreen = false;
    bool rewarded = false;
};

class HouseAdOverlay {
  public:
    // What the SDK shows this frame, laid out on a canvas of that size. Allocates nothing.
    void Update(engine::LocalAdSdk& sdk, engine::Vector2 canvasSize);

    int adCount() const { return count_; }
    const VisibleAd& ad(int i) const { return ads_.at(static_cast<std::size_t>(i)); }
    bool fullScreenShowing() const { return fullScreen_ >= 0; }
    // The close button of the full-screen ad (meaningful while one shows).
    engine::Rect closeButton() const { return close_; }
    bool closePressed() const { return closePressed_; }

    // Pointer presses and releases in canvas space; true when the ad took it (the game's UI
    // must not see it). A release on the close button after a press on it closes the ad.
    bool PointerDown(engine::Vector2 canvasPoint);
    bool PointerUp(engine::Vector2 canvasPoint, engine::LocalAdSdk& sdk);
    // The full-screen ad's Back key: closes it like its button. False when none shows.
    bool Back(engine::LocalAdSdk& sdk);

  private:
    void Close(engine::LocalAdSdk& sdk);
    bool Covers(engine::Vector2 p) const;

    std::array<VisibleAd, 4> ads_{};
    int count_ = 0;
    int fullScreen_ = -1;
    engine::Rect close_;
    bool closePressed_ = false;
    bool pressTaken_ = false;
};

}  // namespace app
