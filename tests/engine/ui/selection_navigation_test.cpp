// Menus by keyboard: the arrows move the selection to the expected neighbour among the controls
// a player could press, Return presses the selected one, sliders take the arrows along them.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"
#include "ui_fixture.h"

using namespace engine;

namespace {

// A 3×2 grid of buttons, 200×80 each, columns at x 100, 400, 700 and rows at y 500 (top) and
// 300; names "R<row>C<col>".
class NavigationTest : public testing_support::UiFixture {
  protected:
    // Row 0 is the upper row because y grows upwards: it sits at 500 and row 1 at 300. Creation
    // order is also hierarchy order, which makes R0C0 the first control a key press selects.
    NavigationTest() {
        canvas = &MakeCanvas("Menu");
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 3; ++col) {
                const std::string name = "R" + std::to_string(row) + "C" + std::to_string(col);
                Button& b = MakeButton(*canvas, name,
                                       {100.0f + 300.0f * static_cast<float>(col),
                                        500.0f - 200.0f * static_cast<float>(row)},
                                       {200, 80});
                // The name is captured by value because the loop variable is gone by the time a
                // click arrives. Each click appends the name and a space, so the string records
                // both which buttons were pressed and in what order.
                b.onClick.AddListener([this, name] { clicked += name + " "; });
            }
        }
        // Lets the new canvas and buttons go through a frame before the first key arrives.
        StepFrames(1);
    }
    // A tap, then a frame with the key up so the next tap is a new press.
    void Press(KeyCode key) {
        input().PressKey(key);
        StepFrames(2);
    }
    // Gives "none" when nothing is selected, so tests can compare plain strings without checking
    // for null.
    std::string Selected() {
        Ref<GameObject> s = ui().navigation().selected();
        return s ? s->name() : "none";
    }
    Button& ButtonNamed(const char* name) { return *eng().Find(name)->GetComponent<Button>(); }

    GameObject* canvas = nullptr;
    std::string clicked;
};

TEST_F(NavigationTest, TheFirstPressSelectsTheFirstControlAndArrowsReachTheNeighbours) {
    Press(KeyCode::DownArrow);
    EXPECT_EQ(Selected(), "R0C0") << "the first press only selects";
    struct Step {
        KeyCode key;
        const char* expected;
    } steps[] = {
        {KeyCode::RightArrow, "R0C1"}, {KeyCode::RightArrow, "R0C2"},
        {KeyCode::RightArrow, "R0C2"},  // nothing further: stays
        {KeyCode::DownArrow, "R1C2"},  {KeyCode::LeftArrow, "R1C1"},
        {KeyCode::UpArrow, "R0C1"},    {KeyCode::UpArrow, "R0C1"},
    };
    // Each step starts from where the last one ended. Right from R0C2 and up from R0C1 have no
    // neighbour, so the selection stays instead of wrapping round.
    for (const Step& s : steps) {
        Press(s.key);
        EXPECT_EQ(Selected(), s.expected);
    }
    EXPECT_EQ(clicked, "") << "moving presses nothing";
    // The visual state has to follow the selection: the new button looks selected and the one left
    // behind returns to normal.
    EXPECT_EQ(ButtonNamed("R0C1").currentSelectionState(), SelectionState::Selected);
    EXPECT_EQ(ButtonNamed("R0C0").currentSelectionState(), SelectionState::Normal);
}

TEST_F(NavigationTest, ReturnPressesTheSelectedButtonOnly) {
    Press(KeyCode::Return);
    EXPECT_EQ(clicked, "") << "with nothing selected Return selects the first";
    EXPECT_EQ(Selected(), "R0C0");
    Press(KeyCode::DownArrow);
    Press(KeyCode::Return);
    // Down moved from R0C0 to R1C0, and the single entry shows that the first Return did not press
    // anything.
    EXPECT_EQ(clicked, "R1C0 ");
}

TEST_F(NavigationTest, SkipsWhatAPlayerCouldNotPress) {
    // Three ways of being out of play are set up: not interactable, inactive, and covered by
    // another graphic.
    ButtonNamed("R0C1").interactable = false;
    eng().Find("R0C0")->SetActive(false);
    // A panel on top covers the right column.
    GameObject& cover = MakeRect(*canvas, "Cover", {650, 250}, {300, 400});
    cover.AddComponent<Image>();
    StepFrames(1);
    Press(KeyCode::DownArrow);
    EXPECT_EQ(Selected(), "R1C0") << "the first pressable one, in hierarchy order";
    Press(KeyCode::RightArrow);
    EXPECT_EQ(Selected(), "R1C1");
    Press(KeyCode::RightArrow);
    EXPECT_EQ(Selected(), "R1C1") << "the covered column is out of reach";
    Press(KeyCode::UpArrow);
    // Disabled R0C1 is directly above, and neither of its neighbours in the top row is available,
    // so up leads nowhere.
    EXPECT_EQ(Selected(), "R1C1") << "the one above is not interactable";
}

