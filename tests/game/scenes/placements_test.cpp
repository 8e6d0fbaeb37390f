// The scene utilities where the player meets them: the menu's music, soldier, sign-in and
// services, the tutorial on the proving ground's HUD, the story scene's second story, and a won
// level posting its score once the menu has signed the player in.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/animation/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/services/service_hub.h"
#include "engine/ui/text.h"
#include "game/level/game_master.h"
#include "game/level/smooth_follow.h"
#include "game/level/tutorial.h"
#include "game/progress/data_centre.h"
#include "game/scenes/ambience.h"
#include "game/scenes/build_list.h"
#include "game/scenes/scene_kit.h"
#include "game/scenes/story_scene.h"
#include "game/services/service_settings.h"
#include "game/util/animation_triggers.h"
#include "game/util/door.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;
using game::DataCentre;

// A stand-in main menu carrying what the menus get from the placement helpers.
void BuildMenuLike(engine::Engine& e) {
    game::BuildPersistentManagers(e);
    game::AddMetricsManager(e);
    game::AddBackgroundMusic(e);
    game::AddMenuSoldier(e);
    // The canvas comes first because the panel is built on it, and the buttons, sign-in and icons
    // then go onto that panel.
    auto& canvas = game::BuildCanvas(e, "MenuCanvas");
    auto& menu = game::BuildPanel(e, canvas, "MainMenu");
    game::AddLeaderboardSignIn(menu);
    // Both promo buttons exist before AddMarketingIcons is handed the menu. The first test later
    // expects CrossPromoOne to be active.
    game::BuildButton(e, menu, "CrossPromoOne", "One", {0, 0}, {150, 50}, [] {});
    game::BuildButton(e, menu, "CrossPromoTwo", "Two", {0, 0}, {450, 50}, [] {});
    game::AddMarketingIcons(menu);
    game::AddStoryButton(e, menu, {0.5f, 0.5f}, {0, 0});
}

// Each test starts from the initial saved values and reset service settings, with the game's
// scenes registered next to MenuLike. DataCentre's fields are static, so the destructor resets
// them again to keep one test's level or score out of the next.
class PlacementsTest : public testing_support::EngineTest {
  protected:
    PlacementsTest() {
        DataCentre::ResetToInitialValues();
        game::ServiceSettings::Reset();
        game::RegisterScenes(eng().scenes());
        eng().scenes().AddScene("MenuLike", BuildMenuLike);
        // The sign-in waits below step 0.3 s, which leaves a margin over this 0.1 s. Raising it
        // past 0.3 would make those tests look too early.
        engine::Services().localLeaderboard().SetSeconds(0.1);
    }
    ~PlacementsTest() override { DataCentre::ResetToInitialValues(); }
    // Loads a registered scene by name and steps two frames, so that its objects have been running
    // before a test inspects them.
    void Load(const std::string& name) {
        eng().scenes().LoadNow(eng().scenes().IndexOf(name));
        StepFrames(2);
    }
    // Finds an active object or throws with its name, so a missing object fails the test with a
    // readable reason instead of an empty handle being dereferenced. Find passes over inactive
    // objects, so hidden ones throw too.
    GameObject& Object(const std::string& name) {
        auto found = eng().Find(name);
        if (!found) throw std::runtime_error("no object " + name);
        return *found;
    }
};

TEST_F(PlacementsTest, TheMenuPlaysMusicAtTheSavedVolumeWithTheSoldierAndSignsIn) {
    // The volume is saved before the scene loads, because the music source is expected to carry
    // 0.25 once the menu is up.
    DataCentre::MUSIC = 0.25f;
    DataCentre::Save();
    Load("MenuLike");
    auto music = Object("BackgroundMusic").GetComponent<engine::AudioSource>();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop);
    EXPECT_FLOAT_EQ(music->volume, 0.25f);
    auto soldier = Object("MenuSoldier").GetComponent<engine::Animation>();
    EXPECT_TRUE(soldier->IsPlaying(game::SoldierMainMenu::kIdleClip));
    EXPECT_TRUE(Object("CrossPromoOne").activeSelf());  // the release date has passed
    StepSeconds(0.3);
    EXPECT_TRUE(engine::Services().leaderboard().isAuthenticated());
    std::ifstream events(dataDir() / "analytics.jsonl");
    std::string line;
    // One line is read, so GameStart has to be the first event in the file and not merely
    // somewhere in it.
    ASSERT_TRUE(std::getline(events, line));
    EXPECT_NE(line.find("\"GameStart\""), std::string::npos);
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);

    // The menu's story button opens the story scene.
    game::OpenStoryLevel();
    StepFrames(1);
    EXPECT_EQ(eng().scenes().GetActiveScene().name, game::kStorySceneName);
}

