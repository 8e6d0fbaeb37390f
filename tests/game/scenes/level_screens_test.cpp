// The proving ground's level screens as a phone player meets them: every on-screen button holds
// its input while a finger is on it, the stick walks and the look area turns, the controls hide
// while a desktop device is in use, and the pause screen switches auto fire and saves it.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/touch_controls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/level/tutorial.h"
#include "game/progress/data_centre.h"
#include "game/scenes/build_list.h"
#include "support/engine_fixture.h"

namespace {

using engine::InputDevice;
using engine::Vector2;
using game::DataCentre;

// Each test gets a fresh engine with the proving ground loaded. DataCentre is static, so a change
// made by one test would reach the next; it is therefore reset before the scene reads it and again
// on teardown.
class LevelScreensTest : public testing_support::EngineTest {
  protected:
    LevelScreensTest() {
        DataCentre::ResetToInitialValues();
        game::RegisterScenes(eng().scenes());
        eng().scenes().LoadNow(eng().scenes().IndexOf("ProvingGround"));
        StepFrames(2);
    }
    ~LevelScreensTest() override { DataCentre::ResetToInitialValues(); }

    engine::UiSystem& ui() { return eng().System<engine::UiSystem>(); }
    engine::InputSystem& in() { return eng().input(); }
    // Gives the middle of a control's world rect, which the tests pass straight to the pointer
    // calls as a finger position. Find returns active objects only, so this throws for a hidden
    // control and the test fails with its name instead of dereferencing nothing.
    Vector2 Centre(const std::string& name) {
        auto go = eng().Find(name);
        if (!go) throw std::runtime_error("no active object " + name);
        return go->GetComponent<engine::RectTransform>()->GetWorldRect().center();
    }
};

TEST_F(LevelScreensTest, EachOnScreenButtonHoldsItsInputWhileTouched) {
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
    // Both fire buttons drive the same input, so a finger has to be lifted and the input seen to
    // drop before the next row. Otherwise the second button could pass on the first one's press.
    const std::pair<const char*, const char*> buttons[] = {
        {"TouchFire1Left", "Fire1"}, {"TouchFire1Right", "Fire1"},
        {"TouchAim", "Aim"},         {"TouchFire2", "Fire2"},
        {"TouchReload", "Reload"},   {"TouchThrowGrenade", "ThrowGrenade"},
        {"TouchMelee", "Melee"},     {"TouchJump", "Jump"},
        {"TouchCrouch", "Crouch"},   {"TouchCycleWeapons", "CycleWeapons"},
    };
    for (const auto& [name, input] : buttons) {
        SCOPED_TRACE(name);
        const Vector2 at = Centre(name);
        ui().PointerDown(4, at);
        StepFrames(1);
        EXPECT_TRUE(in().GetButton(input));
        // A second frame without any new pointer event tells a held input from one that is true
        // only in the frame of the press.
        StepFrames(1);
        EXPECT_TRUE(in().GetButton(input)) << "held while the finger stays";
        ui().PointerUp(4, at);
        StepFrames(1);
        EXPECT_FALSE(in().GetButton(input));
    }
}

TEST_F(LevelScreensTest, TheStickWalksAndTheLookAreaTurns) {
    const Vector2 stick = Centre("TouchStickBase");
    ui().PointerDown(0, stick);
    // The drag is straight up, so Horizontal has to stay at 0. It is long enough for full
    // deflection, and Vertical is expected to read 1 however far the finger has gone.
    ui().PointerMove(0, stick + Vector2(0, 200));
    const Vector2 look(760, 450);
    // A second pointer id keeps this finger apart from the one on the stick, so both are down in
    // the same frame and neither may disturb the other. The point has to fall on the look area, so
    // a control moved over it would break this test.
    ui().PointerDown(1, look);
    ui().PointerMove(1, look + Vector2(40, 0));
    StepFrames(1);
    EXPECT_FLOAT_EQ(in().GetAxis("Vertical"), 1);
    EXPECT_FLOAT_EQ(in().GetAxis("Horizontal"), 0);
    EXPECT_GT(in().GetAxis("Mouse X"), 0);
    ui().PointerUp(0, stick);
    ui().PointerUp(1, look);
    StepFrames(1);
    EXPECT_EQ(in().GetAxis("Vertical"), 0);
}

TEST_F(LevelScreensTest, TheControlsHideWhileADesktopDeviceIsUsedAndComeBackAtATouch) {
    // Taken while the button is still visible, because Centre throws once the controls are hidden.
    const Vector2 fire = Centre("TouchFire1Right");
    // Each pass ends with touch noted and the finger lifted, so the gamepad pass starts from
    // visible controls just as the keyboard pass does.
    for (InputDevice device : {InputDevice::KeyboardMouse, InputDevice::Gamepad}) {
        in().NoteDeviceUsed(device);
        StepFrames(1);
        EXPECT_FALSE(eng().Find("TouchFire1Right"));
        EXPECT_FALSE(eng().Find("TouchStick"));
        EXPECT_TRUE(eng().Find("PauseButton")) << "the HUD itself stays";
        // A press where the button used to be must do nothing: hiding has to take away the input
        // as well as the picture.
        ui().PointerDown(0, fire);
        StepFrames(1);
        EXPECT_FALSE(in().GetButton("Fire1"));
        ui().PointerUp(0, fire);

        in().NoteDeviceUsed(InputDevice::Touch);
        StepFrames(1);
        EXPECT_TRUE(eng().Find("TouchFire1Right"));
        ui().PointerDown(0, fire);
        StepFrames(1);
        EXPECT_TRUE(in().GetButton("Fire1"));
        ui().PointerUp(0, fire);
        // Lets the release take effect before the next pass checks that Fire1 is off.
        StepFrames(1);
    }
}

TEST_F(LevelScreensTest, ThePauseScreenSwitchesAutoFireAndSavesIt) {
    // The steps below count on starting from on: the first click must turn auto fire off and the
    // second must turn it on again.
    ASSERT_TRUE(DataCentre::AUTOFIRING);
    ASSERT_TRUE(ui().ClickByName("PauseButton"));
    StepSeconds(4);  // the switch's cover
    auto label = eng().Find("AutoFireToggleLabel");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetComponent<engine::Text>()->text, "Auto fire: On");

