/*
 * Turns the ad SDK's state into rectangles on the canvas and settles which pointer and Back events
 * belong to an ad. Update rebuilds the list, banners first and the full-screen ad last, and the
 * input methods test against that list, so they answer for the latest Update. PointerDown leaves
 * two flags behind for PointerUp to act on.
 */
#include "app/desktop/house_ads.h"

#include "engine/services/ad_sdk.h"

namespace app {

using engine::Rect;
using engine::Vector2;

const std::array<BannerSlot, 3>& BannerSlots() {
    static const std::array<BannerSlot, 3> slots = {{
        {"Banner Ad", {0.5f, 1}, {728, 90}, {0, -45}},
        {"Banner Ad 02", {0.5f, 0}, {728, 90}, {0, 45}},
        {"Banner Ad Rect", {0, 0.5f}, {300, 250}, {170, 0}},
    }};
    return slots;
}

void HouseAdOverlay::Update(engine::LocalAdSdk& sdk, Vector2 canvas) {
    count_ = 0;
    fullScreen_ = -1;
    for (const BannerSlot& slot : BannerSlots()) {
        if (!sdk.IsVisible(slot.name)) continue;
        // On a 1920 by 1080 canvas "Banner Ad" gets centre (960, 1035), so its rectangle starts at
        // (596, 990) and ends flush with y = 1080.
        Vector2 centre{canvas.x * slot.anchor.x + slot.offset.x,
                       canvas.y * slot.anchor.y + slot.offset.y};
        ads_.at(static_cast<std::size_t>(count_++)) = VisibleAd{
            slot.name,
            Rect(centre.x - slot.size.x / 2, centre.y - slot.size.y / 2, slot.size.x, slot.size.y),
            false, false};
    }
    const std::string& full = sdk.fullScreenAd();
    if (!full.empty()) {
        auto ad = sdk.Find(full);
        bool rewarded = ad && ad->format() == engine::AdFormat::Rewarded;
        // Added last so that Close can drop it by cutting count_ back to its index; with three
        // banners it takes the fourth and final entry of ads_.
        fullScreen_ = count_;
        ads_.at(static_cast<std::size_t>(count_++)) =
            VisibleAd{full, Rect(0, 0, canvas.x, canvas.y), true, rewarded};
        close_ = Rect(canvas.x - 110, canvas.y - 110, 80, 80);
    } else {
        closePressed_ = false;
    }
}

bool HouseAdOverlay::Covers(Vector2 p) const {
    for (int i = 0; i < count_; ++i) {
        if (ads_.at(static_cast<std::size_t>(i)).rect.Contains(p)) return true;
    }
    return false;
}

bool HouseAdOverlay::PointerDown(Vector2 p) {
    closePressed_ = fullScreenShowing() && close_.Contains(p);
    pressTaken_ = Covers(p);
    return pressTaken_;
}

bool HouseAdOverlay::PointerUp(Vector2 p, engine::LocalAdSdk& sdk) {
    // Worked out before Close, which resets fullScreen_. A press that began on an ad keeps its
    // release even if the pointer has since moved off.
    bool taken = pressTaken_ || fullScreenShowing();
    if (closePressed_ && fullScreenShowing() && close_.Contains(p)) Close(sdk);
    closePressed_ = false;
    pressTaken_ = false;
    return taken;
}

bool HouseAdOverlay::Back(engine::LocalAdSdk& sdk) {
    if (!fullScreenShowing()) return false;
    Close(sdk);
    return true;
}

void HouseAdOverlay::Close(engine::LocalAdSdk& sdk) {
    if (sdk.fullScreenAd().empty()) return;
    if (ads_.at(static_cast<std::size_t>(fullScreen_)).rewarded) {
        sdk.CloseFullScreenAd();
    } else {
        sdk.CompleteFullScreenAd();
    }
    count_ = fullScreen_;  // gone from this frame's overlay
    fullScreen_ = -1;
}

}  // namespace app
