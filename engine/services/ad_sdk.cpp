/*
 * Simulated ads keep their state in memory and move forward only when Tick runs. An ad object
 * forwards LoadAd and ShowAd to the SDK that owns it, and Load and Show change flags and timers at
 * once but put the matching events in a queue. Tick counts down the loads and the full-screen ad,
 * then delivers the queue, so Initialize also finishes only at a Tick. The name in fullScreen_
 * serves as the lock that lets one full-screen ad show at a time.
 */
#include "engine/services/ad_sdk.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/core/log.h"

namespace engine {

class LocalAdSdk::LocalAdObject final : public AdObject {
  public:
    LocalAdObject(LocalAdSdk& sdk, LocalAdConfig config) : sdk_(&sdk), config_(std::move(config)) {}

    const std::string& name() const override { return config_.name; }
    AdFormat format() const override { return config_.format; }
    void LoadAd() override {
        if (sdk_ != nullptr) sdk_->Load(*this);
    }
    bool IsLoaded() const override { return loaded; }
    void ShowAd() override {
        if (sdk_ != nullptr) sdk_->Show(*this);
    }
    void HideAd() override {
        if (config_.format != AdFormat::Banner) return;
        visible = false;
        hidden = true;  // stays hidden when a load finishes later
    }

    const LocalAdConfig& config() const { return config_; }
    // Called by the SDK's destructor. It cuts the raw back pointer, because a shared handle can
    // outlive the SDK.
    void Detach() { sdk_ = nullptr; }

    bool loading = false;
    bool loadQueued = false;  // asked for before the SDK started
    double loadLeft = 0;
    bool loaded = false;
    bool visible = false;  // banners
    bool hidden = false;   // banners the game hid; a finished load does not show them
    bool fills = true;
    int loadRequests = 0;
    int timesShown = 0;