    ASSERT_TRUE(ui().ClickByName("AutoFireToggle"));
    StepFrames(1);
    EXPECT_FALSE(DataCentre::AUTOFIRING);
    EXPECT_EQ(label->GetComponent<engine::Text>()->text, "Auto fire: Off");
    // Memory is set to the opposite of what was saved, so only a real read of the stored value can
    // bring false back. Without this line the check after Load would pass even if nothing had been
    // saved.
    DataCentre::AUTOFIRING = true;
    DataCentre::Load();
    EXPECT_FALSE(DataCentre::AUTOFIRING) << "saved";

    // This click starts from the value Load has just restored, so it also shows that the toggle
    // works on the current setting and that its label follows.
    ASSERT_TRUE(ui().ClickByName("AutoFireToggle"));
    StepFrames(1);
    EXPECT_TRUE(DataCentre::AUTOFIRING);
    EXPECT_EQ(label->GetComponent<engine::Text>()->text, "Auto fire: On");
}

// On a touch screen each tutorial pointer stands just beside the on-screen control it teaches;
// the first step's stands clear of every other control.
TEST_F(LevelScreensTest, TutorialPointersStandBesideTheirTouchControls) {
    auto hud = eng().Find("HUD");
    ASSERT_TRUE(hud);
    const auto pointers = hud->GetComponentsInChildren<game::TutorialPointer>(true);
    ASSERT_EQ(pointers.size(), 7u);
    // Gives the shared area of two rects, or 0 when they are apart or only touch. With x spans 0
    // to 10 and 6 to 16 and equal y spans 0 to 5, w is 4, h is 5 and the result is 20. Both sides
    // must be tested for being positive, since two negative ones would multiply to a positive
    // area.
    auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
        const float w = std::min(a.max().x, b.max().x) - std::max(a.min().x, b.min().x);
        const float h = std::min(a.max().y, b.max().y) - std::max(a.min().y, b.min().y);
        return w > 0 && h > 0 ? w * h : 0.0f;
    };
    for (const auto& pointer : pointers) {
        SCOPED_TRACE(pointer->name());
        ASSERT_TRUE(pointer->touchControl);
        ASSERT_TRUE(pointer->label);
        // Has to come before the rects are read, as the position is settled by the activation.
        pointer->gameObject().SetActive(true);  // placed as it is shown
        EXPECT_EQ(pointer->label->text.find(':'), std::string::npos) << "names no keys";
        const engine::Rect control = pointer->touchControl->GetWorldRect();
        const engine::Rect shown = pointer->GetComponent<engine::RectTransform>()->GetWorldRect();
        EXPECT_EQ(overlap(shown, control), 0) << "it does not hide its own control";
        // Beside it: the gap on one side, and level with it on the other axis.
        const float gapX =
            std::max(shown.min().x - control.max().x, control.min().x - shown.max().x);
        // A gap is positive on an axis where the rects are apart and negative where their spans
        // overlap. Take a control at x 100 to 200, y 50 to 150 and a pointer at x 220 to 320, y 80
        // to 120: gapX is 20 and gapY is -70. The larger one must then equal touchGap, and the
        // smaller one must not be above 0, which rules out a pointer set off diagonally.
        const float gapY =
            std::max(shown.min().y - control.max().y, control.min().y - shown.max().y);
        EXPECT_NEAR(std::max(gapX, gapY), pointer->touchGap, 1e-3f);
        EXPECT_LE(std::min(gapX, gapY), 0) << "level with the control";
    }
    // The aim pointer, shown first, covers none of the other buttons.
    const auto aim = eng().Find("AimPointer");
    ASSERT_TRUE(aim);
    EXPECT_EQ(aim->GetComponent<game::TutorialPointer>()->label->text, "Hold to aim");
    const engine::Rect shown = aim->GetComponent<engine::RectTransform>()->GetWorldRect();
    for (const char* other : {"TouchFire1Right", "TouchReload", "TouchFire2", "TouchMelee"}) {
        EXPECT_EQ(overlap(shown,
                          eng().Find(other)->GetComponent<engine::RectTransform>()->GetWorldRect()),
                  0)
            << other;
    }
}

}  // namespace
