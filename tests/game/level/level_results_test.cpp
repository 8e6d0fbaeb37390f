// The result screens: rewards, unlocks, texts, score bonus, review, leaderboard, free cash,
// stopped time and their exits.

#include <limits>
#include <set>

#include "engine/services/service_hub.h"
#include "game/services/leaderboard_service.h"
#include "game/services/service_settings.h"
#include "level_scene.h"

namespace {

using engine::Log;
using engine::Time;
using game::DataCentre;
using game::LoadingScript;
using level_testing::LevelTest;

class LevelResultsTest : public LevelTest {
  protected:
    // With both local services set to zero seconds, a few stepped frames are enough for their
    // answers. No frame is run here, unlike in the pause tests.
    void SetUp() override {
        game::ServiceSettings::Reset();
        engine::Services().localReview().SetSeconds(0);
        engine::Services().localLeaderboard().SetSeconds(0);
        DataCentre::EnvID = 1;
        BuildLevel();
    }
    // The screens do their work on activation, so Show after Hide counts as a new showing and pays
    // again where the screen pays.
    static void Show(engine::Component& screen) { screen.gameObject().SetActive(true); }
    static void Hide(engine::Component& screen) { screen.gameObject().SetActive(false); }
    // Number of rows in the configured leaderboard's table; 0 means that no score was posted.
    std::size_t Posted() {
        return engine::Services()
            .localLeaderboard()
            .Table(game::ServiceSettings::Current().leaderboard.leaderboardId)
            .size();
    }
};

TEST_F(LevelResultsTest, CompletingTheFirstLevelPaysUnlocksShowsAndSaves) {
    DataCentre::CurrentLevel = 0;
    DataCentre::Score = 40;
    Show(*complete);
    // Progress starts at 500 coins and 10 diamonds, so level index 0 adds 100 and 2.
    EXPECT_EQ(DataCentre::Coins, 600);
    EXPECT_EQ(DataCentre::Diamonds, 12);
    // Level indexes start at 0: finishing level 0 opens entry 1, while the second environment
    // stays locked.
    EXPECT_TRUE(DataCentre::UnlockLevels1.at(1));
    EXPECT_FALSE(DataCentre::UnlockEnvironment.at(1));
    EXPECT_EQ(complete->Dollars->text, "Gifted Level's Cash: 100");
    EXPECT_EQ(complete->Diamonds->text, "Gifted Level's Diamonds: 2");
    EXPECT_EQ(complete->Score->text, "Your Score is: 40");
    EXPECT_EQ(LoadingScript::Loading_Index, 2);
    EXPECT_EQ(game::PreferenceFile::GetInt("Coins", -1), 600);
    EXPECT_EQ(game::PreferenceFile::GetInt("Score", -1),
              DataCentre::Score);  // saved with the bonus
    // Time keeps running on this screen, whereas the failed and the simple complete screens stop
    // it.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(LevelResultsTest, CompletingTheLastLevelUnlocksTheSecondEnvironment) {
    // Index 9 is the tenth and last level. There is no next level to open, so the level list stays
    // as it was and entry 1 of the environments opens instead.
    DataCentre::CurrentLevel = 9;
    const auto levelsBefore = DataCentre::UnlockLevels1;
    Show(*complete);
    EXPECT_EQ(DataCentre::Coins, 500 + 4500);
    EXPECT_EQ(DataCentre::Diamonds, 10 + 35);
    EXPECT_TRUE(DataCentre::UnlockEnvironment.at(1));
    EXPECT_EQ(DataCentre::UnlockLevels1, levelsBefore);
    EXPECT_EQ(complete->Dollars->text, "Gifted Level's Cash: 4500");
}

TEST_F(LevelResultsTest, OutsideTheFirstEnvironmentNothingIsPaidAndTheButtonsDoNothing) {
    struct Case {
        int envId, level;
    };
    // Two cases lie in other environments; {1, 10} is in the first one but just past its last
    // level index, 9.
    for (const Case c : {Case{3, 0}, Case{1, 10}, Case{2, 4}}) {
        SCOPED_TRACE(c.envId);
        // Runs before the case's own values are set, so that each round starts from the initial
        // 500 coins and 10 diamonds.
        ForgetProgress();
        DataCentre::EnvID = c.envId;
        DataCentre::CurrentLevel = c.level;
        Show(*complete);
        EXPECT_EQ(DataCentre::Coins, 500);
        EXPECT_EQ(DataCentre::Diamonds, 10);
        EXPECT_EQ(DataCentre::UnlockLevels1, game::DataCentreRecord{}.UnlockLevels1);
        // The placeholder that TextUnder wrote while building, which shows that the screen never
        // touched the text.
        EXPECT_EQ(complete->Dollars->text, "scene DollarsText");
        EXPECT_EQ(complete->Score->text, "scene ScoreText");
        EXPECT_EQ(Posted(), 0u);
        Hide(*complete);
        // Environment 1 is left out because both buttons do load a scene there, even though this
        // case's level index pays nothing.
        if (c.envId != 1) {
            complete->Next();
            complete->Restart();
            EXPECT_FALSE(eng().scenes().hasPendingLoad());
        }
    }
}

TEST_F(LevelResultsTest, TheScoreBonusIsThreeToSixTimesTheLevelNumberInHundreds) {
    DataCentre::CurrentLevel = 2;
    std::set<int> scores;
    // The bonus is random. Were its four values equally likely, 40 rounds would miss one of them
    // about once in 25,000 runs.
    for (int i = 0; i < 40; ++i) {
        // Reset in each round, because the bonus is added to Score itself and would pile up.
        DataCentre::Score = 40;
        Show(*complete);
        EXPECT_EQ(complete->Score->text, "Your Score is: 40");
        scores.insert(DataCentre::Score);
        Hide(*complete);
    }
    // Index 2 is level number 3, so the bonus is 300 times 3, 4, 5 or 6: 900, 1200, 1500 or 1800,
    // each on top of the 40. The text above still shows the 40.
    EXPECT_EQ(scores, (std::set<int>{940, 1240, 1540, 1840}));
}

TEST_F(LevelResultsTest, EveryThirdCompletionAsksForAReview) {
    struct Case {
        int rateBefore;
        bool asks;
    };
    int expectedRequests = 0;
    // The count is raised first and then tested for a multiple of three: 2, 5 and 8 become 3, 6
    // and 9 and ask, while 3 and 0 become 4 and 1 and do not.
    for (const Case c :
         {Case{2, true}, Case{5, true}, Case{3, false}, Case{0, false}, Case{8, true}}) {
        DataCentre::RateID = c.rateBefore;
        Show(*complete);
        // The frames run while the screen is still shown, which gives the request time to reach
        // the local service before Hide.
        StepFrames(3);
        Hide(*complete);
        expectedRequests += c.asks ? 1 : 0;
        EXPECT_EQ(DataCentre::RateID, c.rateBefore + 1);
        EXPECT_EQ(engine::Services().localReview().requests(), expectedRequests) << c.rateBefore;
    }
}

TEST_F(LevelResultsTest, TheScoreBeforeTheBonusGoesToTheLeaderboard) {
    game::LeaderboardService::SignIn();
    // Gives the sign-in time to finish before the screen posts its score.
    StepFrames(2);
    DataCentre::Score = 321;
    Show(*complete);
    StepFrames(2);
    const auto table = engine::Services().localLeaderboard().Table(
        game::ServiceSettings::Current().leaderboard.leaderboardId);
    ASSERT_EQ(table.size(), 1u);
    // The posted value is the 321 from before Show, not the Score that the bonus has raised since.
    EXPECT_EQ(table.at(0).score, 321);
}

TEST_F(LevelResultsTest, TheRewardedVideoPaysOncePerCompleteScreen) {
    Show(*complete);
    // Read after Show, because showing the screen already pays the level's own reward.
    const int coins = DataCentre::Coins;
    complete->onRewardedVideoCompleted();
    complete->onRewardedVideoCompleted();
    EXPECT_EQ(DataCentre::Coins, coins + 100);
    EXPECT_EQ(game::PreferenceFile::GetInt("Coins", -1), coins + 100);
    Hide(*complete);
    Show(*complete);
    const int afterSecondShow = DataCentre::Coins;
    complete->onRewardedVideoCompleted();
    // Hiding and showing again does not renew the claim: it is spent for as long as this screen
    // object lives. The failed screen differs and pays again at each showing.
    EXPECT_EQ(DataCentre::Coins, afterSecondShow);
    // All three calls are logged, including the two that paid nothing.
    EXPECT_EQ(Log::Count("Sample: Event received : Rewarded Video Complete"), 3u);
}

TEST_F(LevelResultsTest, TheFailedScreenPaysOncePerShowingAndStopsTimeWhileShown) {
    Show(*failed);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(LoadingScript::Loading_Index, 2);
    failed->onRewardedVideoCompleted();
    failed->onRewardedVideoCompleted();
    // Two calls within one showing pay once: 500 + 100. The second showing below brings the total
    // to 700.
    EXPECT_EQ(DataCentre::Coins, 600);
    Hide(*failed);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    Show(*failed);
    failed->onRewardedVideoCompleted();
    EXPECT_EQ(DataCentre::Coins, 700);
    EXPECT_EQ(game::PreferenceFile::GetInt("Coins", -1), 700);
}

TEST_F(LevelResultsTest, TheFailedScreensExits) {
    DataCentre::EnvID = 3;
    Show(*failed);
    failed->Restart();
    EXPECT_EQ(LoadingScript::Loading_Index, 0);
    // Restart only requests the load; it takes place in the next frame.
    StepFrames(1);
    EXPECT_EQ(ActiveSceneIndex(), 3);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);  // the screen went with its scene

