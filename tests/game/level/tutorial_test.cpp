#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/log.h"
#include "game/level/tutorial.h"
#include "game/progress/data_centre.h"
#include "game/progress/preference_file.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;
using game::DataCentre;
using game::TutorialScript;

int LogCount(const std::string& text) {
    const auto& lines = engine::Log::Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
        return line.text.find(text) != std::string::npos;
    }));
}

class TutorialTest : public testing_support::EngineTest {
  protected:
    TutorialTest() {
        DataCentre::ResetToInitialValues();
        auto& root = eng().CreateGameObject("TutorialHUD");
        for (std::size_t i = 0; i < pointers.size(); ++i) {
            pointers[i] = &eng().CreateGameObject(kNames[i], &root.transform());
        }
        tutorial = &root.AddComponent<TutorialScript>();
        tutorial->aimPointer = *pointers[0];
        tutorial->zoomPointer = *pointers[1];
        tutorial->firePointerLeft = *pointers[2];
        tutorial->firePointerRight = *pointers[3];
        tutorial->switchWeaponPointer = *pointers[4];
        tutorial->joystickPointer = *pointers[5];
        tutorial->jumpPointer = *pointers[6];
    }
    ~TutorialTest() override { DataCentre::ResetToInitialValues(); }

    std::string Shown() const {
        std::string shown;
        for (std::size_t i = 0; i < pointers.size(); ++i) {
            if (pointers[i]->activeSelf()) shown += (shown.empty() ? "" : ",") + kNames[i];
        }
        return shown;
    }

    static inline const std::array<std::string, 7> kNames = {
        "Aim", "Zoom", "FireLeft", "FireRight", "Switch", "Joystick", "Jump"};
    std::array<GameObject*, 7> pointers{};
    TutorialScript* tutorial = nullptr;
};

TEST_F(TutorialTest, ShowsThePointerOfEachStepAndKeepsThemForUnknownSteps) {
    StepFrames(1);
    EXPECT_EQ(tutorial->GameState, 0);
    const std::pair<int, std::string> steps[] = {{0, "Aim"},       {1, "Joystick"}, {2, "Zoom"},
                                                 {3, "FireRight"}, {4, "Switch"},   {5, "Joystick"},
                                                 {7, "Joystick"},  {-1, "Joystick"}};
    for (const auto& [step, pointer] : steps) {
        tutorial->GameState = step;
        StepFrames(1);
        EXPECT_EQ(Shown(), pointer) << "step " << step;
    }
}

TEST_F(TutorialTest, AWatchedTutorialKeepsEveryPointerHidden) {
    DataCentre::isTutorialWatched = true;
    for (GameObject* pointer : pointers) pointer->SetActive(true);
    tutorial->gameObject().SetActive(false);
    tutorial->gameObject().SetActive(true);  // enabling hides them
    StepFrames(3);
    EXPECT_EQ(Shown(), "");
}

TEST_F(TutorialTest, UsingEachControlAdvancesTheStepsAndTheLastStoresTheWatchedFlag) {
    auto& progress = tutorial->gameObject().AddComponent<game::TutorialProgress>();
    progress.tutorial = *tutorial;
    StepFrames(2);
    input().TapButton("Fire1");  // not the control of step 0
    StepFrames(2);
    EXPECT_EQ(tutorial->GameState, 0);

    auto move = [&] {
        input().SetAxis("Vertical", 1);
        StepFrames(1);
        input().ClearAxis("Vertical");
        StepFrames(1);
    };
    auto tap = [&](const char* button) {
        input().TapButton(button);
        StepFrames(2);
    };
    tap("Aim");
    EXPECT_EQ(Shown(), "Joystick");
    move();
    EXPECT_EQ(Shown(), "Zoom");
    tap("Fire2");
    EXPECT_EQ(Shown(), "FireRight");
    tap("Fire1");
    EXPECT_EQ(Shown(), "Switch");
    tap("CycleWeapons");
    EXPECT_EQ(tutorial->GameState, 5);
    EXPECT_FALSE(DataCentre::isTutorialWatched);
    move();
    EXPECT_TRUE(DataCentre::isTutorialWatched);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(LogCount("Tutorial watched"), 1);

    DataCentre::isTutorialWatched = false;
    DataCentre::Load();  // it was saved
    EXPECT_TRUE(DataCentre::isTutorialWatched);
}

class DoubleClickTest : public testing_support::EngineTest {
  protected:
    DoubleClickTest() {
        control = &eng().CreateGameObject("Screen").AddComponent<game::DoubleClickControl>();
        control->delay = 0.5f;
    }
    void Tap() {
        input().SetMouseButton(0, true);
        StepFrames(1);
        input().SetMouseButton(0, false);
        StepFrames(1);
    }
    game::DoubleClickControl* control = nullptr;
};

TEST_F(DoubleClickTest, TwoTapsInsideTheWindowAreOneDoubleTap) {
    Tap();
    EXPECT_EQ(control->tapsInWindow(), 1);
    Tap();
    EXPECT_EQ(LogCount("Double Clikckkc"), 1);
    EXPECT_EQ(control->tapsInWindow(), 0);
}

TEST_F(DoubleClickTest, TheThirdTapStartsANewWindow) {
    Tap();
    Tap();
    Tap();
    EXPECT_EQ(LogCount("Double Clikckkc"), 1);
    EXPECT_EQ(control->tapsInWindow(), 1);
    StepSeconds(0.6);  // the first window's reset ends the third tap's count too
    EXPECT_EQ(control->tapsInWindow(), 0);
    Tap();
    EXPECT_EQ(control->tapsInWindow(), 1);
    EXPECT_EQ(LogCount("Double Clikckkc"), 1);
}

TEST_F(DoubleClickTest, TapsFurtherApartThanTheDelayAreNoDoubleTap) {
    Tap();
    StepSeconds(0.6);
    Tap();
    EXPECT_EQ(LogCount("Double Clikckkc"), 0);
}

}  // namespace
