/*
 * Drives the tutorial's scripts frame by frame in a bare engine and checks what the player would
 * see: which pointers are active, what their labels say and which lines reach the log. The first
 * fixture builds seven pointer objects under one HUD and wires them to the script that picks one
 * per step; the progress component then moves that step on as controls are used. The second feeds
 * mouse presses to the double-tap counter. The third builds a small canvas with real keyboard and
 * gamepad sources, so label texts come from their bindings. The watched flag is static state in
 * DataCentre, so the first fixture resets it on both sides of each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/log.h"
#include "engine/input/device_sources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/level/tutorial.h"
#include "game/progress/data_centre.h"
#include "game/progress/preference_file.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;
using game::DataCentre;
using game::TutorialScript;

// Counts log lines that contain the text anywhere, so a prefix or suffix on the line does no harm.
// A line that holds it twice still counts once.
int LogCount(const std::string& text) {
    const auto& lines = engine::Log::Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
        return line.text.find(text) != std::string::npos;
    }));
}

// A HUD with the tutorial script on its root and the pointers as children, so that switching the
// root off and on disables and enables the script.
class TutorialTest : public testing_support::EngineTest {
  protected:
    TutorialTest() {
        DataCentre::ResetToInitialValues();
        auto& root = eng().CreateGameObject("TutorialHUD");
        // Each index ties together a name, an object and a field wired below. Reordering kNames
        // without the wiring would make Shown() report the wrong pointer.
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
    // DataCentre's values are static and outlive the fixture; without this a test that sets the
    // watched flag would leak it into the next one.
    ~TutorialTest() override { DataCentre::ResetToInitialValues(); }

    // Joins the names of the active pointers with commas in kNames order, so Aim and Zoom together
    // give "Aim,Zoom" and none gives an empty string. Comparing the whole string therefore also
    // proves that no other pointer is on. It reads activeSelf, so a hidden HUD root does not
    // change the answer.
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
    // The order matters, because the pointers carry over from one case to the next. Steps 7 and -1
    // have no pointer of their own and come after step 5, so "Joystick" there means the script
    // left the last one alone.
    const std::pair<int, std::string> steps[] = {{0, "Aim"},       {1, "Joystick"}, {2, "Zoom"},
                                                 {3, "FireRight"}, {4, "Switch"},   {5, "Joystick"},
                                                 {7, "Joystick"},  {-1, "Joystick"}};
    for (const auto& [step, pointer] : steps) {
        tutorial->GameState = step;
        StepFrames(1);
        EXPECT_EQ(Shown(), pointer) << "step " << step;
    }
}

TEST_F(TutorialTest, PointersAreSetWhenTheStepChangesNotEveryFrame) {
    StepFrames(1);
    ASSERT_EQ(Shown(), "Aim");
    pointers[0]->SetActive(false);  // the HUD took it away for a moment
    // GameState is still 0 during these frames. A script that set the pointers every frame would
    // bring "Aim" back.
    StepFrames(3);
    EXPECT_EQ(Shown(), "") << "the same step does not show its pointer again";
    tutorial->GameState = 2;
    StepFrames(1);
    EXPECT_EQ(Shown(), "Zoom");
    // The step stays at 2 across the switch, so "Zoom" can only return if enabling also makes the
    // script forget which step it has already shown.
    tutorial->gameObject().SetActive(false);
    tutorial->gameObject().SetActive(true);  // enabling hides them; the step shows afresh
    StepFrames(1);
    EXPECT_EQ(Shown(), "Zoom");
}

TEST_F(TutorialTest, AWatchedTutorialKeepsEveryPointerHidden) {
    DataCentre::isTutorialWatched = true;
    // All pointers are switched on by hand first, so the empty result shows that enabling the
    // script hid them and not that they were hidden from the start.
    for (GameObject* pointer : pointers) pointer->SetActive(true);
    tutorial->gameObject().SetActive(false);
    tutorial->gameObject().SetActive(true);  // enabling hides them
    // The step is still 0 here, which would show "Aim" if the watched flag did not hold it back.
    StepFrames(3);
    EXPECT_EQ(Shown(), "");
}

TEST_F(TutorialTest, UsingEachControlAdvancesTheStepsAndTheLastStoresTheWatchedFlag) {
    // TutorialProgress watches the input and raises GameState on the script it is wired to. The
    // script then shows the new step's pointer, so both must be present for the checks on Shown()
    // below.
    auto& progress = tutorial->gameObject().AddComponent<game::TutorialProgress>();
    progress.tutorial = *tutorial;
    StepFrames(2);
    input().TapButton("Fire1");  // not the control of step 0
    StepFrames(2);
    EXPECT_EQ(tutorial->GameState, 0);

    // One frame with the stick pushed, then one with it at rest. Steps 1 and 5 both wait for
    // movement, so the axis has to be let go in between, or one long push would run through both
    // uses.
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
    // Step 4 is passed with an axis here and not a button, so the tap helper does not fit.
    input().SetAxis("CycleWeapons", 1);  // a keyboard's next-weapon key
    StepFrames(1);
    input().ClearAxis("CycleWeapons");
    StepFrames(1);
    EXPECT_EQ(tutorial->GameState, 5);
    // Reaching step 5 is not enough; the flag is set only once the control of that last step has
    // been used.
    EXPECT_FALSE(DataCentre::isTutorialWatched);
    move();
    EXPECT_TRUE(DataCentre::isTutorialWatched);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(LogCount("Tutorial watched"), 1);

    // Clearing the value in memory first means that only the stored preference can make it true
    // again.
    DataCentre::isTutorialWatched = false;
    DataCentre::Load();  // it was saved
    EXPECT_TRUE(DataCentre::isTutorialWatched);
}

// One object with the double-tap control and a window of half a second; the tests read its running
// count through tapsInWindow().
class DoubleClickTest : public testing_support::EngineTest {
  protected:
    DoubleClickTest() {
        control = &eng().CreateGameObject("Screen").AddComponent<game::DoubleClickControl>();
        control->delay = 0.5f;
    }
    // A press held for one frame and released for one. The frame with the button up makes the next
    // call a new press instead of a longer hold.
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
    // The second tap closes the pair and puts the count back to 0, so a third tap cannot pair with
    // the second.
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
    // 0.6 s is longer than the 0.5 s delay, so the first tap has been forgotten when the second
    // arrives.
    StepSeconds(0.6);
    Tap();
    EXPECT_EQ(LogCount("Double Clikckkc"), 0);
}

// ---- the pointers' words ----

class TutorialPointerTest : public testing_support::EngineTest {
  protected:
    // Builds a touch button and a pointer side by side on one canvas, with the label on a child of
    // the pointer. The action, inputs and hint set here are the defaults that the label and touch
    // tests rely on; the table test replaces the first two for each case.
    TutorialPointerTest() {
        auto& hud = eng().CreateGameObject("HUD");
        hud.AddComponent<engine::RectTransform>();
        hud.AddComponent<engine::Canvas>();
        auto& control = eng().CreateGameObject("TouchAim", &hud.transform());
        control.AddComponent<engine::RectTransform>().Anchor({1, 0}, {-282, 150}, {105, 105});
        aimButton = control.GetComponent<engine::RectTransform>().get();
        auto& go = eng().CreateGameObject("AimPointer", &hud.transform());
        go.AddComponent<engine::RectTransform>().Anchor({1, 0}, {-20, 210}, {420, 44});
        auto& text = eng().CreateGameObject("AimPointerText", &go.transform());
        label = &text.AddComponent<engine::Text>();
        pointer = &go.AddComponent<game::TutorialPointer>();
        pointer->action = "Aim";
        pointer->inputs = {"Aim"};
        pointer->touchHint = "Hold to aim";
        pointer->label = *label;
        pointer->touchControl = *aimButton;
    }
    engine::InputSystem& in() { return eng().input(); }
    engine::Rect PointerRect() const {
        return pointer->GetComponent<engine::RectTransform>()->GetWorldRect();
    }

    // Both sources are initialised before the constructor's body runs, so the bindings exist by
    // the time the pointer is added.
    engine::KeyboardMouseSource keys{eng()};
    engine::GamepadSource pad{eng()};
    engine::RectTransform* aimButton = nullptr;
    engine::Text* label = nullptr;
    game::TutorialPointer* pointer = nullptr;
};

TEST_F(TutorialPointerTest, EachDeviceNamesItsOwnControls) {
    using engine::InputDevice;
    // The order of the inputs is the order of the words: Vertical+ is W, Horizontal- is A,
    // Vertical- is S and Horizontal+ is D. On a gamepad the same four come out as one "left
    // stick".
    const std::vector<std::string> move = {"Vertical+", "Horizontal-", "Vertical-", "Horizontal+"};
    struct Case {
        InputDevice device;
        const char* action;
        std::vector<std::string> inputs;
        const char* text;
    } cases[] = {
        {InputDevice::KeyboardMouse, "Aim", {"Aim"}, "Aim: right mouse button"},
        {InputDevice::KeyboardMouse, "Fire", {"Fire1"}, "Fire: left mouse button"},
        {InputDevice::KeyboardMouse, "Move", move, "Move: W A S D"},
        {InputDevice::KeyboardMouse, "Scope", {"Fire2"}, "Scope: Shift"},
        {InputDevice::KeyboardMouse, "Switch weapon", {"CycleWeapons"}, "Switch weapon: Q or Tab"},
        {InputDevice::KeyboardMouse, "Dance", {"Dance"}, "Dance"},  // bound to nothing
        {InputDevice::Gamepad, "Aim", {"Aim"}, "Aim: LT"},
        {InputDevice::Gamepad, "Move", move, "Move: left stick"},
        {InputDevice::Gamepad, "Jump", {"Jump"}, "Jump: A"},
        {InputDevice::Gamepad, "Scope", {"Fire2"}, "Scope: left stick press"},
        {InputDevice::Touch, "Aim", {"Aim"}, "Hold to aim"},
    };
    for (const Case& c : cases) {
        pointer->action = c.action;
        pointer->inputs = c.inputs;
        // TextFor is asked directly, so no frame is stepped and no device has to be in use. Two
        // controls on one input are joined with "or", an input without a control leaves the bare
        // action, and touch uses the hint in place of both.
        EXPECT_EQ(pointer->TextFor(c.device), c.text);
    }
}

TEST_F(TutorialPointerTest, TheLabelFollowsARebindAndTheDeviceInUse) {
    in().NoteDeviceUsed(engine::InputDevice::KeyboardMouse);
    StepFrames(1);
    EXPECT_EQ(label->text, "Aim: right mouse button");
    // The player puts aiming on the middle button and a key.
    keys.bindings.mouseButtons = {{"Fire1", 0}, {"Aim", 2}};
    // The mouse list above is replaced while the key is appended, so the other keys keep their
    // bindings. The label then names the mouse button before the key.
    keys.bindings.keys.push_back({"Aim", engine::KeyCode::Z});
    StepFrames(1);
    EXPECT_EQ(label->text, "Aim: right mouse button") << "not told of the change yet";
    // The label is rebuilt on a notice and not by comparing bindings each frame, so code that
    // edits bindings has to send this or the old words stay up.
    in().NoteBindingsChanged();
    StepFrames(1);
    EXPECT_EQ(label->text, "Aim: middle mouse button or Z");
    in().NoteDeviceUsed(engine::InputDevice::Gamepad);
    StepFrames(1);
    EXPECT_EQ(label->text, "Aim: LT");
}

TEST_F(TutorialPointerTest, OnATouchScreenItPointsAtTheOnScreenControlInstead) {
    in().NoteDeviceUsed(engine::InputDevice::KeyboardMouse);
    StepFrames(1);
    // Kept so that the return to the keyboard can be compared with the place the layout gave it,
    // before touch has moved the pointer.
    const engine::Rect desktop = PointerRect();
    in().NoteDeviceUsed(engine::InputDevice::Touch);
    StepFrames(1);
    EXPECT_EQ(label->text, "Hold to aim");
    const engine::Rect button = aimButton->GetWorldRect();
    const engine::Rect touch = PointerRect();
    EXPECT_NEAR(touch.min().y, button.max().y + pointer->touchGap, 1e-3f) << "just above it";
    // The pointer only has to straddle the button's centre. Exact centring is not asked for, since
    // it must also stay inside the right edge of the screen.
    EXPECT_LT(touch.min().x, button.center().x);
    EXPECT_GT(touch.max().x, button.center().x);
    EXPECT_LE(touch.max().x, 1280.001f) << "on the screen";
    // Back on the keyboard it goes back where the layout put it.
    in().NoteDeviceUsed(engine::InputDevice::KeyboardMouse);
    StepFrames(1);
    EXPECT_EQ(PointerRect().min(), desktop.min());
    EXPECT_EQ(label->text, "Aim: right mouse button");
}

}  // namespace