  private:
    LocalAdSdk* sdk_;
    LocalAdConfig config_;
};

LocalAdSdk::LocalAdSdk()
    : LocalAdSdk({{"Banner Ad", AdFormat::Banner, true},
                  {"Banner Ad 02", AdFormat::Banner, true},
                  {"Banner Ad Rect", AdFormat::Banner, false},
                  {"Interstitial Ad", AdFormat::Interstitial, true},
                  {"Rewarded Ad", AdFormat::Rewarded, true}}) {}

LocalAdSdk::LocalAdSdk(std::vector<LocalAdConfig> objects) {
    for (auto& config : objects) {
        objects_.push_back(std::make_shared<LocalAdObject>(*this, std::move(config)));
    }
}

LocalAdSdk::~LocalAdSdk() {
    // Handles the game still holds stay safe to call; they just do nothing.
    for (auto& ad : objects_) ad->Detach();
}

void LocalAdSdk::Initialize(std::function<void()> done) {
    if (initialized_ || initializing_) {
        // The start event is already ahead in the queue or has run, so this callback still comes
        // after the SDK is ready.
        if (done) Post(std::move(done));
        return;
    }
    initializing_ = true;
    initDone_ = std::move(done);
    Post([this] {
        initializing_ = false;
        // Must be set before the loop, or Load would only queue each request again instead of
        // starting it.
        initialized_ = true;
        for (auto& ad : objects_) {
            if (ad->config().autoLoad || ad->loadQueued) {
                ad->loadQueued = false;
                Load(*ad);
            }
        }
        // The member is emptied before the call, so the callback and what it captured are not kept
        // afterwards.
        if (auto done = std::exchange(initDone_, {})) done();
    });
}

std::shared_ptr<AdObject> LocalAdSdk::Find(std::string_view name) {
    for (auto& ad : objects_) {
        if (ad->name() == name) return ad;
    }
    return nullptr;
}

LocalAdSdk::LocalAdObject* LocalAdSdk::Object(std::string_view name) const {
    for (auto& ad : objects_) {
        if (ad->name() == name) return ad.get();
    }
    return nullptr;
}

void LocalAdSdk::SetFill(std::string_view name, bool fills) {
    if (auto* ad = Object(name)) ad->fills = fills;
}

std::vector<std::string> LocalAdSdk::VisibleAds() const {
    std::vector<std::string> names;
    for (auto& ad : objects_) {
        if (ad->visible || ad->name() == fullScreen_) names.push_back(ad->name());
    }
    return names;
}

bool LocalAdSdk::IsVisible(std::string_view name) const {
    auto* ad = Object(name);
    return ad != nullptr && (ad->visible || (!fullScreen_.empty() && ad->name() == fullScreen_));
}

int LocalAdSdk::loadRequests(std::string_view name) const {
    auto* ad = Object(name);
    return ad != nullptr ? ad->loadRequests : 0;
}

int LocalAdSdk::timesShown(std::string_view name) const {
    auto* ad = Object(name);
    return ad != nullptr ? ad->timesShown : 0;
}

void LocalAdSdk::Post(std::function<void()> event) {
    events_.push_back(std::move(event));
}

void LocalAdSdk::Load(LocalAdObject& ad) {
    ++ad.loadRequests;
    if (!initialized_) {
        ad.loadQueued = true;
        return;
    }
    if (ad.loading) return;  // the load in flight answers this request too
    // A full-screen ad still waiting to be shown is kept and no new event follows. A loaded banner
    // may load again, staying on screen meanwhile because loaded and visible are left alone here.
    if (ad.loaded && ad.format() != AdFormat::Banner) return;
    ad.loading = true;
    ad.loadLeft = loadSeconds_;
}

void LocalAdSdk::Show(LocalAdObject& ad) {
    if (!ad.loaded) return;
    if (ad.format() == AdFormat::Banner) {
        ad.hidden = false;
        ad.visible = true;
        return;
    }
    if (!fullScreen_.empty()) {
        Log::Warning("Ad SDK: " + ad.name() + " not shown, " + fullScreen_ + " is on screen");
        return;
    }
    // Showing uses the ad up, so another load must finish before the next show. The refusal above
    // returns before this point and leaves its ad loaded.
    ad.loaded = false;
    ++ad.timesShown;
    fullScreen_ = ad.name();
    fullScreenLeft_ = showSeconds_;
    // The queued event holds a weak pointer, so it does not keep the ad alive and is skipped if
    // the ad is gone.
    std::weak_ptr<LocalAdObject> weak = std::static_pointer_cast<LocalAdObject>(Find(ad.name()));
    Post([weak] {
        if (auto a = weak.lock()) a->onAdOpening.Emit();
    });
}

void LocalAdSdk::CompleteFullScreenAd() {
    EndFullScreen(true);
}
void LocalAdSdk::CloseFullScreenAd() {
    EndFullScreen(false);
}

void LocalAdSdk::EndFullScreen(bool watched) {
    if (fullScreen_.empty()) return;
    auto ad = std::static_pointer_cast<LocalAdObject>(Find(fullScreen_));
    // Cleared at once, before the queued events run, so an onAdClosed handler can already show
    // another full-screen ad.
    fullScreen_.clear();
    if (!ad) return;
    std::weak_ptr<LocalAdObject> weak = ad;
    // The reward is queued ahead of the close event, so handlers learn of it first.
    if (watched && ad->format() == AdFormat::Rewarded) {
        Post([weak] {
            if (auto a = weak.lock()) a->onUserEarnedReward.Emit(AdReward{"Reward", 1});
        });
    }
    Post([weak] {
        if (auto a = weak.lock()) a->onAdClosed.Emit();
    });
}

// Loads and the full-screen timer come before delivery, so what ends in this tick is reported in
// this tick. With a 0.5 second load and ticks of 0.2, loadLeft goes 0.3, 0.1, -0.1, and onAdLoaded
// fires in the third tick.
void LocalAdSdk::Tick(double realSeconds) {
    for (auto& ad : objects_) {
        if (!ad->loading) continue;
        ad->loadLeft -= realSeconds;
        if (ad->loadLeft > 0) continue;
        ad->loading = false;
        std::weak_ptr<LocalAdObject> weak = ad;
        if (ad->fills) {
            ad->loaded = true;
            if (ad->format() == AdFormat::Banner) ad->visible = !ad->hidden;
            Post([weak] {
                if (auto a = weak.lock()) a->onAdLoaded.Emit();
            });
        } else {
            ad->loaded = false;
            // A failed reload also takes down a banner that was showing from an earlier load.
            if (ad->format() == AdFormat::Banner) ad->visible = false;
            Post([weak] {
                if (auto a = weak.lock()) a->onAdFailedToLoad.Emit("No fill");
            });
        }
    }
    // A negative setting stops the countdown straight away, but the time left was fixed in Show,
    // so a new length applies from the next ad.
    if (!fullScreen_.empty() && showSeconds_ >= 0) {
        fullScreenLeft_ -= realSeconds;
        if (fullScreenLeft_ <= 0) EndFullScreen(true);
    }
    // Events posted while delivering wait for the next tick, as a real SDK's callbacks would.
    delivering_.swap(events_);
    for (auto& event : delivering_) {
        // Caught per event, so one throwing handler does not stop the rest of the queue.
        try {
            event();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in an ad SDK callback: ") + e.what());
        }
    }
    // Needed before the next swap, which would otherwise put these events back in the queue to run
    // twice.
    delivering_.clear();
}

}  // namespace engine
