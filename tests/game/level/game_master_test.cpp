// The level master: start marker, robot quota, the win and loss tests and hiding the player.

#include <gmock/gmock.h>

#include "level_scene.h"

namespace {

using engine::Log;
using game::DataCentre;
using game::GameMaster;
using level_testing::LevelTest;
using ::testing::ElementsAre;

// Every level of a map has robots to destroy: none of the ten is won the moment it starts.
TEST(RobotQuotaTest, EveryMapsTenLevelsGrowByFiveRobots) {
    // The quota is 10 + 5 * level on maps 1 to 4, so 10 at level 0 and 55 at level 9.
    const int quota[10] = {10, 15, 20, 25, 30, 35, 40, 45, 50, 55};
    for (int level = 0; level < 10; ++level) {
        for (int env : {1, 2, 3, 4})
            EXPECT_EQ(GameMaster::RobotQuota(env, level), quota[level]) << env << " " << level;
        for (int env : {0, 5, -1}) EXPECT_EQ(GameMaster::RobotQuota(env, level), 0) << env;
    }
    // A level outside 0 to 9 gives 0, not a continued 5 or 60. That matters because a level with
    // quota 0 counts as won at once.
    for (int env : {1, 2, 3, 4}) {
        EXPECT_EQ(GameMaster::RobotQuota(env, -1), 0);
        EXPECT_EQ(GameMaster::RobotQuota(env, 10), 0);
    }
}

TEST_F(LevelTest, StartPlacesThePlayerAtTheLevelsMarkerAndSetsTheQuota) {
    DataCentre::EnvID = 2;
    DataCentre::CurrentLevel = 3;
    BuildLevel();
    // The start moves the player without turning it. The 90 degrees set before the first frame
    // must come through, and are compared within 0.01 because rotations are floats.
    const auto turned = engine::Quaternion::Euler(0, 90, 0);
    player->transform().SetRotation(turned);
    StepFrames(1);
    EXPECT_EQ(master->TotalRobotsToSpawn, 25);
    EXPECT_TRUE(markers.at(3)->activeSelf());
    EXPECT_FALSE(markers.at(2)->activeSelf());
    EXPECT_EQ(player->transform().position(), markers.at(3)->transform().position());
    EXPECT_LT(engine::Quaternion::Angle(player->transform().rotation(), turned), 0.01f);
    EXPECT_FLOAT_EQ(manager->SwitchMenuDelay, 3.0f);
    EXPECT_EQ(master->abb, 1);
    EXPECT_EQ(master->ad, 1);
    EXPECT_TRUE(Log::Contains("currrrrrrrrrrrrr3"));
    EXPECT_TRUE(hud->calls.empty());
}

TEST_F(LevelTest, AMissingStartMarkerIsALoggedErrorThatSkipsOnlyThePlacement) {
    struct Case {
        int markers, level;
        bool emptySlot;
    };
    // Past the end of the list, below it, and inside it with an empty slot: level 5 of 2 markers,
    // level -1, and level 1 of 4 with slot 1 cleared.
    for (const Case c : {Case{2, 5, false}, Case{2, -1, false}, Case{4, 1, true}}) {
        SCOPED_TRACE(c.level);
        DataCentre::EnvID = 1;
        DataCentre::CurrentLevel = c.level;
        BuildLevel(c.markers);
        if (c.emptySlot) master->PlayerPosition.at(static_cast<std::size_t>(c.level)) = {};
        player->transform().SetPosition({1, 2, 3});
        Log::Clear();
        StepFrames(1);
        EXPECT_GE(Log::ErrorCount(), 1u);
        EXPECT_TRUE(Log::Contains("no start marker"));
        EXPECT_EQ(player->transform().position(), engine::Vector3(1, 2, 3));
        EXPECT_EQ(master->TotalRobotsToSpawn, GameMaster::RobotQuota(1, c.level));
        EXPECT_EQ(master->abb, c.level == -1 ? 2 : 1);  // no quota at level -1: won at once
        eng().scenes().LoadNow(0);
    }
}

TEST_F(LevelTest, PlayerPosManagerTurnsAndPlacesFromItsOwnMarkers) {
    DataCentre::CurrentLevel = 1;
    BuildLevel();
    engine::GameObject* turnedObject = nullptr;
    {
        // The fields are filled inside the scope; when it closes, playerMain is turned without a
        // frame, while the player's position is checked after one. Marker 1 has x = 5 * 1 and an
        // angle of 30 * 2 = 60 degrees, the values expected below.
        engine::Engine::BuildScope scope(eng());
        auto& go = eng().CreateGameObject("PlayerPos");
        auto& pos = go.AddComponent<game::PlayerPosManager>();
        for (int i = 0; i < 2; ++i) {
            auto& marker = eng().CreateGameObject("Pos" + std::to_string(i));
            marker.transform().SetPositionAndRotation(
                {5.0f * static_cast<float>(i), 0, 7},
                engine::Quaternion::Euler(0, 30.0f * static_cast<float>(i + 1), 0));
            pos.PlayerPos.emplace_back(marker);
        }
        turnedObject = &eng().CreateGameObject("PlayerMain");
        pos.Player = *player;
        pos.playerMain = *turnedObject;
    }
    EXPECT_LT(engine::Quaternion::Angle(turnedObject->transform().rotation(),
                                        engine::Quaternion::Euler(0, 60, 0)),
              0.01f);  // at creation
    StepFrames(1);
    // Both place the player; the one whose start runs last decides.
    EXPECT_EQ(player->transform().position(), engine::Vector3(5, 0, 7));

    DataCentre::CurrentLevel = 4;  // beyond its two markers: logged and skipped
    Log::Clear();
    {
        engine::Engine::BuildScope scope(eng());
        auto& pos = eng().CreateGameObject("PlayerPos2").AddComponent<game::PlayerPosManager>();
        pos.Player = *player;
    }
    StepFrames(1);
    EXPECT_TRUE(Log::Contains("PlayerPosManager: no marker for level 4"));
    EXPECT_EQ(player->transform().position(), engine::Vector3(5, 0, 7));
}

TEST_F(LevelTest, TheTenthKillWinsInThatFramesLatePassAndOnlyOnce) {
    DataCentre::EnvID = 1;
    DataCentre::CurrentLevel = 0;
    BuildLevel();
    StepFrames(1);
    // Nine kills are one short of level 0's quota of 10, so three frames pass without a call to
    // the HUD.
    killer->killsNextFrame = 9;
    StepFrames(3);
    EXPECT_TRUE(hud->calls.empty());

    killer->killsNextFrame = 1;
    StepFrames(1);
    EXPECT_THAT(hud->calls, ElementsAre("complete"));
    // The kill and the win share a frame because the win is tested in the late pass, after the
    // kill was counted; a test made before it would report the win a frame later.
    EXPECT_EQ(hud->frames.at(0), killer->lastKillFrame);
    EXPECT_EQ(master->abb, 2);
    EXPECT_EQ(game::LoadingScript::Loading_Index, 1);

    // An eleventh kill keeps the count above the quota, so without a memory of the first win the
    // HUD would be told again.
    killer->killsNextFrame = 1;
    StepFrames(3);
    EXPECT_EQ(hud->calls.size(), 1u);
    EXPECT_EQ(Log::Count("hellllooooooo"), 1u);
}

TEST_F(LevelTest, ALevelWithoutQuotaIsWonInTheFirstLatePass) {
    // Neither 0 nor 7 is a map with a quota, so zero robots destroyed already meets zero required.
    for (int env : {0, 7}) {
        SCOPED_TRACE(env);
        DataCentre::EnvID = env;
        DataCentre::CurrentLevel = 6;
        BuildLevel();
        StepFrames(1);
        EXPECT_THAT(hud->calls, ElementsAre("complete"));
        eng().scenes().LoadNow(0);
    }
}

TEST_F(LevelTest, TheLaterLevelsOfTheOtherMapsWaitForTheirRobots) {
    for (int env : {2, 3, 4}) {
        SCOPED_TRACE(env);
        DataCentre::EnvID = env;
        DataCentre::CurrentLevel = 6;
        BuildLevel();
        StepFrames(2);
        EXPECT_EQ(master->TotalRobotsToSpawn, 40);
        EXPECT_TRUE(hud->calls.empty());
        eng().scenes().LoadNow(0);
    }
}

TEST_F(LevelTest, DisplayedHealthBelowOneLosesOnce) {
    struct Case {
        float hitpoints;
        bool loses;
    };
    // Displayed health is hitpoints / 10 rounded half to even: 5 shows 0, 15 shows 2.
    for (const Case c :
         {Case{0, true}, Case{5, true}, Case{-300, true}, Case{10, false}, Case{15, false}}) {
        // 10 shows 1 and stays alive; -300 shows -30, so the loss test has to be "below 1" and not
        // "equal to 0".
        SCOPED_TRACE(c.hitpoints);
        DataCentre::EnvID = 1;
        BuildLevel();
        StepFrames(1);
        body->hitpoints = c.hitpoints;
        StepFrames(3);
        EXPECT_EQ(hud->calls,
                  c.loses ? std::vector<std::string>{"failed"} : std::vector<std::string>{});
        EXPECT_EQ(Log::Count("playyyyyyyyyyyyyyyyyyyyyyyyy"), c.loses ? 1u : 0u);
        if (c.loses) {
            EXPECT_EQ(master->ad, 2);
            EXPECT_EQ(game::LoadingScript::Loading_Index, 3);
        }
        eng().scenes().LoadNow(0);
        Log::Clear();
    }
}

TEST_F(LevelTest, WinAndLossInOneFrameTellTheHudInThatOrderAndHideThePlayerTwoSecondsLater) {
    DataCentre::EnvID = 1;
    BuildLevel();
    StepFrames(1);
    // One frame brings both results: ten kills meet the quota and 0 hitpoints show health 0.
    // Neither result blocks the other, and the HUD hears of the win first.
    killer->killsNextFrame = 10;
    body->hitpoints = 0;
    StepFrames(1);
    EXPECT_THAT(hud->calls, ElementsAre("complete", "failed"));
    EXPECT_EQ(hud->frames.at(0), hud->frames.at(1));
    // 1.9 s and then 0.15 s more bracket the two seconds: 2.05 s in all.
    StepSeconds(1.9);
    EXPECT_TRUE(player->activeSelf());
    StepSeconds(0.15);
    EXPECT_FALSE(player->activeSelf());
    EXPECT_EQ(Log::ErrorCount(), 0u);
}

TEST_F(LevelTest, AtTimeScaleZeroThePlayerIsStillHiddenAfterTwoRealSeconds) {
    DataCentre::EnvID = 1;
    BuildLevel();
    StepFrames(1);
    // StepSeconds still advances real time, so the hiding has to be timed by it; on game time the
    // player would stay visible while the scale is 0.
    engine::Time::SetTimeScale(0);
    killer->killsNextFrame = 10;
    StepFrames(1);
    ASSERT_THAT(hud->calls, ElementsAre("complete"));
    StepSeconds(1.9);
    EXPECT_TRUE(player->activeSelf());
    StepSeconds(0.15);
    EXPECT_FALSE(player->activeSelf());
    EXPECT_FALSE(complete->gameObject().activeSelf());  // the HUD's switch waits on game time
}

TEST_F(LevelTest, TheBestScoreIsStoredOnlyWhenTheLevelScoreIsHigher) {
    struct Case {
        int best, levelScore, expectedBest;
    };
    for (const Case c :
         {Case{0, 0, 0}, Case{500, 300, 500}, Case{500, 500, 500}, Case{100, 700, 700}}) {
        SCOPED_TRACE(c.levelScore);
        ForgetProgress();
        DataCentre::EnvID = 1;
        // Set in memory and not saved, so a -1 read from the file at the end shows that the master
        // saved nothing. An equal score, 500 against 500, is not stored either.
        DataCentre::Score = c.best;
        BuildLevel();
        master->score = c.levelScore;
        master->TotalRobotsToDestoyed = 10;
        StepFrames(1);
        ASSERT_THAT(hud->calls, ElementsAre("complete"));
        EXPECT_EQ(DataCentre::Score, c.expectedBest);
        const bool saved = c.levelScore > c.best;
        EXPECT_EQ(game::PreferenceFile::GetInt("Score", -1), saved ? c.levelScore : -1);
        eng().scenes().LoadNow(0);
    }
}

TEST_F(LevelTest, WinAndLossLeadToTheirScreensAfterTheHudsDelayAndTheSwitchCover) {
    DataCentre::EnvID = 1;
    BuildLevel();
    StepFrames(1);
    master->TotalRobotsToDestoyed = 10;
    StepFrames(1);
    // 4.9 s is just under 2 + 3 = 5, and the next 0.3 s reach past it. The HUD is already off by
    // then, while the screen is not yet on.
    StepSeconds(4.9);  // 2 s of game time, then the 3 s cover
    EXPECT_FALSE(complete->gameObject().activeSelf());
    EXPECT_FALSE(hud->gameObject().activeSelf());
    EXPECT_TRUE(StepUntil([&] { return complete->gameObject().activeSelf(); }, 0.3));

    eng().scenes().LoadNow(0);
    markers.clear();
    BuildLevel();
    StepFrames(1);
    body->hitpoints = 0;
    StepFrames(1);
    // The loss screen comes between 3.2 s and about 3.5 s, sooner than the win's 5 s, and game
    // time stands still once it is up.
    StepSeconds(3.2);
    EXPECT_FALSE(failed->gameObject().activeSelf());
    EXPECT_TRUE(StepUntil([&] { return failed->gameObject().activeSelf(); }, 0.3));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0);
}

}  // namespace

namespace {

using level_testing::LevelTest;

TEST_F(LevelTest, AMissingPlayerIsALoggedErrorNotALoss) {
    game::DataCentre::EnvID = 1;
    BuildLevel();
    // Without a player the master leaves healthPlayer at 100, far from a loss, and logs the
    // missing controller once rather than in each of the three frames.
    master->player = {};
    engine::Log::Clear();
    StepFrames(3);
    EXPECT_TRUE(hud->calls.empty());
    EXPECT_FLOAT_EQ(master->healthPlayer, 100);
    EXPECT_EQ(engine::Log::Count("GameMaster: the player has no playercontroller"), 1u);

    eng().scenes().LoadNow(0);
    BuildLevel();
    // Here the player object is still present and only its controller is gone; that must not count
    // as health 0 either.
    eng().Destroy(*body);  // a player without its controller
    StepFrames(3);
    EXPECT_TRUE(hud->calls.empty());
}

}  // namespace
