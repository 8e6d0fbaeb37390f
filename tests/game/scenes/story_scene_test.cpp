// The story scene as a player meets it: its screens built from story_screens.json, the pause
// (Escape, the pad's Start and Back, the on-screen button) and the two ways home.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/core/log.h"
#include "engine/input/device_sources.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/flow/game_manager.h"
#include "game/progress/data_centre.h"
#include "game/scenes/build_list.h"
#include "game/scenes/story_scene.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::KeyCode;
using game::DataCentre;

// Runs the registered story scene from reset saved values and resets them again afterwards, as the
// chosen level is static and would carry over into the next test.
class StorySceneTest : public testing_support::EngineTest {
  protected:
    StorySceneTest() {
        DataCentre::ResetToInitialValues();
        game::RegisterScenes(eng().scenes());
    }
    ~StorySceneTest() override { DataCentre::ResetToInitialValues(); }

    // Level 0 opens the first story and level 1 the second. It can be called repeatedly in one
    // test, each call replacing the scene before it.
    void LoadStory(int level) {
        DataCentre::CurrentLevel = level;
        DataCentre::Save();  // the scene reads the record as it starts
        eng().scenes().LoadNow(eng().scenes().IndexOf(game::kStorySceneName));
        StepFrames(2);
    }
    bool Click(const std::string& name) {
        // Reports whether the click reached a control of that name, so tests can assert on it.
        return eng().System<engine::UiSystem>().ClickByName(name);
    }
    // Active or not.
    GameObject* Named(const std::string& name) {
        for (GameObject* object : eng().allObjects()) {
            if (object->name() == name) return object;
        }
        return nullptr;
    }
    // Find passes over inactive objects, so this is false for a hidden object as well as for a
    // missing one.
    bool Shown(const std::string& name) { return static_cast<bool>(eng().Find(name)); }
    float timeScale() { return eng().time().timeScale; }
    // Needs a loaded scene that contains a Jeep, because the result of Named is used without a
    // null check.
    float JeepZ() { return Named("Jeep")->transform().position().z; }
};

