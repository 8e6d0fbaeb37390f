// The HUD's health bar, pausing and resuming, the Back key, and the pause screen's exits.

#include "level_scene.h"

namespace {

using engine::KeyCode;
using engine::Time;
using game::DataCentre;
using game::LoadingScript;
using level_testing::LevelTest;

class HudPauseTest : public LevelTest {
  protected:
    // EnvID is set before the build and one frame is run after it, so each test starts with a
    // level that has already been through its first update.
    void SetUp() override {
        DataCentre::EnvID = 1;
        BuildLevel();
        StepFrames(1);
    }
    // Pauses the HUD first, then asks for the switch. The pause screen is not up yet on return, so
    // tests that need it wait with StepUntil.
    void PressPauseButton() {
        hud->Pause();
        hud->SwitchNextMenu(pause);
    }
};

TEST_F(HudPauseTest, TheHealthBarFillsByHealthOverAHundredClamped) {
    struct Case {
        float hitpoints, fill;
    };
    // Hit points are divided by ten, then by a hundred, and held within 0 to 1: 2500 gives 250 and
    // a raw fill of 2.5, cut to 1; 500 gives 50 and 0.5.
    for (const Case c : {Case{2500, 1.0f}, Case{500, 0.5f}, Case{0, 0.0f}}) {
        body->hitpoints = c.hitpoints;
        StepFrames(2);
        EXPECT_FLOAT_EQ(hud->_PlayerHealth, c.hitpoints / 10) << c.hitpoints;
        EXPECT_FLOAT_EQ(healthBar->fillAmount, c.fill) << c.hitpoints;
    }
}

TEST_F(HudPauseTest, WithoutALevelMasterTheBarKeepsItsLastFill) {
    body->hitpoints = 500;
    StepFrames(2);
    eng().Destroy(master->gameObject());
    // Lets the destruction take effect before the hit points change. With a master, 200 would
    // bring the fill down to 0.2.
    StepFrames(1);
    body->hitpoints = 200;
    StepFrames(2);
    EXPECT_FLOAT_EQ(healthBar->fillAmount, 0.5f);
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
}

TEST_F(HudPauseTest, PausingHidesThePlayerAndResumingShowsItAFrameAfterTheHudReturns) {
    PressPauseButton();
    EXPECT_EQ(LoadingScript::Loading_Index, 2);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    EXPECT_FALSE(player->activeSelf());
    EXPECT_FALSE(hud->gameObject().activeSelf());
    // The time scale is 0 here, so the 3 s cover has to run on unscaled time; the extra 0.1 s is
    // slack.
    ASSERT_TRUE(StepUntil([&] { return pause->gameObject().activeSelf(); }, 3.1));
    EXPECT_FALSE(player->activeSelf());

    pause->Resume();
    EXPECT_EQ(LoadingScript::Loading_Index, 0);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(pause->gameObject().activeSelf());
    ASSERT_TRUE(StepUntil([&] { return hud->gameObject().activeSelf(); }, 3.1));
    EXPECT_FALSE(player->activeSelf());
    StepFrames(1);
    EXPECT_TRUE(player->activeSelf());
    EXPECT_EQ(hud->adddd, 2);
}

TEST_F(HudPauseTest, ThePauseBetweenTheWinAndTheSwitchPostponesTheSwitch) {
    master->TotalRobotsToDestoyed = 10;
    StepSeconds(1);
    PressPauseButton();
    // At time scale 0 these ten seconds must not use up the single game second still left of the
    // win's wait.
    StepSeconds(10);
    EXPECT_FALSE(complete->gameObject().activeSelf());
    pause->Resume();  // one game second of the win's two is left, then the 3 s cover
    // 1 s of wait plus 3 s of cover makes 4 s, so the screen is still hidden at 3.9 s and has to
    // appear by about 4.2 s.
    StepSeconds(3.9);
    EXPECT_FALSE(complete->gameObject().activeSelf());
    EXPECT_TRUE(StepUntil([&] { return complete->gameObject().activeSelf(); }, 0.3));
}

TEST_F(HudPauseTest, TheBackKeyDoesNothingOnTheHudOrThePauseScreen) {
    input().PressKey(KeyCode::Escape);
    StepFrames(1);
    EXPECT_TRUE(hud->gameObject().activeSelf());
    EXPECT_EQ(manager->TopStack.get(), hud);

    PressPauseButton();
    ASSERT_TRUE(StepUntil([&] { return pause->gameObject().activeSelf(); }, 3.1));
    ASSERT_EQ(pause->getPreviousMenu().get(), hud);  // going back would be possible
    input().PressKey(KeyCode::Escape);
    // Longer than the 3 s cover, so a switch started by the key would have finished by now.
    StepSeconds(4);
    EXPECT_TRUE(pause->gameObject().activeSelf());
    EXPECT_FALSE(hud->gameObject().activeSelf());
    EXPECT_EQ(manager->TopStack.get(), pause);
}

TEST_F(HudPauseTest, TheHudCannotBeLeftBackwards) {
    hud->setPreviousMenu(pause);
    // Switching the object off and on clears the link that was just set.
    hud->gameObject().SetActive(false);
    hud->gameObject().SetActive(true);
    EXPECT_FALSE(hud->getPreviousMenu());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(HudPauseTest, RestartReloadsTheEnvironmentsSceneOnly) {
    struct Case {
        int envId, scene;
    };
    // EnvID 0 to 4 leads to the scene of the same index; 5 and -2 lie outside that range and end
    // in scene 0, the one loaded at the top of each round.
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{1, 1}, Case{4, 4}, Case{5, 0}, Case{-2, 0}}) {
        eng().scenes().LoadNow(0);
        // The load took the old level with it, so the fixture's pointers must be renewed before
        // pause is used.
        BuildLevel();
        StepFrames(1);
        DataCentre::EnvID = c.envId;
        pause->Restart();
        EXPECT_EQ(LoadingScript::Loading_Index, 0);
        StepFrames(1);
        EXPECT_EQ(ActiveSceneIndex(), c.scene) << c.envId;
        EXPECT_EQ(engine::Log::ErrorCount(), 0u);
    }
}

TEST_F(HudPauseTest, HomeLoadsTheMainMenuWithALongerCover) {
    // Starts from 2 so that the 0 expected below can only come from Home.
    LoadingScript::Loading_Index = 2;
    pause->Home();
    EXPECT_EQ(LoadingScript::Loading_Index, 0);
    StepFrames(1);
    EXPECT_FLOAT_EQ(manager->SwitchMenuDelay, 4.0f);
    EXPECT_EQ(eng().scenes().GetActiveScene().name, "MainMenu");
}

TEST_F(HudPauseTest, HEalthManagerFindsTheHud) {
    auto& link = eng().CreateGameObject("HealthManager").AddComponent<game::HEalthManager>();
    // No frame has run since AddComponent, so the link does not depend on a first update.
    EXPECT_EQ(link._hudMenuController.get(), hud);
}

}  // namespace