    // The screens were destroyed with their scene, so failed is invalid until the level is built
    // again.
    BuildLevel();
    StepFrames(1);
    // Environment 0 has nothing to restart from this screen, so no load may be pending afterwards.
    DataCentre::EnvID = 0;
    Show(*failed);
    failed->Restart();
    EXPECT_FALSE(eng().scenes().hasPendingLoad());
    failed->Home();
    StepFrames(1);
    EXPECT_EQ(eng().scenes().GetActiveScene().name, "MainMenu");
    EXPECT_FLOAT_EQ(manager->SwitchMenuDelay, 4.0f);

    BuildLevel();
    // The list of opened addresses is static, so the test checks its growth rather than its
    // absolute size.
    const auto before = engine::Application::OpenedUrls().size();
    failed->More();
    ASSERT_EQ(engine::Application::OpenedUrls().size(), before + 1);
    EXPECT_EQ(engine::Application::OpenedUrls().back(),
              game::ServiceSettings::Current().links.moreGames);
    // An address set on the screen itself takes precedence over the one in the service settings.
    failed->moreGamesUrl = "https://example.org/games";
    failed->More();
    EXPECT_EQ(engine::Application::OpenedUrls().back(), "https://example.org/games");
}

TEST_F(LevelResultsTest, NextAndRestartOfTheCompleteScreenInTheFirstEnvironment) {
    DataCentre::CurrentLevel = 3;
    // Moves CurrentLevel on from 3 to 4 and requests environment 1's scene again; the level to
    // play is told by CurrentLevel, not by the scene index.
    complete->Next();
    EXPECT_EQ(DataCentre::CurrentLevel, 4);
    EXPECT_FLOAT_EQ(manager->SwitchMenuDelay, 4.0f);
    StepFrames(1);
    EXPECT_EQ(ActiveSceneIndex(), 1);

    BuildLevel();
    DataCentre::CurrentLevel = 9;
    DataCentre::UnlockLevels1.at(9) = true;
    complete->Next();  // asks for the first scene, then environment 1: the last request wins
    EXPECT_EQ(DataCentre::CurrentLevel, 9);
    StepFrames(1);
    EXPECT_EQ(ActiveSceneIndex(), 1);

    // Leaves scene 1 first, so that finding it active at the end proves that Restart loaded it.
    eng().scenes().LoadNow(0);
    BuildLevel();
    complete->Restart();
    StepFrames(1);
    EXPECT_EQ(ActiveSceneIndex(), 1);
}

