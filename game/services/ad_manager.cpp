/*
 * Chooses an ad for each numbered request and passes rewards on to the screens. One manager claims
 * the static slot on waking and looks up its ad handles by name; Start then connects the events of
 * both networks before initializing them. The SDK's loaded and failed events keep two flags, which
 * the sequence table reads alongside the second network's own readiness. OnDestroy undoes the
 * connections. The free functions at the end let screens make requests without holding the manager
 * or checking that one exists.
 */
#include "game/services/ad_manager.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/services/service_hub.h"

namespace game {
namespace {

// Used both for asking whether a video is ready and for showing it, so the two calls refer to the
// same placement.
constexpr const char* kRewardedPlacement = "rewardedVideo";

// A missing ad object gives a warning and a null handle. The show and hide methods test their
// handle, so one missing ad doesn't disable the rest.
std::shared_ptr<engine::AdObject> FindAd(engine::AdSdk& sdk, const char* name) {
    auto ad = sdk.Find(name);
    if (!ad) {
        engine::Log::Warning(std::string("AdManager: the ad SDK has no ad object \"") + name +
                             "\"");
    }
    return ad;
}

}  // namespace

engine::Ref<AdManager> AdManager::_instance;

// Searches only while no manager is known. A caller can still get an empty Ref when the loaded
// scenes hold none, so the result must be tested.
engine::Ref<AdManager> AdManager::Instance() {
    if (!_instance) {
        _instance = engine::FindObjectOfType<AdManager>();
        if (_instance) engine::DontDestroyOnLoad(_instance->gameObject());
    }
    return _instance;
}

// Keeps a single manager: the first to wake, or the one Instance() found earlier, takes the slot
// and survives scene loads.
void AdManager::Awake() {
    // Instance() may already have found this manager for a screen woken before it.
    if (!_instance || _instance.get() == this) {
        _instance = this;
        engine::DontDestroyOnLoad(gameObject());
        // Handles at once: screens woken in the same scene may hide banners before Start.
        FindAdHandles();
    } else if (_instance.get() != this) {
        engine::Destroy(gameObject());  // a later scene's copy removes itself
    }
}

void AdManager::Start() {
    _instance = this;
    engine::DontDestroyOnLoad(gameObject());

    engine::ServiceHub& services = engine::Services();
    // The callbacks below capture this Ref instead of `this`, so a notification that arrives after
    // the manager is destroyed does nothing.
    engine::Ref<AdManager> self(this);
    engine::RelayAdListener listener;
    listener.onReady = [self](const std::string& placement) {
        if (auto* m = self.get()) m->OnRelayAdsReady(placement);
    };
    listener.onStart = [self](const std::string& placement) {
        if (auto* m = self.get()) m->OnRelayAdsDidStart(placement);
    };
    listener.onFinish = [self](const std::string& placement, engine::RelayShowResult result) {
        if (auto* m = self.get()) m->OnRelayAdsDidFinish(placement, result);
    };
    listener.onError = [self](const std::string& message) {
        if (auto* m = self.get()) m->OnRelayAdsDidError(message);
    };
    // Registered before Initialize so that no early notification is missed. The returned id is
    // what OnDestroy needs to remove the listener.
    relayListener_ = services.relayAds().AddListener(std::move(listener));
    services.relayAds().Initialize(aSRelayAdsID);

    engine::AdSdk& sdk = services.ads();
    // The handles must be in place before the events are connected, because ConnectSdkEvents skips
    // null ones. Connecting before Initialize lets the first loaded event set its flag.
    FindAdHandles();
    ConnectSdkEvents();
    sdk.Initialize([] {});

    if (auto date = engine::DateTime::Make(Year, Month, Day)) {
        releaseDate = *date;
    } else {
        engine::Log::Warning("AdManager: release date " + std::to_string(Year) + "-" +
                             std::to_string(Month) + "-" + std::to_string(Day) +
                             " is not a calendar date");
    }
}

void AdManager::FindAdHandles() {
    engine::AdSdk& sdk = engine::Services().ads();
    banner = FindAd(sdk, "Banner Ad");
    banner02 = FindAd(sdk, "Banner Ad 02");
    BannerRect = FindAd(sdk, "Banner Ad Rect");
    InterstitialAd = FindAd(sdk, "Interstitial Ad");
    RewardedAd = FindAd(sdk, "Rewarded Ad");
}

void AdManager::OnDestroy() {
    // Looks the hub up and accepts null, since it may no longer be there when the manager is
    // destroyed. A listener id of 0 means none is registered.
    auto* services = engine().FindSystem<engine::ServiceHub>();
    if (services != nullptr && relayListener_ != 0) {
        services->relayAds().RemoveListener(relayListener_);
    }
    relayListener_ = 0;
    DisconnectSdkEvents();
}

// The SDK's event configuration: which manager operation each ad object's events call.
void AdManager::ConnectSdkEvents() {
    // Drops earlier connections first, so calling this again can't make one event run its handler
    // twice.
    DisconnectSdkEvents();
    engine::Ref<AdManager> self(this);
    // Turns a manager method without parameters into a handler that accepts and ignores whatever
    // arguments the event passes.
    auto call = [self](void (AdManager::*method)()) {
        return [self, method](auto&&...) {
            if (auto* m = self.get()) (m->*method)();
        };
    };
    if (InterstitialAd) {
        SdkConnection c{InterstitialAd};
        c.loaded = InterstitialAd->onAdLoaded.Connect(call(&AdManager::initLoaded));
        c.failed = InterstitialAd->onAdFailedToLoad.Connect(call(&AdManager::initNotLoaded));
        connections_.push_back(c);
    }
    if (RewardedAd) {
        SdkConnection c{RewardedAd};
        c.loaded = RewardedAd->onAdLoaded.Connect(call(&AdManager::RewardedLoaded));
        c.failed = RewardedAd->onAdFailedToLoad.Connect(call(&AdManager::RewardedNotLoaded));
        // Runs the manager's own hook first and then the handlers the screens registered.
        c.reward = RewardedAd->onUserEarnedReward.Connect([self](const engine::AdReward&) {
            if (auto* m = self.get()) {
                m->RewardedAdReward();
                m->PayRewardListeners();
            }
        });
        connections_.push_back(c);
    }
}

// Ads are held weakly, so one that has already gone is skipped. The interstitial's record keeps
// reward at 0, which means there is no reward handler to disconnect.
void AdManager::DisconnectSdkEvents() {
    for (auto& c : connections_) {
        auto ad = c.ad.lock();
        if (!ad) continue;
        ad->onAdLoaded.Disconnect(c.loaded);
        ad->onAdFailedToLoad.Disconnect(c.failed);
        if (c.reward != 0) ad->onUserEarnedReward.Disconnect(c.reward);
    }
    connections_.clear();
}

// The comparison includes the release moment: with 10 May 2024 it is false at 23:59 on 9 May and
// true from 00:00 on 10 May, by the device's local clock.
bool AdManager::ShowAdsForTimeCheck() const {
    return releaseDate <= engine::Services().clock().LocalNow();
}

// Indexes 0 and 1 show the SDK's interstitial only if it is flagged as loaded. Index 2 prefers the
// second network's default video, 3 its rewarded video, and 4 to 6 the SDK's rewarded video; these
// have a fallback on the other network.
void AdManager::ShowSequence(int SeqIndex) {
    engine::RelayAdNetwork& relay = engine::Services().relayAds();
    switch (SeqIndex) {
        case 0:
        case 1:
            if (isinitLoaded) {
                ShowPrimeInterstitial();
                isinitLoaded = false;
            }
            break;
        case 2:
            if (relay.isSupported() && relay.IsReady()) {
                relay.Show();
            } else {
                ShowPrimeInterstitial();
            }
            break;
        case 3:
            if (relay.IsReady(kRewardedPlacement)) {
                relay.Show(kRewardedPlacement);
            } else {
                ShowPrimeRewardedVideo();
            }
            break;
        case 4:
        case 5:
        case 6:
            if (isRewardedLoaded) {
                ShowPrimeRewardedVideo();
                isRewardedLoaded = false;
            } else {
                // This call has its own fallback. For index 4 with the flag clear and the second
                // network not ready, control ends in ShowPrimeRewardedVideo, which at least
                // requests a load.
                ShowRelayRewardedVideo();
            }
            break;
        default:
            break;
    }
}

// Asks the ad itself whether it is loaded, not the flag. The load request follows in both cases:
// it fetches the next ad after a showing, or a first one when there was nothing to show.
void AdManager::ShowPrimeInterstitial() {
    if (!InterstitialAd) return;
    if (InterstitialAd->IsLoaded()) InterstitialAd->ShowAd();
    InterstitialAd->LoadAd();
}

void AdManager::ShowPrimeRewardedVideo() {
    if (!RewardedAd) return;
    if (RewardedAd->IsLoaded()) RewardedAd->ShowAd();
    RewardedAd->LoadAd();
}

void AdManager::ShowRelayRewardedVideo() {
    engine::RelayAdNetwork& relay = engine::Services().relayAds();
    if (relay.IsReady(kRewardedPlacement)) {
        relay.Show(kRewardedPlacement);
    } else {
        ShowPrimeRewardedVideo();
    }
}

// The banners load and display by themselves (the SDK's configuration), so these stay empty.
void AdManager::ShowRelayAds() {}
void AdManager::ShowBanner() {}
void AdManager::ShowBanner02() {}

void AdManager::HideBanner() {
    if (banner) banner->HideAd();
}

void AdManager::HideBanner02() {
    if (banner02) banner02->HideAd();
}

void AdManager::ShowPrimeBannerRectangle() {
    // Loading is what brings the rectangle up; there is no separate show call.
    if (BannerRect) BannerRect->LoadAd();
}

void AdManager::HidePrimeBannerRectangle() {
    if (BannerRect) BannerRect->HideAd();
}

// Reached through the event connection. The flag it sets lets sequence indexes 0 and 1 show an
// interstitial.
void AdManager::initLoaded() {
    isinitLoaded = true;
}
void AdManager::initNotLoaded() {
    isinitLoaded = false;
}
void AdManager::RewardedLoaded() {
    isRewardedLoaded = true;
}
void AdManager::RewardedNotLoaded() {
    // With the flag clear, indexes 4 to 6 turn to the second network first.
    isRewardedLoaded = false;
}
void AdManager::RewardedAdReward() {}

void AdManager::OnRelayAdsReady(const std::string&) {}
void AdManager::OnRelayAdsDidStart(const std::string&) {}
void AdManager::OnRelayAdsDidFinish(const std::string&, engine::RelayShowResult) {}
void AdManager::OnRelayAdsDidError(const std::string&) {}

// Ids count up from 1 and are not reused, so an old id can't remove a newer listener. The caller
// keeps the id for RemoveRewardListener, where an unknown id has no effect.
int AdManager::AddRewardListener(engine::Behaviour& owner, std::function<void()> handler) {
    int id = nextRewardListener_++;
    rewardListeners_.push_back({id, engine::Ref<engine::Behaviour>(owner), std::move(handler)});
    return id;
}

void AdManager::RemoveRewardListener(int id) {
    std::erase_if(rewardListeners_, [id](const RewardListener& l) { return l.id == id; });
}

// Forgets listeners whose owner is gone, then walks a copy, because handlers may add or remove
// entries while it runs. A listener added by a handler first hears the next reward.
void AdManager::PayRewardListeners() {
    std::erase_if(rewardListeners_, [](const RewardListener& l) { return !l.owner; });
    auto listeners = rewardListeners_;  // a handler may disconnect itself
    for (auto& l : listeners) {
        engine::Behaviour* owner = l.owner.get();
        // Checks the live list again for each entry. If handler 1 removes listener 2, the copy
        // still holds 2, but it is skipped here.
        bool connected = std::any_of(rewardListeners_.begin(), rewardListeners_.end(),
                                     [&](const RewardListener& r) { return r.id == l.id; });
        if (owner == nullptr || !connected || !l.handler) continue;
        engine().Guard(owner, "reward", l.handler);
    }
}

bool AdsDateReached() {
    auto ads = AdManager::Instance();
    return ads && ads->ShowAdsForTimeCheck();
}

void SetSecondBanner(bool show) {
    // A true result implies that a manager exists, so the pointer below is used without another
    // test.
    if (!AdsDateReached()) return;
    auto ads = AdManager::Instance();
    if (show) {
        ads->ShowBanner02();
    } else {
        ads->HideBanner02();
    }
}

// ShowBanner has an empty body, so showing before the release date has no visible effect, while
// hiding does act on the first banner.
void SetLoadingBanners(bool show) {
    auto ads = AdManager::Instance();
    if (!ads) return;
    if (show) {
        ads->ShowBanner();
        if (ads->ShowAdsForTimeCheck()) ads->ShowPrimeBannerRectangle();
    } else {
        ads->HideBanner();
        if (ads->ShowAdsForTimeCheck()) ads->HidePrimeBannerRectangle();
    }
}

void RequestAdSequence(int index) {
    if (auto ads = AdManager::Instance()) ads->ShowSequence(index);
}

}  // namespace game