TEST_F(StorySceneTest, BothStoriesBuildTheirScreensFromTheLayoutWithNoErrorAndTextsThatFit) {
    struct Case {
        int level;
        std::vector<const char*> shown;
        const char* underStory;  // the story root the hint must sit under, or nullptr
    } cases[] = {
        {0, {"TaskHUD", "TaskText", "TaskHint", "PauseButton"}, nullptr},
        {1, {"TruckTaskCanvas", "TruckTaskText", "PauseButton"}, "Story2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        LoadStory(c.level);
        EXPECT_EQ(engine::Log::ErrorCount(), 0u);
        EXPECT_FALSE(engine::Log::Contains("calls no operation"));
        for (const char* name : c.shown) EXPECT_TRUE(Shown(name)) << name;
        for (const char* name : {"PauseMenu", "ResumeButton", "PauseHomeButton", "StoryComplete",
                                 "StoryCompleteTitle", "HomeButton"}) {
            // The object must exist before its absence from view means anything; without this
            // check a misspelt name would pass the next expectation.
            ASSERT_NE(Named(name), nullptr) << name;
            EXPECT_FALSE(Shown(name)) << name << " waits to be needed";
        }
        if (c.underStory != nullptr) {
            // Sitting under the story's root ties the hint to that story, so it is shown and
            // hidden along with it.
            EXPECT_TRUE(
                Named("TruckTaskText")->transform().IsChildOf(Named(c.underStory)->transform()));
        }
        // Goes through all objects, not just the visible ones, so the texts of the pause and
        // completion screens are measured too.
        for (GameObject* object : eng().allObjects()) {
            auto text = object->GetComponent<engine::Text>();
            if (text && !text->text.empty()) {
                EXPECT_TRUE(text->Fits()) << object->name();
            }
        }
    }
    // The second story is loaded by now, yet the first story's text is still found, hidden,
    // through Named.
    EXPECT_EQ(Named("TaskText")->GetComponent<engine::Text>()->text,
              "Drive the jeep to the green marker");
}

TEST_F(StorySceneTest, TheJeepCompletesItsTaskOnTheWayAndStopsAtTheFarFence) {
    LoadStory(0);
    // The axis keeps its value until it is set again, so the jeep goes on driving after the task
    // is completed.
    input().SetAxis("Vertical", 1);
    StepSeconds(13);  // the fence is 88 m ahead of the jeep's nose
    EXPECT_TRUE(Shown("StoryComplete"));
    // Fence0's near face is at z = 59.5; the jeep is 3.6 m long.
    EXPECT_NEAR(JeepZ(), 59.5f - 1.8f, 0.1f);
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
}

TEST_F(StorySceneTest, OnATouchScreenTheStickDrivesTheJeep) {
    LoadStory(0);
    ASSERT_TRUE(Shown("TouchStick"));
    auto& ui = eng().System<engine::UiSystem>();
    // The press has to land on the stick, so its centre is taken from the laid-out rectangle
    // instead of a fixed screen position.
    const engine::Vector2 base =
        Named("TouchStickBase")->GetComponent<engine::RectTransform>()->GetWorldRect().center();
    ui.PointerDown(0, base);
    // The same pointer id 0 is used for press, drag and release, which makes them one finger's
    // gesture.
    ui.PointerMove(0, base + engine::Vector2(0, 200));
    const float start = JeepZ();
    StepSeconds(1);
    EXPECT_GT(JeepZ(), start + 5) << "full stick ahead drives on";
    ui.PointerUp(0, base);
}

TEST_F(StorySceneTest, EachPauseStopsTheDriveUntilResumeOrTheBackKeyAgain) {
    engine::GamepadSource pad(eng());
    // The returned function keeps a reference to pad and a copy of the button, so pad must outlive
    // the cases.
    const auto padButton = [&pad](engine::GamepadButton button) {
        return [&pad, button](bool down) { pad.SetButton(button, down); };
    };
    struct Case {
        const char* what;
        // Called with true, then with false after one frame. The pad needs the release, or its
        // button would still be down in the next case; the keyboard and screen cases ignore it.
        std::function<void(bool down)> press;  // held for one frame
        bool resumeWithBackKey;
    } cases[] = {
        {"Escape",
         [&](bool down) {
             if (down) input().PressKey(KeyCode::Escape);
         },
         true},
        {"the pad's Start", padButton(engine::GamepadButton::Start), false},
        {"the pad's Back", padButton(engine::GamepadButton::Back), true},
        {"the pause button",
         [&](bool down) {
             if (down) {
                 EXPECT_TRUE(Click("PauseButton"));
             }
         },
         false},
    };
    LoadStory(0);
    // Stays at full ahead through all the cases, so a standing jeep can be put down to the pause
    // and not to missing input.
    input().SetAxis("Vertical", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.press(true);
        StepFrames(1);
        c.press(false);
        EXPECT_EQ(timeScale(), 0);
        EXPECT_TRUE(Shown("PauseMenu"));
        EXPECT_FALSE(Shown("PauseButton"));
        const float held = JeepZ();
        StepFrames(30);
        EXPECT_EQ(JeepZ(), held) << "nothing drives while paused";

        if (c.resumeWithBackKey) {
            // Escape also ends the pause that the pad's Back button began, so the two act as the
            // same back key.
            input().PressKey(KeyCode::Escape);
        } else {
            EXPECT_TRUE(Click("ResumeButton"));
        }
        StepFrames(1);
        EXPECT_EQ(timeScale(), 1);
        EXPECT_FALSE(Shown("PauseMenu"));
        EXPECT_TRUE(Shown("PauseButton"));
        StepFrames(5);
        EXPECT_GT(JeepZ(), held);
    }
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
}

TEST_F(StorySceneTest, HomeFromThePauseScreenOrTheEndOfTheStoryOpensTheMainMenu) {
    for (const char* home : {"PauseHomeButton", "HomeButton"}) {
        SCOPED_TRACE(home);
        LoadStory(0);
        if (std::string(home) == "PauseHomeButton") {
            ASSERT_TRUE(Click("PauseButton"));
        } else {
            // Completes the task directly, which spares this test the drive to the marker.
            game::GameManager::Instance()->TaskCompleted();
            StepFrames(2);
            ASSERT_TRUE(Shown("StoryComplete"));
            EXPECT_FALSE(Shown("PauseButton")) << "nothing left to pause";
            input().PressKey(KeyCode::Escape);
            StepFrames(1);
            EXPECT_FALSE(Shown("PauseMenu"));
            EXPECT_EQ(timeScale(), 1);
        }
        StepFrames(1);
        ASSERT_TRUE(Click(home));
        StepFrames(3);
        EXPECT_EQ(eng().scenes().GetActiveScene().name, "MainMenu");
        // The pause had set the time scale to 0. Going home must bring it back to 1, or the menu
        // would open with its time stopped.
        EXPECT_EQ(timeScale(), 1);
    }
}

}  // namespace