TEST_F(LevelResultsTest, TheSimpleCompleteScreenGiftsCashStopsTimeAndOffersTheNextLevel) {
    DataCentre::CurrentLevel = 1;
    std::set<int> gifts;
    for (int i = 0; i < 40; ++i) {
        const int before = DataCentre::Coins;
        Show(*simpleComplete);
        // The gift is random, so it is measured as the change in coins and then compared with the
        // text.
        const int gift = DataCentre::Coins - before;
        gifts.insert(gift);
        EXPECT_EQ(simpleComplete->totalCash->text, "Gifted Level Cash: " + std::to_string(gift));
        EXPECT_FLOAT_EQ(Time::timeScale(), 0);
        EXPECT_TRUE(nextButton->activeSelf());
        Hide(*simpleComplete);
        EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    }
    EXPECT_EQ(gifts, (std::set<int>{4000, 5000, 6000, 7000}));
    EXPECT_EQ(game::PreferenceFile::GetInt("Coins", -1), DataCentre::Coins);

    DataCentre::CurrentLevel = 9;
    Show(*simpleComplete);
    // Index 9 has no level after it, so there is nothing to offer.
    EXPECT_FALSE(nextButton->activeSelf());

    DataCentre::CurrentLevel = 4;
    // The screen is still open and time is stopped, yet the requested load goes through in the
    // next frame.
    simpleComplete->Next();
    EXPECT_EQ(DataCentre::CurrentLevel, 5);
    StepFrames(1);
    EXPECT_EQ(ActiveSceneIndex(), 1);
}

}  // namespace

namespace {

// Each balance sits so close to the top that its reward would overflow an int, which is undefined
// behaviour in C++: 4500 coins on a gap of 10, 35 diamonds on a gap of 0, at least 3000 points on
// a gap of 1, and one more on RateID.
TEST_F(LevelResultsTest, BalancesNearTheTopOfTheRangeStopThereInsteadOfTurningNegative) {
    const int top = std::numeric_limits<int>::max();
    DataCentre::CurrentLevel = 9;
    DataCentre::Coins = top - 10;
    DataCentre::Diamonds = top;
    DataCentre::Score = top - 1;
    DataCentre::RateID = top;
    Show(*complete);
    EXPECT_EQ(DataCentre::Coins, top);
    EXPECT_EQ(DataCentre::Diamonds, top);
    EXPECT_EQ(DataCentre::Score, top);
    EXPECT_EQ(DataCentre::RateID, top);
    EXPECT_EQ(game::PreferenceFile::GetInt("Coins", -1), top);
}

}  // namespace
