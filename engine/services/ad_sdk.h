#pragma once
// The ad SDK: named ad objects (banners, interstitials, rewarded videos) configured in the SDK,
// each loaded, shown and hidden on request and reporting back through events. Events arrive on
// the main thread after the call that caused them, never inside it, as the real SDK's do.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/signal.h"

namespace engine {

enum class AdFormat { Banner, Interstitial, Rewarded };

struct AdReward {
    std::string type;
    double amount = 0;
};

// One ad object of the SDK, found by its configured name.
class AdObject {
  public:
    virtual ~AdObject() = default;
    virtual const std::string& name() const = 0;
    virtual AdFormat format() const = 0;

    // Asks for an ad; onAdLoaded or onAdFailedToLoad follows. A banner shows itself once loaded.
    virtual void LoadAd() = 0;
    // A loaded ad that has not been shown yet (a banner stays loaded while it is displayed).
    virtual bool IsLoaded() const = 0;
    // A banner is displayed again if it is loaded; an interstitial or rewarded video is shown full
    // screen if it is loaded and no other full-screen ad is up, which uses it up.
    virtual void ShowAd() = 0;
    // Takes a banner off the screen; does nothing for full-screen formats.
    virtual void HideAd() = 0;

    Signal<> onAdLoaded;
    Signal<const std::string&> onAdFailedToLoad;  // the SDK's reason
    Signal<> onAdOpening;
    Signal<> onAdClosed;
    Signal<const AdReward&> onUserEarnedReward;  // rewarded videos watched to the end
};

class AdSdk {
  public:
    virtual ~AdSdk() = default;
    // Starts the SDK; objects configured to load by themselves start loading. `done` follows once
    // the SDK is ready.
    virtual void Initialize(std::function<void()> done) = 0;
    virtual bool isInitialized() const = 0;
    // The configured ad object of that name, or null.
    virtual std::shared_ptr<AdObject> Find(std::string_view name) = 0;
};

struct LocalAdConfig {
    std::string name;
    AdFormat format = AdFormat::Banner;
    bool autoLoad = true;  // loads by itself when the SDK starts
};

// The SDK as it runs on this machine: house ads that load after a short real-time delay and can
// be made to fail. The windowed program draws what VisibleAds() names.
class LocalAdSdk final : public AdSdk {
  public:
    // The game's five ad objects: "Banner Ad", "Banner Ad 02" and "Interstitial Ad" and
    // "Rewarded Ad" load by themselves; "Banner Ad Rect" loads when asked.
    LocalAdSdk();
    explicit LocalAdSdk(std::vector<LocalAdConfig> objects);
    ~LocalAdSdk() override;

    void Initialize(std::function<void()> done) override;
    bool isInitialized() const override { return initialized_; }
    std::shared_ptr<AdObject> Find(std::string_view name) override;

    // ---- configuration (tests, the program) ----
    // Whether the loads of an object from now on succeed (the default) or fail.
    void SetFill(std::string_view name, bool fills);
    // Real seconds a load takes (0: at the next tick).
    void SetLoadSeconds(double seconds) { loadSeconds_ = seconds; }
    // Real seconds a full-screen ad stays up before it ends by itself, watched to the end;
    // negative: until CompleteFullScreenAd or CloseFullScreenAd.
    void SetShowSeconds(double seconds) { showSeconds_ = seconds; }

    // ---- what is on screen ----
    // Names of the banners displayed and of the full-screen ad showing, in configuration order.
    std::vector<std::string> VisibleAds() const;
    bool IsVisible(std::string_view name) const;
    // The full-screen ad showing, or "".
    const std::string& fullScreenAd() const { return fullScreen_; }
    // The player watched the full-screen ad to the end (a rewarded one pays), and it closes.
    void CompleteFullScreenAd();
    // The player closed it early: no reward.
    void CloseFullScreenAd();

    // ---- counts, for checks ----
    int loadRequests(std::string_view name) const;
    int timesShown(std::string_view name) const;

    // Advances loads and full-screen ads and delivers due events. The service hub calls it once
    // per frame with the real time that passed.
    void Tick(double realSeconds);

  private:
    class LocalAdObject;
    friend class LocalAdObject;

    LocalAdObject* Object(std::string_view name) const;
    void Post(std::function<void()> event);
    void Load(LocalAdObject& ad);
    void Show(LocalAdObject& ad);
    void EndFullScreen(bool watched);

    std::vector<std::shared_ptr<LocalAdObject>> objects_;
    std::vector<std::function<void()>> events_;
    std::vector<std::function<void()>> delivering_;
    bool initialized_ = false;
    bool initializing_ = false;
    std::function<void()> initDone_;
    double loadSeconds_ = 0.5;
    double showSeconds_ = 5.0;
    std::string fullScreen_;
    double fullScreenLeft_ = 0;
};

}  // namespace engine
