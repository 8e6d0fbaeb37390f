// When the desktop program captures the pointer for mouse look: in play only, never in menus,
// on the pause screen, over overlays or out of focus; and what the game's state says.

#include <gtest/gtest.h>

#include "app/desktop/pointer_capture.h"
#include "engine/core/scene.h"
#include "engine/input/cursor.h"
#include "engine/ui/ui_system.h"
#include "game/flow/game_manager.h"
#include "game/player/look.h"
#include "game/progress/data_centre.h"
#include "game/scenes/build_list.h"
#include "game/scenes/story_scene.h"
#include "support/engine_fixture.h"

namespace {

using app::InMenus;
using app::PointerCaptureFacts;
using app::ShouldCapturePointer;

TEST(PointerCaptureTest, CapturedOnlyWhilePlayingInAFocusedWindow) {
    // Each row starts from this state and changes one fact. It relies on the defaults for the
    // rest: window focused, no click awaited, no overlay open.
    PointerCaptureFacts playing;
    playing.playerLooking = true;
    struct Case {
        const char* what;
        PointerCaptureFacts facts;
        // The two answers are not opposites. With focus lost or a click awaited the pointer is
        // free, yet the player is not in a menu.
        bool capture, menus;
    } cases[] = {
        {"playing", playing, true, false},
        {"a menu scene", PointerCaptureFacts{}, false, true},
        {"pause or result screen up",
         [&] {
             // Works on a copy, so the change in one row does not leak into the next.
             auto f = playing;
             f.menuScreenUp = true;
             return f;
         }(),
         false, true},
        {"focus lost",
         [&] {
             auto f = playing;
             f.windowFocused = false;
             return f;
         }(),
         false, false},
        {"focus back, no click yet",
         [&] {
             auto f = playing;
             f.waitingForClick = true;
             return f;
         }(),
         false, false},
        {"settings or a full-screen ad",
         [&] {
             auto f = playing;
             f.overlayOpen = true;
             return f;
         }(),
         false, true},
        {"the game asks for the lock",
         [] {
             // Starts from blank facts, not from the playing state, to show that a lock request is
             // enough without a looking player.
             PointerCaptureFacts f;
             f.lockRequested = true;
             return f;
         }(),
         true, false},
    };
    // Both functions are checked on the same facts, so a change to one that breaks their agreement
    // shows up by the row's name.
    for (const Case& c : cases) {
        EXPECT_EQ(ShouldCapturePointer(c.facts), c.capture) << c.what;
        EXPECT_EQ(InMenus(c.facts), c.menus) << c.what;
    }
}

class PointerCaptureSceneTest : public testing_support::EngineTest {
  protected:
    // Builds a fresh set of facts from the running game on each call, so it must be called again
    // after stepping frames; a kept copy does not follow the game.
    PointerCaptureFacts Facts() {
        PointerCaptureFacts f;
        app::ReadGameFacts(eng(), f);
        return f;
    }
};

TEST_F(PointerCaptureSceneTest, TheLevelCapturesAndThePauseScreenAndTheBackKeyRelease) {
    // The lock state is static and outlives a test, so it is cleared before the scene loads.
    // Otherwise a lock left over from elsewhere could pass for the level's own request.
    engine::Cursor::lockState = engine::CursorLockMode::None;
    game::DataCentre::EnvID = 1;  // environment 1's level 1: robots to destroy
    // Levels count from 0 here. Both values are static and are set before the load, so that the
    // scene starts with them.
    game::DataCentre::CurrentLevel = 0;
    game::RegisterScenes(eng().scenes());
    // Loads by build index, so this depends on the order in which RegisterScenes adds the scenes.
    eng().scenes().LoadNow(1);
    StepSeconds(4);  // past the level's opening cover
    ASSERT_TRUE(ShouldCapturePointer(Facts())) << "the level is being played";

    // The Back key in play stops the look and frees the pointer; again, and it is back.
    input().PressKey(engine::KeyCode::Escape);
    // The key press is only queued; the game has to run frames before the facts can change.
    StepFrames(2);
    EXPECT_FALSE(ShouldCapturePointer(Facts()));
    input().PressKey(engine::KeyCode::Escape);
    StepFrames(2);
    EXPECT_TRUE(ShouldCapturePointer(Facts()));

    // ASSERT, because without a real click the checks below would be reading a level still in
    // play.
    ASSERT_TRUE(eng().System<engine::UiSystem>().ClickByName("PauseButton"));
    StepFrames(2);
    // One reading serves the three checks, so they all describe the same moment.
    const PointerCaptureFacts paused = Facts();
    EXPECT_FALSE(paused.playerLooking) << "pausing hides the player";
    EXPECT_FALSE(ShouldCapturePointer(paused));
    EXPECT_TRUE(InMenus(paused));
}

TEST_F(PointerCaptureSceneTest, TheStoryCapturesWhileDrivingAndReleasesPausedOverAndGone) {
    engine::Cursor::lockState = engine::CursorLockMode::None;
    game::DataCentre::CurrentLevel = 0;
    game::RegisterScenes(eng().scenes());
    eng().scenes().LoadNow(eng().scenes().IndexOf(game::kStorySceneName));
    StepFrames(2);
    EXPECT_TRUE(ShouldCapturePointer(Facts())) << "driving";

    input().PressKey(engine::KeyCode::Escape);
    StepFrames(1);
    EXPECT_FALSE(ShouldCapturePointer(Facts())) << "paused";
    EXPECT_TRUE(InMenus(Facts()));
    ASSERT_TRUE(eng().System<engine::UiSystem>().ClickByName("ResumeButton"));
    StepFrames(1);
    EXPECT_TRUE(ShouldCapturePointer(Facts())) << "driving again";

    // Ends the story by calling the manager directly, which spares the test from driving the whole
    // route.
    game::GameManager::Instance()->TaskCompleted();
    StepFrames(2);
    EXPECT_FALSE(ShouldCapturePointer(Facts())) << "the story is over";
    EXPECT_TRUE(InMenus(Facts()));

    // Left while driving: the next scene does not inherit the lock.
    eng().scenes().LoadNow(eng().scenes().IndexOf(game::kStorySceneName));
    StepFrames(2);
    // The capture has to be real before leaving, or the release checked below would prove nothing.
    ASSERT_TRUE(ShouldCapturePointer(Facts()));
    // Leaves without pausing first, so nothing but the scene change can release the pointer.
    eng().scenes().LoadNow(eng().scenes().IndexOf("MainMenu"));
    StepFrames(2);
    EXPECT_FALSE(ShouldCapturePointer(Facts()));
}

}  // namespace
