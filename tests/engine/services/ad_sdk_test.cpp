/*
 * Drives the local ad SDK by stepping engine frames and checks load state, visibility and the
 * order of callbacks. The tests reach the SDK through the engine's service hub and look ad objects
 * up by name. Loads begin once Initialize has taken effect on a later frame, and their results
 * arrive through signals on frames after that, so handlers are connected first and frames stepped
 * before anything is counted. The fixture sets the load time to zero and the show time to -1, and
 * most tests that show a full-screen ad end it themselves by closing or completing it.
 */
#include "engine/services/ad_sdk.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/services/service_hub.h"
#include "support/engine_fixture.h"

namespace {

using engine::AdFormat;

class AdSdkTest : public testing_support::EngineTest {
  protected:
    // Runs before each test body, so a test that needs real durations overrides these values
    // before it initialises the SDK.
    AdSdkTest() {
        sdk().SetLoadSeconds(0);
        sdk().SetShowSeconds(-1);
    }
    engine::LocalAdSdk& sdk() { return engine::Services().localAds(); }
    std::shared_ptr<engine::AdObject> Ad(const char* name) { return sdk().Find(name); }
    // Needs both frames: the first marks the SDK initialised, the second delivers the automatic
    // loads. With a non-zero load time this only gets the loads under way, and the test must step
    // further.
    void StartSdk() {
        sdk().Initialize({});
        StepFrames(2);  // started, then the first loads land
    }
};

TEST_F(AdSdkTest, TheGameFiveAdObjectsAreConfigured) {
    struct Case {
        const char* name;
        AdFormat format;
    };
    for (const Case& c :
         {Case{"Banner Ad", AdFormat::Banner}, Case{"Banner Ad 02", AdFormat::Banner},
          Case{"Banner Ad Rect", AdFormat::Banner}, Case{"Interstitial Ad", AdFormat::Interstitial},
          Case{"Rewarded Ad", AdFormat::Rewarded}}) {
        auto ad = Ad(c.name);
        ASSERT_TRUE(ad) << c.name;
        EXPECT_EQ(ad->format(), c.format);
    }
    // An unknown name gives an empty pointer rather than a newly made ad object.
    EXPECT_FALSE(Ad("Banner Ad 03"));
}

TEST_F(AdSdkTest, StartingLoadsTheAutoLoadingObjectsAndReportsEachLoadLater) {
    int loaded = 0;
    bool done = false;
    Ad("Interstitial Ad")->onAdLoaded.Connect([&] { ++loaded; });
    sdk().Initialize([&] { done = true; });
    EXPECT_FALSE(done);  // never inside the call
    StepFrames(1);
    EXPECT_TRUE(done);
    EXPECT_TRUE(sdk().isInitialized());
    // Initialisation and load results land on separate frames: after the first frame done is true
    // and loaded is still 0, after the second it is 1.
    EXPECT_EQ(loaded, 0);
    StepFrames(1);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(Ad("Interstitial Ad")->IsLoaded());
    EXPECT_TRUE(Ad("Rewarded Ad")->IsLoaded());
    // This banner does not load by itself at start; it waits for an explicit LoadAd.
    EXPECT_FALSE(Ad("Banner Ad Rect")->IsLoaded());
    // Both banners became visible without a ShowAd call, since a loaded banner shows unless it was
    // hidden.
    EXPECT_EQ(sdk().VisibleAds(), (std::vector<std::string>{"Banner Ad", "Banner Ad 02"}));
}

TEST_F(AdSdkTest, LoadsTakeTheirTimeInRealSecondsEvenWhilePaused) {
    sdk().SetLoadSeconds(1.0);
    // A time scale of 0 freezes scaled time, so the load can only finish if it is measured in real
    // seconds. Stepping 1.1 seconds passes the 1.0 second load time.
    engine::Time::SetTimeScale(0);
    StartSdk();
    EXPECT_FALSE(Ad("Interstitial Ad")->IsLoaded());
    StepSeconds(1.1);
    EXPECT_TRUE(Ad("Interstitial Ad")->IsLoaded());
}

TEST_F(AdSdkTest, AFailedLoadIsReportedWithAReasonAndLeavesNothingLoaded) {
    // Fill has to be switched off before the start, because starting is what triggers the
    // automatic loads.
    sdk().SetFill("Interstitial Ad", false);
    sdk().SetFill("Banner Ad", false);
    std::string reason;
    int loaded = 0;
    Ad("Interstitial Ad")->onAdFailedToLoad.Connect([&](const std::string& r) { reason = r; });
    Ad("Interstitial Ad")->onAdLoaded.Connect([&] { ++loaded; });
    StartSdk();
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(loaded, 0);
    EXPECT_FALSE(Ad("Interstitial Ad")->IsLoaded());
    EXPECT_FALSE(sdk().IsVisible("Banner Ad"));
    // The next load fills again once the ad network has ads.
    sdk().SetFill("Interstitial Ad", true);
    // The failed load is not repeated here, so the test asks again. The SDK is already running, so
    // one frame is enough and loaded goes from 0 to 1.
    Ad("Interstitial Ad")->LoadAd();
    StepFrames(1);
    EXPECT_EQ(loaded, 1);
}

TEST_F(AdSdkTest, LoadsAskedForBeforeTheSdkStartsBeginOnceItHas) {
    auto rect = Ad("Banner Ad Rect");
    rect->LoadAd();
    // Three frames would be plenty for a zero-second load, which shows that the request waits for
    // the SDK and not for time.
    StepFrames(3);
    EXPECT_FALSE(rect->IsLoaded());
    StartSdk();
    // This banner does not load automatically, so being loaded now proves that the early request
    // was remembered.
    EXPECT_TRUE(rect->IsLoaded());
    EXPECT_TRUE(sdk().IsVisible("Banner Ad Rect"));
}

TEST_F(AdSdkTest, BannersShowOnceLoadedHideAndShowAgain) {
    StartSdk();
    auto banner = Ad("Banner Ad");
    banner->HideAd();
    EXPECT_FALSE(sdk().IsVisible("Banner Ad"));
    // Hiding affects visibility alone: the loaded ad is kept, so ShowAd can bring it back at once
    // without another load.
    EXPECT_TRUE(banner->IsLoaded());
    banner->ShowAd();
    EXPECT_TRUE(sdk().IsVisible("Banner Ad"));
    auto rect = Ad("Banner Ad Rect");
    rect->ShowAd();  // not loaded yet: nothing to show
    EXPECT_FALSE(sdk().IsVisible("Banner Ad Rect"));
    rect->LoadAd();
    StepFrames(1);
    EXPECT_TRUE(sdk().IsVisible("Banner Ad Rect"));
}

TEST_F(AdSdkTest, ABannerHiddenBeforeItsLoadFinishesStaysHidden) {
    sdk().SetLoadSeconds(1);
    sdk().Initialize({});
    // One frame starts the SDK and leaves the one-second loads in flight, so the hide below
    // arrives in the middle of a load.
    StepFrames(1);
    Ad("Banner Ad 02")->HideAd();  // the HUD hides banners as play starts
    StepSeconds(2);
    EXPECT_TRUE(Ad("Banner Ad 02")->IsLoaded());
    // The finished load must respect the earlier hide. If loading alone decided visibility, the
    // banner would pop up during play.
    EXPECT_FALSE(sdk().IsVisible("Banner Ad 02"));
    EXPECT_TRUE(sdk().IsVisible("Banner Ad"));  // not hidden: shows once loaded
    Ad("Banner Ad 02")->ShowAd();
    EXPECT_TRUE(sdk().IsVisible("Banner Ad 02"));
}

TEST_F(AdSdkTest, AnInterstitialIsShownOncePerLoadAndClosesWhenDismissed) {
    StartSdk();
    auto ad = Ad("Interstitial Ad");
    int opened = 0, closed = 0;
    ad->onAdOpening.Connect([&] { ++opened; });
    ad->onAdClosed.Connect([&] { ++closed; });
    ad->ShowAd();
    // Showing takes the screen and uses up the load inside the call, while the opening and closing
    // signals are checked a frame later.
    EXPECT_EQ(sdk().fullScreenAd(), "Interstitial Ad");
    EXPECT_FALSE(ad->IsLoaded());
    ad->ShowAd();  // used up: nothing more to show
    // Two ShowAd calls count as one showing, because the first consumed the only load.
    EXPECT_EQ(sdk().timesShown("Interstitial Ad"), 1);
    StepFrames(1);
    EXPECT_EQ(opened, 1);
    sdk().CloseFullScreenAd();
    StepFrames(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(sdk().fullScreenAd(), "");
}

TEST_F(AdSdkTest, OnlyOneFullScreenAdAtATime) {
    StartSdk();
    Ad("Interstitial Ad")->ShowAd();
    Ad("Rewarded Ad")->ShowAd();
    EXPECT_EQ(sdk().fullScreenAd(), "Interstitial Ad");
    // The refused ad keeps its load and its count stays at 0, so a blocked ShowAd costs nothing.
    EXPECT_TRUE(Ad("Rewarded Ad")->IsLoaded());
    EXPECT_EQ(sdk().timesShown("Rewarded Ad"), 0);
}

TEST_F(AdSdkTest, ARewardedVideoPaysOnceWhenWatchedToTheEndAndNotWhenClosedEarly) {
    StartSdk();
    auto ad = Ad("Rewarded Ad");
    int rewards = 0;
    std::vector<std::string> order;
    ad->onUserEarnedReward.Connect([&](const engine::AdReward&) {
        ++rewards;
        order.push_back("reward");
    });
    ad->onAdClosed.Connect([&] { order.push_back("closed"); });
    ad->ShowAd();
    // Completing stands for watching to the end: it pays the reward and closes the ad, with the
    // reward reported before the close.
    sdk().CompleteFullScreenAd();
    sdk().CompleteFullScreenAd();  // already over
    // More frames than delivery needs, so a second reward from the repeated call would have time
    // to show up.
    StepFrames(5);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"reward", "closed"}));

    // The first showing used up the load, so another is needed before the ad can be closed early.
    // The reward count then stays at 1.
    ad->LoadAd();
    StepFrames(1);
    ad->ShowAd();
    sdk().CloseFullScreenAd();
    StepFrames(2);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdSdkTest, AFullScreenAdEndsByItselfAfterItsShowTime) {
    sdk().SetShowSeconds(2.0);
    StartSdk();
    int rewards = 0;
    Ad("Rewarded Ad")->onUserEarnedReward.Connect([&](const engine::AdReward&) { ++rewards; });
    Ad("Rewarded Ad")->ShowAd();
    // One second is inside the 2.0 second show time; the next step brings the total to 2.2 and
    // passes it.
    StepSeconds(1.0);
    EXPECT_EQ(sdk().fullScreenAd(), "Rewarded Ad");
    StepSeconds(1.2);
    EXPECT_EQ(sdk().fullScreenAd(), "");
    // An ad that runs out by itself counts as watched to the end, so it pays the reward.
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdSdkTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    int reached = 0;
    auto ad = Ad("Interstitial Ad");
    // Connected ahead of the counting handler, so a dispatch in connection order that stopped at
    // the exception would leave reached at 0.
    ad->onAdLoaded.Connect([] { throw std::runtime_error("boom"); });
    ad->onAdLoaded.Connect([&] { ++reached; });
    StartSdk();
    EXPECT_EQ(reached, 1);
    EXPECT_TRUE(engine::Log::Contains("boom"));
}

TEST_F(AdSdkTest, HandlesOutliveTheSdkSafely) {
    std::shared_ptr<engine::AdObject> kept;
    {
        engine::LocalAdSdk own;
        // The shared pointer keeps the ad object alive after its SDK is destroyed at the end of
        // this block. The calls that follow must then do nothing instead of reaching the dead SDK.
        kept = own.Find("Interstitial Ad");
    }
    kept->LoadAd();
    kept->ShowAd();
    EXPECT_FALSE(kept->IsLoaded());
}

TEST_F(AdSdkTest, EachEngineHasItsOwnServices) {
    engine::ServiceHub& first = engine::Services();
    first.localAds().SetFill("Interstitial Ad", false);
    {
        // Constructing an engine makes its own hub the current one, and destroying it brings the
        // previous hub back. Both hubs are alive during the comparison, so different addresses do
        // mean different objects.
        engine::Engine other;
        EXPECT_NE(&engine::Services(), &first);
    }
    EXPECT_EQ(&engine::Services(), &first);
}

}  // namespace