TEST_F(NavigationTest, OnlyTheTopmostCanvasWithControlsTakesPart) {
    // The order of 10 puts this canvas above the menu, which stays active underneath.
    GameObject& dialog = MakeCanvas("Dialog", 10);
    MakeButton(dialog, "Yes", {500, 100}, {120, 60});
    MakeButton(dialog, "No", {700, 100}, {120, 60});
    StepFrames(1);
    Press(KeyCode::LeftArrow);
    // The first press selects the first control whatever its direction; left does not look for a
    // neighbour yet.
    EXPECT_EQ(Selected(), "Yes");
    Press(KeyCode::UpArrow);
    // The menu's buttons lie higher on the screen, so position alone would make them candidates
    // for the up arrow. Limiting navigation to the topmost canvas rules them out.
    EXPECT_EQ(Selected(), "Yes") << "the menu below the dialog is out of reach";
    Press(KeyCode::RightArrow);
    EXPECT_EQ(Selected(), "No");
}

TEST_F(NavigationTest, NothingSelectableMeansNothingHappens) {
    canvas->SetActive(false);
    // With the only canvas inactive there is no control to fall back on, so both the arrow and
    // Return must cope with an empty set.
    StepFrames(1);
    Press(KeyCode::DownArrow);
    Press(KeyCode::Return);
    EXPECT_EQ(Selected(), "none");
    EXPECT_EQ(clicked, "");
}

TEST_F(NavigationTest, ASelectionThatWentAwayStartsOverAndAMouseClickElsewhereClearsIt) {
    Press(KeyCode::DownArrow);
    Press(KeyCode::RightArrow);
    ASSERT_EQ(Selected(), "R0C1");
    // Takes the selected button away between key presses, so the next arrow has no valid starting
    // point. It selects the first control and does not also move right, which would have ended on
    // another button.
    eng().Find("R0C1")->SetActive(false);
    Press(KeyCode::RightArrow);
    EXPECT_EQ(Selected(), "R0C0") << "starts over from the first";
    // The buttons start at x 100 and y 300, so this point misses them all. The click goes straight
    // to the UI, without stepping a frame.
    ui().PointerDown(kMousePointerId, {50, 50});  // on no control
    ui().PointerUp(kMousePointerId, {50, 50});
    EXPECT_EQ(Selected(), "none");
}

TEST_F(NavigationTest, ArrowsAlongASelectedSliderChangeItsValueAndAcrossItMove) {
    GameObject& track = MakeRect(*canvas, "Volume", {400, 100}, {200, 40});
    track.AddComponent<Image>();
    Slider& slider = track.AddComponent<Slider>();
    // The midpoint leaves room on both sides, so neither direction is cut short by the end of the
    // range.
    slider.SetValueWithoutNotify(0.5f);
    StepFrames(1);
    Press(KeyCode::DownArrow);   // R0C0
    Press(KeyCode::RightArrow);  // R0C1
    Press(KeyCode::DownArrow);   // R1C1
    Press(KeyCode::DownArrow);   // the slider below
    ASSERT_EQ(Selected(), "Volume");
    Press(KeyCode::RightArrow);
    // One press moves the value by 0.1, from 0.5 to 0.6. The two left presses then take it through
    // 0.5 to 0.4 while the selection stays on the slider.
    EXPECT_FLOAT_EQ(slider.value(), 0.6f);
    Press(KeyCode::LeftArrow);
    Press(KeyCode::LeftArrow);
    EXPECT_FLOAT_EQ(slider.value(), 0.4f);
    Press(KeyCode::UpArrow);
    // Up runs across the horizontal slider, so it moves to the button above as it would from any
    // other control.
    EXPECT_EQ(Selected(), "R1C1");
}

TEST_F(NavigationTest, AHeldArrowRepeatsAfterAPauseAndNothingMovesWhileOff) {
    // Holds the key down over many frames, unlike Press. The first frame counts as the first press
    // and only selects.
    input().HoldKey(KeyCode::RightArrow, true);
    StepFrames(1);
    EXPECT_EQ(Selected(), "R0C0");
    StepSeconds(0.3);
    EXPECT_EQ(Selected(), "R0C0") << "no repeat before the pause";
    StepSeconds(0.3);
    // About 0.6 seconds have passed, so the pause is over and at least one repeat has moved the
    // selection. How many is not fixed, so the exact button is left open.
    EXPECT_NE(Selected(), "R0C0");
    input().HoldKey(KeyCode::RightArrow, false);
    StepFrames(1);

    // Clears the selection before switching navigation off, so anything selected afterwards would
    // have come from the keys.
    ui().navigation().Select({});
    ui().navigation().enabled = false;
    Press(KeyCode::DownArrow);
    Press(KeyCode::Return);
    EXPECT_EQ(Selected(), "none");
}

TEST_F(NavigationTest, WithAnEventSystemTheSelectionIsItsOwn) {
    GameObject& go = eng().CreateGameObject("EventSystem");
    EventSystem& events = go.AddComponent<EventSystem>();
    // Gives the new event system a frame to come into play before the key press.
    StepFrames(1);
    Press(KeyCode::DownArrow);
    // The selection made by keyboard has to appear in the event system, where code that asks it
    // for the current object will look.
    ASSERT_TRUE(events.currentSelectedGameObject());
    EXPECT_EQ(events.currentSelectedGameObject()->name(), "R0C0");
}

}  // namespace
