/*
 * Drives the game's service wrappers (metrics, review, cross-promotion icons, dialogs,
 * leaderboard, store links) and checks what reaches the local back ends of the service hub. The
 * fixture first resets the settings, takes the delays out of review and leaderboard and pins the
 * clock, so that results arrive within a few stepped frames. Tests then call a wrapper, step
 * frames where routines or callbacks have to run, and read the outcome from a back end, the list
 * of opened addresses, the log or a file in the data directory. Settings, log and opened addresses
 * are reached through static calls, so several checks compare with a count taken beforehand.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/services/service_hub.h"
#include "game/services/ad_manager.h"
#include "game/services/leaderboard_service.h"
#include "game/services/marketing_icon_script.h"
#include "game/services/metrics_manager.h"
#include "game/services/native_dialog.h"
#include "game/services/review.h"
#include "game/services/service_settings.h"
#include "support/engine_fixture.h"

namespace {

using engine::DateTime;
using engine::ReviewErrorCode;

// The EngineTest base is constructed before this constructor's body runs, so a test body starts
// with the engine in place and the services already configured.
class ServiceBehavioursTest : public testing_support::EngineTest {
  protected:
    ServiceBehavioursTest() {
        // Current() hands out a reference that the store-link test writes through; without a reset
        // here such a change could reach a later test in the same process.
        game::ServiceSettings::Reset();
        // With no delay a request completes within the one to five frames the tests step. The test
        // of two overlapping requests sets its own delay again.
        hub().localReview().SetSeconds(0);
        hub().localLeaderboard().SetSeconds(0);
        // The dereference relies on the date being valid. Noon matters to the icon test: a release
        // dated the same day must already count as reached.
        hub().localClock().SetFixed(*DateTime::Make(2024, 5, 10, 12));
    }
    engine::ServiceHub& hub() { return engine::Services(); }
    std::size_t UrlsOpened() const { return engine::Application::OpenedUrls().size(); }
    // Reads the file afresh on each call, one JSON value per line. A missing file gives an empty
    // list, because the first getline fails; a malformed line makes parse throw, which fails the
    // test.
    std::vector<nlohmann::json> AnalyticsLines() {
        std::ifstream in(dataDir() / "analytics.jsonl");
        std::vector<nlohmann::json> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
};

// ---- analytics ----

TEST_F(ServiceBehavioursTest, MetricsManagerSendsTheStartUpEventOnceAndThePlayersEntry) {
    auto& metrics = eng().CreateGameObject("Metrics").AddComponent<game::MetricsManager>();
    EXPECT_EQ(game::MetricsManager::Instance(), &metrics);
    // Several frames rather than one: an event sent on each frame would add lines and break the
    // count of two below.
    StepFrames(3);
    metrics.EnterNameAndAge("Ann", 31.5f);
    auto lines = AnalyticsLines();
    // ASSERT, because the checks below index both entries.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event_id"], "GameStart");
    EXPECT_EQ(lines[0]["value"], 24.0);
    EXPECT_EQ(lines[1]["event_id"], "Ann");
    // 31.5 has an exact binary form, so the float passed in equals the double read back without a
    // tolerance.
    EXPECT_EQ(lines[1]["value"], 31.5);
    EXPECT_FALSE(eng().Find("Metrics")->survivesSceneLoads());
}

// ---- review ----

class ReviewTest : public ServiceBehavioursTest {
  protected:
    // Member initializers run after the base constructor, so the component is created in an engine
    // whose services are already set up.
    game::Review& review = eng().CreateGameObject("LevelComplete").AddComponent<game::Review>();
};

TEST_F(ReviewTest, ARequestThatSucceedsLaunchesTheFlowAndEnds) {
    review.ShowInAppReview();
    StepFrames(5);
    EXPECT_EQ(hub().localReview().requests(), 1);
    EXPECT_EQ(hub().localReview().launches(), 1);
    EXPECT_EQ(hub().localReview().cardsShown(), 1);
    // The manager stays referenced by the component after the routine has ended.
    EXPECT_TRUE(review._reviewManager);
    EXPECT_EQ(eng().runningRoutineCount(), 0u);
}

TEST_F(ReviewTest, FailuresEndTheRoutineSilently) {
    struct Case {
        ReviewErrorCode request, launch;
        // The expected increase of the launch counter for this case, not its total.
        int launches;
    };
    // The first two cases fail at the request, so the launch is not reached. The third passes the
    // request and fails in the launch, which counts as one launch but shows no card.
    for (const Case& c : {Case{ReviewErrorCode::PlayStoreNotFound, ReviewErrorCode::NoError, 0},
                          Case{ReviewErrorCode::ErrorUnknown, ReviewErrorCode::NoError, 0},
                          Case{ReviewErrorCode::NoError, ReviewErrorCode::NetworkError, 1}}) {
        // Emptied per case, so the error count below speaks for this case alone.
        engine::Log::Clear();
        hub().localReview().SetRequestError(c.request);
        hub().localReview().SetLaunchError(c.launch);
        // The counter runs on across the cases, hence the difference taken below.
        int launchesBefore = hub().localReview().launches();
        review.ShowInAppReview();
        StepFrames(5);
        EXPECT_EQ(hub().localReview().launches() - launchesBefore, c.launches);
        EXPECT_EQ(eng().runningRoutineCount(), 0u);
        EXPECT_EQ(engine::Log::ErrorCount(), 0u);
    }
    // Also a running total, so this one check after the loop covers the three cases.
    EXPECT_EQ(hub().localReview().cardsShown(), 0);
}

TEST_F(ReviewTest, TwoRequestsInARowEachRunWithTheirOwnManager) {
    // A real delay keeps the first request pending while the second starts. The 0.5 s stepped
    // later leaves room for both routines to finish.
    hub().localReview().SetSeconds(0.1);
    review.ShowInAppReview();
    // Taken before the second call, which replaces _reviewManager.
    auto first = review._reviewManager;
    review.ShowInAppReview();
    EXPECT_NE(review._reviewManager, first);
    EXPECT_EQ(eng().runningRoutineCount(), 2u);
    StepSeconds(0.5);
    EXPECT_EQ(hub().localReview().managersCreated(), 2);
    EXPECT_EQ(hub().localReview().cardsShown(), 2);
    EXPECT_EQ(eng().runningRoutineCount(), 0u);
}

// ---- cross-promotion icons ----

TEST_F(ServiceBehavioursTest, CrossPromotionIconsShowOnlyFromTheReleaseDateOn) {
    struct Case {
        const char* what;
        int year, month, day;
        bool shown;
    };
    // Dates on either side of the pinned 10 May 2024: an earlier one and the same day show the
    // icons, 11 May keeps them hidden.
    for (const Case& c :
         {Case{"released", 2024, 1, 1, true}, Case{"release day", 2024, 5, 10, true},
          Case{"tomorrow", 2024, 5, 11, false}}) {
        SCOPED_TRACE(c.what);
        // A new engine per case, so no AdManager or icon from the previous case can be found.
        engine::Engine fresh;
        // Set once more after the new engine exists, so the case runs at the pinned time whatever
        // that construction did.
        hub().localClock().SetFixed(*DateTime::Make(2024, 5, 10, 12));
        auto& ads = fresh.CreateGameObject("AdManager").AddComponent<game::AdManager>();
        ads.Year = c.year;
        ads.Month = c.month;
        ads.Day = c.day;
        // Gives the AdManager a frame with its date filled in before the icon script exists and
        // asks for the outcome.
        fresh.Frame(1.0f / 60);
        auto& icons = fresh.CreateGameObject("Icons").AddComponent<game::MarketingIconScript>();
        auto& one = fresh.CreateGameObject("CrossPromoOne");
        auto& two = fresh.CreateGameObject("CrossPromoTwo");
        // The empty slot sits in the middle on purpose: it has to be skipped, and the icon after
        // it still has to be switched.
        icons.marketingICONS = {&one, nullptr, &two};
        fresh.Frame(1.0f / 60);
        EXPECT_EQ(one.activeSelf(), c.shown);
        EXPECT_EQ(two.activeSelf(), c.shown);
    }
}

// No AdManager means no known release date. That is treated as not released, and without logging
// an error.
TEST_F(ServiceBehavioursTest, WithoutAnAdManagerTheIconsStayHidden) {
    auto& icons = eng().CreateGameObject("Icons").AddComponent<game::MarketingIconScript>();
    auto& icon = eng().CreateGameObject("CrossPromoOne");
    icons.marketingICONS = {&icon};
    StepFrames(1);
    EXPECT_FALSE(icon.activeSelf());
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
}

// ---- native dialog ----

TEST_F(ServiceBehavioursTest, NativeDialogHandsItsTextsAndAddressToThePlugin) {
    game::NativeDialog plain("Title", "Message");
    plain.SetUrlString("https://example.com/a");
    // init() hands the request over, so the address has to be set before it.
    plain.init();
    game::NativeDialog custom("T", "M", "Install", "Not now");
    custom.init();
    // Dialogs are listed in the order of their init() calls: plain first, then custom.
    const auto& open = hub().localDialogs().openDialogs();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].request.title, "Title");
    EXPECT_EQ(open[0].request.message, "Message");
    EXPECT_EQ(open[0].request.yesButton, "Yes");
    EXPECT_EQ(open[0].request.noButton, "No");
    EXPECT_EQ(open[0].request.url, "https://example.com/a");
    EXPECT_EQ(open[1].request.yesButton, "Install");
    EXPECT_EQ(open[1].request.noButton, "Not now");
    EXPECT_EQ(open[1].request.url, "");
}

// ---- leaderboard ----

TEST_F(ServiceBehavioursTest, WithoutTheCompanionAppSignInOffersToInstallIt) {
    hub().localLeaderboard().SetCompanionAppInstalled(false);
    const auto& settings = game::ServiceSettings::Current().leaderboard;
    game::LeaderboardService::SignIn();
    StepFrames(2);
    EXPECT_FALSE(hub().localLeaderboard().isActivated());
    ASSERT_EQ(hub().localDialogs().openDialogs().size(), 1u);
    // Refers into the list of open dialogs, so it is used only before AnswerNewest, which may
    // change that list.
    const auto& request = hub().localDialogs().openDialogs()[0].request;
    EXPECT_EQ(request.title, settings.installTitle);
    EXPECT_EQ(request.message, settings.installMessage);
    EXPECT_EQ(request.url, settings.companionAppStoreUrl);

    auto before = UrlsOpened();
    hub().localDialogs().AnswerNewest(engine::DialogButton::Yes);
    ASSERT_EQ(UrlsOpened(), before + 1);
    EXPECT_EQ(engine::Application::OpenedUrls().back(), settings.companionAppStoreUrl);
    EXPECT_TRUE(engine::Log::Contains("Install prompt: Yes pressed"));

    // No frame is stepped here: the second prompt can be answered as soon as SignIn returns.
    game::LeaderboardService::SignIn();
    hub().localDialogs().AnswerNewest(engine::DialogButton::No);
    // Still one more than at the start, from the earlier Yes; the No added nothing.
    EXPECT_EQ(UrlsOpened(), before + 1);
    EXPECT_TRUE(engine::Log::Contains("Install prompt: No pressed"));
}

TEST_F(ServiceBehavioursTest, ASignedInPlayersScoreGoesToTheLocalTable) {
    game::LeaderboardService::SignIn();
    StepFrames(1);
    // Posting depends on this state, so the test stops here if sign-in did not complete.
    ASSERT_TRUE(hub().localLeaderboard().isAuthenticated());
    game::LeaderboardService::PostScore(321);
    StepFrames(1);
    auto table =
        hub().localLeaderboard().Table(game::ServiceSettings::Current().leaderboard.leaderboardId);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].score, 321);
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "leaderboard.json"));
}

TEST_F(ServiceBehavioursTest, AfterAFailedSignInPostingAScoreChangesAndShowsNothing) {
    hub().localLeaderboard().SetSignInSucceeds(false);
    game::LeaderboardService::SignIn();
    StepFrames(2);
    EXPECT_FALSE(hub().localLeaderboard().isAuthenticated());
    EXPECT_TRUE(engine::Log::Contains("Leaderboard: sign-in failed"));
    game::LeaderboardService::PostScore(999);
    StepFrames(2);
    // The file appears once a score is stored, as the test above shows, so its absence means that
    // nothing was written.
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "leaderboard.json"));
    EXPECT_TRUE(hub().localDialogs().openDialogs().empty());
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
}

// ---- store links ----

TEST_F(ServiceBehavioursTest, StoreLinksOpenTheConfiguredAddresses) {
    auto& links = game::ServiceSettings::Current().links;
    // Written into the live settings, to cover a store scheme beside the web addresses.
    links.rateUs = "market://details?id=com.scrapline.game";
    for (const std::string* address :
         {&links.rateUs, &links.moreGames, &links.shootingGame, &links.veloraGame,
          &links.crossPromoOne, &links.crossPromoTwo}) {
        auto before = UrlsOpened();
        game::OpenLink(*address);
        // ASSERT guards the back() below, and the message names the address that failed.
        ASSERT_EQ(UrlsOpened(), before + 1) << *address;
        EXPECT_EQ(engine::Application::OpenedUrls().back(), *address);
    }
}

TEST_F(ServiceBehavioursTest, EmptyOrNonWebAddressesOpenNothing) {
    auto before = UrlsOpened();
    game::OpenLink(game::ServiceSettings::Current().links.privacyPolicy);
    // In turn: a script scheme, a file scheme, a web scheme without a host, a web address with a
    // line break in it, and a bare word without a scheme.
    for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "https://",
                                "https://example.com/\n--version", "xdg-open"}) {
        game::OpenLink(address);
    }
    EXPECT_EQ(UrlsOpened(), before);
}

}  // namespace
