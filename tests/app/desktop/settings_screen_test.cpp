// The desktop settings screen by keyboard, gamepad and mouse: F1 opens it, the arrows move and
// change rows, binding rows take the next key (swapping a key in use), every change is reported.

#include <gtest/gtest.h>

#include "app/desktop/settings_screen.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace {

using app::DesktopSettings;
using app::KeyAction;
using app::SettingsScreen;
using engine::KeyCode;

// The zeroed event leaves the repeat count at 0, which makes it a fresh press. Only the scancode
// is filled in, so bindings follow the key's place on the keyboard and not its letter.
SDL_Event KeyDown(SDL_Scancode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = key;
    return e;
}

class SettingsScreenTest : public testing_support::EngineTest {
  protected:
    engine::ImmediateGui& gui() { return eng().System<engine::UiSystem>().gui(); }
    // Returns whether the screen took the event; false means the key is left for the game.
    bool Key(SDL_Scancode key) { return screen.HandleEvent(KeyDown(key), gui()); }
    void Keys(std::initializer_list<SDL_Scancode> keys) {
        for (SDL_Scancode k : keys) Key(k);
    }
    DesktopSettings settings;
    int changes = 0;
    // Declared last because it is built from the two members above, and members are built in order
    // of declaration. The screen edits the fixture's own settings, which is why the tests can read
    // results straight from them.
    SettingsScreen screen{settings, [this] { ++changes; }};
};

TEST_F(SettingsScreenTest, F1OpensItTheArrowsChangeValuesAndEscapeClosesIt) {
    EXPECT_FALSE(Key(SDL_SCANCODE_DOWN)) << "closed, it leaves the keys to the game";
    EXPECT_TRUE(Key(SDL_SCANCODE_F1));
    ASSERT_TRUE(screen.isOpen());
    // The first Down leaves the page row at the top. Each Right then adds 0.1, taking 1.0 to 1.2.
    Keys({SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT});  // sensitivity X
    EXPECT_FLOAT_EQ(settings.lookSensitivityX, 1.2f);
    Keys({SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});  // invert Y
    EXPECT_TRUE(settings.invertY);
    Keys({SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT});  // field of view
    EXPECT_FLOAT_EQ(settings.fieldOfView, 65);
    Keys({SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_LEFT});  // music volume
    EXPECT_NEAR(settings.musicVolume, 0.8f, 1e-5f);
    // Eight of these presses bring 0.8 down to 0; the other twelve must change nothing and report
    // nothing.
    for (int i = 0; i < 20; ++i) Key(SDL_SCANCODE_LEFT);
    EXPECT_FLOAT_EQ(settings.musicVolume, 0) << "stops at its end";
    // The sum is 2 for sensitivity, 1 for invert Y, 1 for field of view, 2 for the first volume
    // steps and 8 more down to silence: 14.
    EXPECT_EQ(changes, 14) << "one change a step, none past the end";
    EXPECT_TRUE(Key(SDL_SCANCODE_ESCAPE));
    EXPECT_FALSE(screen.isOpen());
}

TEST_F(SettingsScreenTest, ABindingRowTakesTheNextKeyAndTheActionThatHadItTakesTheOldOne) {
    screen.Open();
    Key(SDL_SCANCODE_RIGHT);  // the "Keys" page
    ASSERT_EQ(screen.page(), SettingsScreen::Page::Keys);
    // Row 0 holds the page choice, so an action's row is its enum value plus one. The rows must
    // stay in enum order for this to find Jump.
    const int jumpRow = 1 + static_cast<int>(KeyAction::Jump);
    for (int i = 0; i < jumpRow; ++i) Key(SDL_SCANCODE_DOWN);
    Key(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(screen.waitingForBinding());
    SDL_Event held = KeyDown(SDL_SCANCODE_RETURN);
    // Marks the event as the keyboard's auto-repeat of the Enter that started the wait.
    held.key.repeat = 1;
    screen.HandleEvent(held, gui());
    EXPECT_TRUE(screen.waitingForBinding()) << "the held Enter does not bind itself";
    Key(SDL_SCANCODE_C);  // the crouch key
    EXPECT_FALSE(screen.waitingForBinding());
    EXPECT_EQ(settings.key(KeyAction::Jump), KeyCode::C);
    // C belonged to Crouch, so Crouch receives Jump's old Space. Swapping keeps two actions from
    // sharing a key and leaves none without one.
    EXPECT_EQ(settings.key(KeyAction::Crouch), KeyCode::Space);

    Key(SDL_SCANCODE_RETURN);
    // While a binding is awaited Escape only ends the wait: it is neither bound nor taken as the
    // key that closes the screen.
    Key(SDL_SCANCODE_ESCAPE);  // cancels the wait, keeps the screen
    EXPECT_TRUE(screen.isOpen());
    EXPECT_EQ(settings.key(KeyAction::Jump), KeyCode::C);

    // Counts on Down stopping at the last row instead of wrapping round, so the number of presses
    // only has to be large enough.
    for (int i = 0; i < 20; ++i) Key(SDL_SCANCODE_DOWN);
    Key(SDL_SCANCODE_UP);  // "Reset keys", above "Close"
    Key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(settings.keys, DesktopSettings::DefaultKeys());
}

TEST_F(SettingsScreenTest, TheGamepadWorksItAndBindsItsButtons) {
    screen.Open();
    auto pad = [&](Uint8 button) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = button;
        return screen.HandleEvent(e, gui());
    };
    pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT);  // wraps to the "Gamepad" page
    ASSERT_EQ(screen.page(), SettingsScreen::Page::Gamepad);
    pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // "Jump"
    pad(SDL_CONTROLLER_BUTTON_A);
    // A opened the wait and Y answers it. SDL names buttons by letter while the settings name them
    // by position: Y is North and A is South. Jump held South, so NextWeapon takes that in
    // exchange.
    pad(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(settings.button(app::PadAction::Jump), engine::GamepadButton::North);
    EXPECT_EQ(settings.button(app::PadAction::NextWeapon), engine::GamepadButton::South);
    // With no binding awaited, B is the way back and closes the screen; during a wait it would be
    // a button to bind.
    pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(screen.isOpen());
}

TEST_F(SettingsScreenTest, AClickOnAButtonChangesItsRow) {
    screen.Open();
    // Draw once to find the rows, then click the ">" of the sensitivity row through the GUI.
    const engine::Vector2 window{1280, 720};
    // Drawing fills the command list, and a new pass is begun first so that the list holds this
    // screen's buttons.
    gui().BeginPass();
    screen.Draw(gui(), window);
    engine::Rect plus;
    int arrowsSeen = 0;
    for (const auto& cmd : gui().drawCommands()) {
        // Buttons come in the order drawn. The first ">" belongs to the page row, so the second is
        // the one on sensitivity X, row 1.
        if (cmd.kind == engine::GuiDrawCommand::Kind::Button && cmd.text == ">" &&
            ++arrowsSeen == 2)
            plus = cmd.rect;
    }
    ASSERT_GE(arrowsSeen, 2);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<Sint32>(plus.center().x);
    e.button.y = static_cast<Sint32>(plus.center().y);
    EXPECT_TRUE(screen.HandleEvent(e, gui()));
    e.type = SDL_MOUSEBUTTONUP;
    screen.HandleEvent(e, gui());
    // An immediate-mode button reports its click while it is being drawn, so the press and release
    // take effect only in this second pass.
    gui().BeginPass();
    screen.Draw(gui(), window);
    EXPECT_FLOAT_EQ(settings.lookSensitivityX, 1.1f);
    EXPECT_EQ(screen.selectedRow(), 1);
}

}  // namespace
