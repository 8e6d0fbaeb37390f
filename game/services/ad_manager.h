#pragma once
// AdManager: the one place the game shows ads through. Screens ask for an ad by a small sequence
// number; the manager picks the ad SDK's interstitial or rewarded video, or the second network's
// videos, from what has loaded. It lives from the first scene to the end of the run.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/services/ad_sdk.h"
#include "engine/services/date_time.h"
#include "engine/services/relay_ad_network.h"

namespace game {

class AdManager : public engine::Behaviour {
  public:
    // The release date, scene-configured. Requests that depend on the date wait for it.
    int Day = 0;
    int Month = 0;
    int Year = 0;
    // Set before the first frame from Year, Month, Day at 00:00; the zero date until then.
    engine::DateTime releaseDate;

    std::shared_ptr<engine::AdObject> banner;
    std::shared_ptr<engine::AdObject> banner02;
    std::shared_ptr<engine::AdObject> BannerRect;
    std::shared_ptr<engine::AdObject> InterstitialAd;
    std::shared_ptr<engine::AdObject> RewardedAd;

    // The second network's game identifier, scene-configured.
    std::string aSRelayAdsID;

    // The SDK reported the ad loaded and it has not been shown since.
    bool isinitLoaded = false;
    bool isRewardedLoaded = false;

    static engine::Ref<AdManager> _instance;

    // The live manager; found in the loaded scenes (and kept across loads) when not yet known.
    static engine::Ref<AdManager> Instance();

    // True once the device's local date and time has reached the release date.
    bool ShowAdsForTimeCheck() const;
    // Shows the ad the sequence table picks for this index; other indexes do nothing.
    void ShowSequence(int SeqIndex);

    void ShowPrimeInterstitial();
    void ShowPrimeRewardedVideo();
    void ShowRelayRewardedVideo();
    void ShowRelayAds();
    void ShowBanner();
    void ShowBanner02();
    void HideBanner();
    void HideBanner02();
    void ShowPrimeBannerRectangle();
    void HidePrimeBannerRectangle();

    // Called by the ad SDK's loaded and failed-to-load events, never by game code.
    void initLoaded();
    void initNotLoaded();
    void RewardedLoaded();
    void RewardedNotLoaded();
    void RewardedAdReward();

    // The second network's notifications; videos shown through it pay nothing.
    void OnRelayAdsReady(const std::string& placementId);
    void OnRelayAdsDidStart(const std::string& placementId);
    void OnRelayAdsDidFinish(const std::string& placementId, engine::RelayShowResult result);
    void OnRelayAdsDidError(const std::string& message);

    // The reward hook: `handler` runs each time the ad SDK's rewarded video pays, as long as
    // `owner` exists. The result screens connect here when enabled and disconnect when disabled.
    int AddRewardListener(engine::Behaviour& owner, std::function<void()> handler);
    void RemoveRewardListener(int id);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    MESSAGE_TABLE(AdManager, engine::Behaviour, Receiver("ShowSequence", &AdManager::ShowSequence),
                  Receiver("ShowPrimeInterstitial", &AdManager::ShowPrimeInterstitial),
                  Receiver("ShowPrimeRewardedVideo", &AdManager::ShowPrimeRewardedVideo),
                  Receiver("ShowRelayRewardedVideo", &AdManager::ShowRelayRewardedVideo),
                  Receiver("ShowRelayAds", &AdManager::ShowRelayAds),
                  Receiver("ShowBanner", &AdManager::ShowBanner),
                  Receiver("ShowBanner02", &AdManager::ShowBanner02),
                  Receiver("HideBanner", &AdManager::HideBanner),
                  Receiver("HideBanner02", &AdManager::HideBanner02),
                  Receiver("ShowPrimeBannerRectangle", &AdManager::ShowPrimeBannerRectangle),
                  Receiver("HidePrimeBannerRectangle", &AdManager::HidePrimeBannerRectangle),
                  Receiver("initLoaded", &AdManager::initLoaded),
                  Receiver("initNotLoaded", &AdManager::initNotLoaded),
                  Receiver("RewardedLoaded", &AdManager::RewardedLoaded),
                  Receiver("RewardedNotLoaded", &AdManager::RewardedNotLoaded),
                  Receiver("RewardedAdReward", &AdManager::RewardedAdReward))

  private:
    void FindAdHandles();
    struct RewardListener {
        int id;
        engine::Ref<engine::Behaviour> owner;
        std::function<void()> handler;
    };
    struct SdkConnection {
        std::weak_ptr<engine::AdObject> ad;
        int loaded = 0;
        int failed = 0;
        int reward = 0;
    };

    void ConnectSdkEvents();
    void DisconnectSdkEvents();
    void PayRewardListeners();

    int relayListener_ = 0;
    std::vector<SdkConnection> connections_;
    std::vector<RewardListener> rewardListeners_;
    int nextRewardListener_ = 1;
};

// The screens' ad requests, each doing nothing without an ad manager.
// True once the advertising release date has passed.
bool AdsDateReached();
// The second banner, shown or hidden only once the release date has passed.
void SetSecondBanner(bool show);
// The first banner and, once the release date has passed, the rectangle banner (the splash
// and loading screens show them together).
void SetLoadingBanners(bool show);
// Asks the ad manager for the ad its sequence table picks for the index.
void RequestAdSequence(int index);

}  // namespace game
