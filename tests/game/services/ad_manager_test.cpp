#include "game/services/ad_manager.h"

#include <gtest/gtest.h>

#include "engine/services/service_hub.h"
#include "support/engine_fixture.h"

namespace {

using engine::DateTime;
using game::AdManager;

// Noon leaves room on both sides of the day, so cases on the same date and on the day before
// differ by the date and not by the hour.
const DateTime kToday = *DateTime::Make(2024, 5, 10, 12, 0);

class AdManagerTest : public testing_support::EngineTest {
  protected:
    // Zero load time lets ads load within the few frames a test steps. With a show time of -1 the
    // tests end each ad themselves, by completing or closing it.
    AdManagerTest() {
        sdk().SetLoadSeconds(0);
        sdk().SetShowSeconds(-1);
        relay().SetLoadSeconds(0);
        relay().SetShowSeconds(-1);
        engine::Services().localClock().SetFixed(kToday);
    }
    engine::LocalAdSdk& sdk() { return engine::Services().localAds(); }
    engine::LocalRelayAdNetwork& relay() { return engine::Services().localRelayAds(); }

    // A manager as a scene configures it; its first frames start both networks and load.
    AdManager& CreateManager(DateTime release = kToday.AddDays(-30)) {
        auto& go = eng().CreateGameObject("AdManager");
        auto& ads = go.AddComponent<AdManager>();
        ads.Year = release.year;
        ads.Month = release.month;
        ads.Day = release.day;
        ads.aSRelayAdsID = "3456789";
        StepFrames(3);
        return ads;
    }
    // "Interstitial Ad", "Rewarded Ad", "relay video", "relay rewardedVideo" or "".
    std::string FullScreen() {
        // The first network is asked first, so its ad is the one reported if both were showing
        // something.
        if (!sdk().fullScreenAd().empty()) return sdk().fullScreenAd();
        if (!relay().showingPlacement().empty()) return "relay " + relay().showingPlacement();
        return "";
    }
};

TEST_F(AdManagerTest, TheDateGateOpensAtMidnightOfTheReleaseDate) {
    struct Case {
        const char* what;
        DateTime now;
        int year, month, day;
        bool open;
    };
    // The gate compares whole moments with midnight of the release day: 23:59:59 on 9 May is still
    // closed, and one second later it is open. Fields that make no real date, such as 29 February
    // 2023, leave it open.
    const Case cases[] = {
        {"a month after", kToday, 2024, 4, 10, true},
        {"release day, midnight", *DateTime::Make(2024, 5, 10), 2024, 5, 10, true},
        {"release day, afternoon", kToday, 2024, 5, 10, true},
        {"a second before", *DateTime::Make(2024, 5, 9, 23, 59, 59), 2024, 5, 10, false},
        {"the day before", kToday, 2024, 5, 11, false},
        {"years before", kToday, 2030, 1, 1, false},
        {"not a date: zero fields", kToday, 0, 0, 0, true},
        {"not a date: 29 February 2023", kToday, 2023, 2, 29, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Services().localClock().SetFixed(c.now);
        auto& go = eng().CreateGameObject("AdManager");
        auto& ads = go.AddComponent<AdManager>();
        // The fields are filled in after the component is added. The manager takes them over in
        // its first frame, hence the two different answers around the step below.
        ads.Year = c.year;
        ads.Month = c.month;
        ads.Day = c.day;
        EXPECT_TRUE(ads.ShowAdsForTimeCheck());  // the zero date until the first frame
        StepFrames(1);
        EXPECT_EQ(ads.ShowAdsForTimeCheck(), c.open);
        // The old manager has to be gone before the next case, because a second one removes itself
        // while the first is alive. The extra frame lets the destruction take effect.
        engine::Destroy(go);
        StepFrames(1);
    }
}

TEST_F(AdManagerTest, TheSequenceTablePicksTheAdFromWhatHasLoaded) {
    struct Case {
        int index;
        bool interstitial, rewarded, relayVideo, relayRewarded;
        std::string shown;
        // The flags expected after the call. Showing an index's first choice clears its flag, as
        // index 0 does for the interstitial, whereas showing the same ad as a fallback leaves it
        // set: index 2 without a relay video shows the interstitial and the flag stays true.
        bool initFlagAfter, rewardedFlagAfter;
    };
    // Indexes 0 and 1 ask for the interstitial with no fallback. Index 2 prefers the relay video
    // and falls back to the interstitial, 3 prefers the relay's rewarded video and falls back to
    // the SDK's, and 4 to 6 do that the other way round. The values outside 0 to 6 tried here, -1,
    // 7 and 1000, show nothing and leave both flags alone.
    const Case cases[] = {
        {0, true, true, true, true, "Interstitial Ad", false, true},
        {1, true, true, true, true, "Interstitial Ad", false, true},
        {0, false, true, true, true, "", false, true},
        {1, false, false, false, false, "", false, false},
        {2, true, true, true, true, "relay video", true, true},
        {2, true, true, false, true, "Interstitial Ad", true, true},
        {2, false, true, false, true, "", false, true},
        {3, true, true, true, true, "relay rewardedVideo", true, true},
        {3, true, true, true, false, "Rewarded Ad", true, true},
        {3, true, false, true, false, "", true, false},
        {4, true, true, true, true, "Rewarded Ad", true, false},
        {5, true, true, true, true, "Rewarded Ad", true, false},
        {6, true, true, true, true, "Rewarded Ad", true, false},
        {4, true, false, true, true, "relay rewardedVideo", true, false},
        {6, true, false, true, false, "", true, false},
        {7, true, true, true, true, "", true, true},
        {-1, true, true, true, true, "", true, true},
        {1000, true, true, true, true, "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ShowSequence(" + std::to_string(c.index) + ") expecting '" + c.shown + "'");
        engine::Engine fresh;  // fresh networks and a fresh manager for each case
        // Steps the case's own engine at 60 frames a second.
        auto step = [&fresh](int frames) {
            for (int i = 0; i < frames; ++i) fresh.Frame(1.0f / 60.0f);
        };
        // The fixture's constructor prepared the networks of its own engine, so the new ones need
        // their times set again.
        sdk().SetLoadSeconds(0);
        sdk().SetShowSeconds(-1);
        relay().SetLoadSeconds(0);
        // The fills are set before the manager exists, so that its very first load already meets
        // them.
        sdk().SetFill("Interstitial Ad", c.interstitial);
        sdk().SetFill("Rewarded Ad", c.rewarded);
        relay().SetFill("video", c.relayVideo);
        relay().SetFill("rewardedVideo", c.relayRewarded);
        auto& ads = fresh.CreateGameObject("AdManager").AddComponent<AdManager>();
        ads.aSRelayAdsID = "3456789";
        step(3);
        // Confirms the starting state. If a flag did not match its fill, the results after
        // ShowSequence would say nothing about the table.
        ASSERT_EQ(ads.isinitLoaded, c.interstitial);
        ASSERT_EQ(ads.isRewardedLoaded, c.rewarded);

        ads.ShowSequence(c.index);
        EXPECT_EQ(FullScreen(), c.shown);
        EXPECT_EQ(ads.isinitLoaded, c.initFlagAfter);
        EXPECT_EQ(ads.isRewardedLoaded, c.rewardedFlagAfter);
    }
}

TEST_F(AdManagerTest, OneLoadedInterstitialIsShownOnceUntilTheNextHasLoaded) {
    AdManager& ads = CreateManager();
    ads.ShowSequence(1);
    // Closing the ad frees the screen, so the second request can fail just for want of a loaded
    // ad.
    sdk().CloseFullScreenAd();
    ads.ShowSequence(1);  // same frame: the next one has not loaded
    EXPECT_EQ(sdk().timesShown("Interstitial Ad"), 1);
    EXPECT_EQ(FullScreen(), "");
    StepFrames(1);  // the SDK reports the next one loaded
    EXPECT_TRUE(ads.isinitLoaded);
    ads.ShowSequence(1);
    EXPECT_EQ(sdk().timesShown("Interstitial Ad"), 2);
}

TEST_F(AdManagerTest, BeforeTheReleaseDateFullScreenAdsStillShow) {
    // The release is tomorrow, so the gate is closed, yet the sequence still shows its ad: the
    // gate does not hold back full-screen ads.
    AdManager& ads = CreateManager(kToday.AddDays(1));
    EXPECT_FALSE(ads.ShowAdsForTimeCheck());
    ads.ShowSequence(0);
    EXPECT_EQ(FullScreen(), "Interstitial Ad");
}

TEST_F(AdManagerTest, FailedLoadsReachTheFlagSetters) {
    AdManager& ads = CreateManager();
    ASSERT_TRUE(ads.isinitLoaded);
    ASSERT_TRUE(ads.isRewardedLoaded);
    // Both ads are already loaded at this point and can still be shown once. The missing fill
    // makes the load after that fail.
    sdk().SetFill("Interstitial Ad", false);
    sdk().SetFill("Rewarded Ad", false);
    ads.ShowPrimeInterstitial();  // shows it, and the next load fails
    StepFrames(1);
    EXPECT_FALSE(ads.isinitLoaded);
    // Takes the interstitial off the screen before the rewarded ad is requested.
    sdk().CloseFullScreenAd();
    ads.ShowPrimeRewardedVideo();
    StepFrames(1);
    EXPECT_FALSE(ads.isRewardedLoaded);
    EXPECT_EQ(sdk().timesShown("Rewarded Ad"), 1);
    // And the next successful load sets them again.
    sdk().SetFill("Interstitial Ad", true);
    // With the relay video not ready, index 2 has to take its fallback path.
    relay().SetReady("video", false);
    ads.ShowSequence(2);  // falls back to the interstitial, which is not loaded but reloads
    StepFrames(1);
    EXPECT_TRUE(ads.isinitLoaded);
}

TEST_F(AdManagerTest, AWatchedRewardedVideoPaysEachListenerOnce) {
    AdManager& ads = CreateManager();
    // Each listener belongs to a component. Here one owner stays alive, one is destroyed before
    // the reward, and a third listener on the living owner is removed by the number it was given,
    // so a single payment is due.
    auto& screen = eng().CreateGameObject("LevelComplete").AddComponent<engine::Behaviour>();
    auto& gone = eng().CreateGameObject("OldScreen").AddComponent<engine::Behaviour>();
    int paid = 0, paidGone = 0, paidRemoved = 0;
    ads.AddRewardListener(screen, [&] { ++paid; });
    ads.AddRewardListener(gone, [&] { ++paidGone; });
    int removed = ads.AddRewardListener(screen, [&] { ++paidRemoved; });
    ads.RemoveRewardListener(removed);
    engine::Destroy(gone.gameObject());
    // The destruction takes effect in this frame, before the ad is requested.
    StepFrames(1);

    ads.ShowSequence(4);
    ASSERT_EQ(FullScreen(), "Rewarded Ad");
    // Completing means the video was watched to its end, which earns the reward; closing it
    // further down does not.
    sdk().CompleteFullScreenAd();
    // Ten frames leave time for a second payment to turn up, so the count of 1 also rules out
    // paying twice.
    StepFrames(10);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(paidGone, 0);
    EXPECT_EQ(paidRemoved, 0);

    // Closed before the end: no reward.
    ads.ShowSequence(4);
    ASSERT_EQ(FullScreen(), "Rewarded Ad");
    sdk().CloseFullScreenAd();
    StepFrames(2);
    EXPECT_EQ(paid, 1);
}

TEST_F(AdManagerTest, TheSecondNetworksVideoPaysNothing) {
    // Without a rewarded ad from the SDK, index 4 falls back to the relay's video, which is the
    // one this test needs on the screen.
    sdk().SetFill("Rewarded Ad", false);
    AdManager& ads = CreateManager();
    auto& screen = eng().CreateGameObject("LevelFailed").AddComponent<engine::Behaviour>();
    int paid = 0;
    ads.AddRewardListener(screen, [&] { ++paid; });
    ads.ShowSequence(4);
    ASSERT_EQ(FullScreen(), "relay rewardedVideo");
    relay().CompleteVideo();
    StepFrames(3);
    EXPECT_EQ(paid, 0);
}

TEST_F(AdManagerTest, BannerRequestsShowAndHideTheSdkBanners) {
    AdManager& ads = CreateManager();
    EXPECT_TRUE(sdk().IsVisible("Banner Ad"));
    EXPECT_TRUE(sdk().IsVisible("Banner Ad 02"));
    // The rectangle is not shown at the start as the other two banners are; it waits to be
    // requested.
    EXPECT_FALSE(sdk().IsVisible("Banner Ad Rect"));
    ads.HideBanner();
    ads.HideBanner02();
    EXPECT_FALSE(sdk().IsVisible("Banner Ad"));
    EXPECT_FALSE(sdk().IsVisible("Banner Ad 02"));
    // No frame is stepped between these requests and the checks, and both banners are expected to
    // be still hidden. The rectangle below gets a frame before it is looked at.
    ads.ShowBanner();
    ads.ShowBanner02();
    EXPECT_FALSE(sdk().IsVisible("Banner Ad"));
    EXPECT_FALSE(sdk().IsVisible("Banner Ad 02"));
    ads.ShowPrimeBannerRectangle();
    StepFrames(1);
    EXPECT_TRUE(sdk().IsVisible("Banner Ad Rect"));
    ads.HidePrimeBannerRectangle();
    EXPECT_FALSE(sdk().IsVisible("Banner Ad Rect"));
}

// A screen woken in the same scene as the manager hides the banners before they have loaded.
class BannerHider : public engine::Behaviour {
  public:
    void OnEnable() override {
        // Goes through Instance because the screen holds no handle to the manager, and does
        // nothing when there is none.
        if (auto ads = AdManager::Instance()) ads->HideBanner();
    }
};

TEST_F(AdManagerTest, BannersHiddenByAScreenBeforeTheManagerStartedStayHidden) {
    {
        // Both objects are built inside one scope, as a scene would build them. The inner braces
        // close it before the first frame is stepped.
        engine::Engine::BuildScope scene(eng());
        eng().CreateGameObject("AdManager").AddComponent<AdManager>().Year = 2020;
        eng().CreateGameObject("HUD").AddComponent<BannerHider>();
    }
    StepFrames(3);
    // The banner did load, so its absence from the screen comes from the earlier request to hide
    // it and not from a failed load.
    EXPECT_TRUE(sdk().Find("Banner Ad")->IsLoaded());
    EXPECT_FALSE(sdk().IsVisible("Banner Ad"));
    EXPECT_TRUE(sdk().IsVisible("Banner Ad 02"));  // nobody hid it
}

TEST_F(AdManagerTest, TheFirstManagerSurvivesSceneLoadsAndLaterOnesRemoveThemselves) {
    // The handle turns empty once the component is destroyed, which is how the test sees that the
    // second manager is gone.
    engine::Ref<AdManager> later;
    eng().scenes().AddScene("Splash", [](engine::Engine& e) {
        e.CreateGameObject("AdManager").AddComponent<AdManager>().aSRelayAdsID = "3456789";
    });
    eng().scenes().AddScene("MainMenu", [&later](engine::Engine& e) {
        auto& go = e.CreateGameObject("AdManager");
        go.AddComponent<engine::Behaviour>();
        later = &go.AddComponent<AdManager>();
    });
    // Index 0 is Splash, the first scene added here; this fixture registers no others before it.
    eng().scenes().LoadNow(0);
    StepFrames(2);
    engine::Ref<AdManager> first = AdManager::Instance();
    ASSERT_TRUE(first);
    eng().scenes().LoadScene("MainMenu");
    StepFrames(3);
    EXPECT_TRUE(first);
    EXPECT_FALSE(later);
    EXPECT_EQ(AdManager::Instance(), first);
    EXPECT_EQ(engine::FindObjectsOfType<AdManager>().size(), 1u);
    EXPECT_EQ(relay().listenerCount(), 1u);  // the copy never started

    // Destroying the first manager must also take its listener off the relay network and leave no
    // instance behind.
    engine::Destroy(first->gameObject());
    StepFrames(1);
    EXPECT_EQ(relay().listenerCount(), 0u);
    EXPECT_FALSE(AdManager::Instance());
}

TEST_F(AdManagerTest, InstanceFindsAManagerNotYetRegisteredAndKeepsIt) {
    EXPECT_FALSE(AdManager::Instance());
    auto& go = eng().CreateGameObject("Ads");
    go.SetActive(false);
    auto& ads = go.AddComponent<AdManager>();  // inactive: not awake, not registered
    EXPECT_FALSE(AdManager::Instance());
    // Clears the stored instance, so that finding the manager after activation cannot be due to an
    // older value.
    AdManager::_instance.Reset();
    go.SetActive(true);  // Awake registers it
    EXPECT_EQ(AdManager::Instance(), &ads);
    AdManager::_instance.Reset();
    // With the stored instance cleared once more and no new Awake to register it, Instance has to
    // search for the active manager itself.
    EXPECT_EQ(AdManager::Instance(), &ads);
    EXPECT_TRUE(go.survivesSceneLoads());
}

}  // namespace
