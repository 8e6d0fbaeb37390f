#pragma once
// ServiceHub: the outside services of the current engine, one of each, built on first use and
// gone with the engine (so every test starts from fresh ones). Game code talks to the interfaces;
// tests and the program configure the local implementations behind them.
//
//   engine::Services().ads().Find("Interstitial Ad")->ShowAd();
//   engine::Services().localAds().SetFill("Interstitial Ad", false);   // in a test

#include "engine/core/engine.h"
#include "engine/services/ad_sdk.h"
#include "engine/services/analytics.h"
#include "engine/services/date_time.h"
#include "engine/services/dialog.h"
#include "engine/services/leaderboard.h"
#include "engine/services/relay_ad_network.h"
#include "engine/services/review_flow.h"

namespace engine {

class ServiceHub final : public EngineSystem {
  public:
    explicit ServiceHub(Engine& engine);

    AdSdk& ads() { return ads_; }
    RelayAdNetwork& relayAds() { return relay_; }
    Analytics& analytics() { return analytics_; }
    ReviewFlow& review() { return review_; }
    Leaderboard& leaderboard() { return leaderboard_; }
    DialogPlugin& dialogs() { return dialogs_; }
    const Clock& clock() const { return clock_; }

    LocalAdSdk& localAds() { return ads_; }
    LocalRelayAdNetwork& localRelayAds() { return relay_; }
    LocalAnalytics& localAnalytics() { return analytics_; }
    LocalReviewFlow& localReview() { return review_; }
    LocalLeaderboard& localLeaderboard() { return leaderboard_; }
    LocalDialogPlugin& localDialogs() { return dialogs_; }
    LocalClock& localClock() { return clock_; }

    // Services run in real time: loads, videos and requests go on while the game is paused.
    void AfterUpdate(float) override;

  private:
    Engine& engine_;
    LocalClock clock_;
    LocalAdSdk ads_;
    LocalRelayAdNetwork relay_;
    LocalAnalytics analytics_;
    LocalReviewFlow review_;
    LocalLeaderboard leaderboard_;
    LocalDialogPlugin dialogs_;
};

// The services of the current engine. Throws std::logic_error when there is no engine.
ServiceHub& Services();

}  // namespace engine