TEST_F(PlacementsTest, AWonLevelPostsItsScoreOnceTheMenuHasSignedThePlayerIn) {
    DataCentre::EnvID = 1;
    DataCentre::Score = 1234;
    DataCentre::Save();
    Load("MenuLike");
    // The sign-in has to be done before the level replaces the menu, because the score is posted
    // later from the level.
    StepSeconds(0.3);
    Load("ProvingGround");
    auto master = engine::FindObjectOfType<game::GameMaster>();
    ASSERT_TRUE(master);
    // Raising the destroyed count to the spawn total wins the level without a single robot being
    // shot.
    master->TotalRobotsToDestoyed = master->TotalRobotsToSpawn;  // the quota is met
    StepSeconds(6);  // the HUD's 2 s, the loading cover, the post
    auto table = engine::Services().localLeaderboard().Table(
        game::ServiceSettings::Current().leaderboard.leaderboardId);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.at(0).score, 1234);
}

TEST_F(PlacementsTest, TheProvingGroundHudPointsAtAimFirstWithTextsThatFit) {
    Load("ProvingGround");
    // Of these seven pointers just AimPointer may be found, so the expected value is worked out
    // from the name: true for it, false for the other six.
    for (const char* name : {"AimPointer", "ZoomPointer", "FirePointerLeft", "FirePointerRight",
                             "SwitchWeaponPointer", "JoystickPointer", "JumpPointer"}) {
        auto pointer = eng().Find(name);
        EXPECT_EQ(static_cast<bool>(pointer), std::string(name) == "AimPointer") << name;
    }
    auto hud = engine::FindObjectOfType<game::TutorialScript>();
    ASSERT_TRUE(hud);
    for (int step = 0; step <= game::TutorialScript::kLastStep; ++step) {
        auto pointer = hud->PointerOfStep(step);
        // The true asks for inactive children as well, since the pointers of the later steps are
        // still hidden while their texts are measured.
        auto text = pointer->GetComponentInChildren<engine::Text>(true);
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->Fits()) << text->text;
    }
    EXPECT_TRUE(eng().Find("Lamp0"));
    EXPECT_TRUE(eng().Find("Door0"));
    EXPECT_TRUE(eng().Find("Crate0"));
}

TEST_F(PlacementsTest, TheSecondStoryHidesTheStowedJeepAndEndsWhenTheTruckArrives) {
    DataCentre::CurrentLevel = 1;
    Load(game::kStorySceneName);
    EXPECT_FALSE(eng().Find("Story1"));
    EXPECT_FALSE(eng().Find("StowedJeep"));
    StepSeconds(0.2);
    auto follow = engine::FindObjectOfType<game::SmoothFollow>();
    ASSERT_TRUE(follow);
    ASSERT_TRUE(follow->target);
    // The target is checked through the follow script's own handle, because Find passed over this
    // jeep right after the load.
    EXPECT_EQ(follow->target->name(), "StowedJeep");
    input().SetAxis("Vertical", 1);
    StepSeconds(8);
    EXPECT_TRUE(engine::Log::Contains("Story complete"));
    EXPECT_TRUE(DataCentre::CutSceneShown);
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
}

TEST_F(PlacementsTest, ThePlayerWalkingUpToACorridorDoorOpensItWithAction) {
    Load("corridors");
    auto door = Object("Door0").GetComponent<game::door1>();
    ASSERT_TRUE(door);
    GameObject& panel = Object("Door0Panel");
    input().TapButton("Action");  // far from the door: nothing
    StepFrames(2);
    EXPECT_FALSE(door->isOpening());

    auto player = eng().FindWithTag("Player");
    ASSERT_TRUE(player);
    // Puts the player 1.5 short of the door along z and 1.25 below the door's own position, then
    // lets a few frames pass before the second tap.
    player->transform().SetPosition(Object("Door0").transform().position() +
                                    engine::Vector3(0, -1.25f, -1.5f));
    StepFrames(5);
    input().TapButton("Action");
    StepFrames(1);
    EXPECT_TRUE(door->isOpening());
    StepSeconds(2);
    // After 2 s the slide must have ended with the panel at local x 3, to within 0.001.
    EXPECT_NEAR(panel.transform().localPosition().x, 3.0f, 1e-3f);
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
}

}  // namespace
