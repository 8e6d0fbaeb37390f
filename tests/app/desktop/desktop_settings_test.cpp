// The desktop settings file: what is saved comes back, damaged entries keep their defaults
// (and say so), and the bindings built from it put the actions on the chosen keys and buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/desktop/desktop_settings.h"
#include "engine/core/log.h"
#include "support/engine_fixture.h"

namespace {

using app::DesktopSettings;
using app::KeyAction;
using app::PadAction;
using engine::GamepadButton;
using engine::KeyCode;

// Takes DesktopSettings through its whole path: saved to disk and loaded back, loaded with nothing
// saved, parsed from text that mixes good and damaged lines, and turned into keyboard and pad
// bindings. Whole objects are compared through their serialised text. The engine log is the shared
// state: its warning count tells a clean read from one that fell back on defaults.
class DesktopSettingsTest : public testing_support::EngineTest {
  protected:
    static long Warnings() {
        // The count covers all that the log holds, not just the latest call, so the exact numbers
        // expected below also take in warnings from earlier steps of the same test.
        const auto& lines = engine::Log::Lines();
        return std::count_if(lines.begin(), lines.end(), [](const engine::LogLine& l) {
            return l.level == engine::LogLevel::Warning;
        });
    }
};

TEST_F(DesktopSettingsTest, WhatIsSavedComesBackAndTheFileIsNotTheGamesOwn) {
    DesktopSettings s;
    s.lookSensitivityX = 2.5f;
    s.lookSensitivityY = 0.75f;
    s.invertY = true;
    s.fieldOfView = 90;
    s.musicVolume = 0.25f;
    s.soundVolume = 0;
    s.fullscreen = true;
    s.verticalSync = false;
    s.renderScale = 0.5f;
    s.windowWidth = 1600;
    s.windowHeight = 900;
    s.key(KeyAction::Jump) = KeyCode::J;
    s.key(KeyAction::Forward) = KeyCode::UpArrow;
    s.button(PadAction::Jump) = GamepadButton::RightShoulder;
    // Stops here on failure, since loading after a failed save would only produce misleading
    // mismatches below.
    ASSERT_TRUE(s.Save(dataDir()));
    EXPECT_TRUE(std::filesystem::exists(dataDir() / app::kDesktopSettingsFile));
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "a.bin"));

    const DesktopSettings back = DesktopSettings::Load(dataDir());
    // Equal text covers only what Serialize() writes. The single fields checked next would catch a
    // value missing from both texts.
    EXPECT_EQ(back.Serialize(), s.Serialize());
    EXPECT_FLOAT_EQ(back.lookSensitivityY, 0.75f);
    EXPECT_TRUE(back.invertY);
    EXPECT_EQ(back.windowWidth, 1600);
    EXPECT_EQ(back.keys, s.keys);
    EXPECT_EQ(back.pad, s.pad);
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(DesktopSettingsTest, AMissingFileGivesTheDefaults) {
    const DesktopSettings s = DesktopSettings::Load(dataDir());
    EXPECT_EQ(s.Serialize(), DesktopSettings{}.Serialize());
}

TEST_F(DesktopSettingsTest, DamagedEntriesAreLoggedAndKeepTheirDefaultsTheRestIsRead) {
    const DesktopSettings s = DesktopSettings::Parse(
        "# a comment\n"
        "look_sensitivity_x = 3\n"
        "look_sensitivity_y = fast\n"  // not a number
        "field_of_view = 400\n"        // out of range
        "invert_y = yes\n"             // not true/false
        "window_width = 1024\n"
        "window_height = -5\n"    // out of range
        "key.jump = NoSuchKey\n"  // not a key
        "key.crouch = X\n"
        "pad.reload = Triangle\n"   // not a pad button
        "music_volume 0.5\n"        // no '='
        "colour_depth = 32\n"       // names no setting
        "sound_volume = 0.5\r\n");  // Windows line end
    const DesktopSettings d;
    EXPECT_FLOAT_EQ(s.lookSensitivityX, 3);
    EXPECT_FLOAT_EQ(s.lookSensitivityY, d.lookSensitivityY);
    EXPECT_FLOAT_EQ(s.fieldOfView, d.fieldOfView);
    EXPECT_EQ(s.invertY, d.invertY);
    EXPECT_EQ(s.windowWidth, 1024);
    EXPECT_EQ(s.windowHeight, d.windowHeight);
    // Jump and Reload are compared with literal defaults, so changing either default means
    // changing this test too. The checks against d follow the defaults by themselves.
    EXPECT_EQ(s.keys.at(static_cast<std::size_t>(KeyAction::Jump)), KeyCode::Space);
    EXPECT_EQ(s.keys.at(static_cast<std::size_t>(KeyAction::Crouch)), KeyCode::X);
    EXPECT_EQ(s.pad.at(static_cast<std::size_t>(PadAction::Reload)), GamepadButton::West);
    EXPECT_FLOAT_EQ(s.musicVolume, d.musicVolume);
    // Needs the carriage return dropped before the number is read, as only the newline ends a
    // line.
    EXPECT_FLOAT_EQ(s.soundVolume, 0.5f);
    // One warning for each bad line: two bad numbers or ranges for look and view, invert_y,
    // window_height, key.jump, pad.reload, music_volume and colour_depth. The comment line and the
    // Windows line end add none.
    EXPECT_EQ(Warnings(), 8);
    const auto& lines = engine::Log::Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const engine::LogLine& l) {
        return l.text ==
               "Desktop settings: line 3 'look_sensitivity_y = fast' is damaged; the "
               "default is kept";
    }));
}

TEST_F(DesktopSettingsTest, TheBindingsPutTheActionsOnTheChosenKeysAndButtons) {
    DesktopSettings s;
    s.key(KeyAction::Jump) = KeyCode::J;
    s.key(KeyAction::Left) = KeyCode::Z;
    s.button(PadAction::Crouch) = GamepadButton::RightStick;
    const engine::KeyboardMouseBindings keys = s.KeyBindings();
    auto keyOf = [&](const char* button) {
        for (const auto& k : keys.keys) {
            if (k.button == button) return k.key;
        }
        // None stands for "no such binding", so a missing entry fails the comparison.
        return KeyCode::None;
    };
    EXPECT_EQ(keyOf("Jump"), KeyCode::J);
    // Fire2 was not changed above, so rebinding other actions must leave it on its default key.
    EXPECT_EQ(keyOf("Fire2"), KeyCode::LeftShift);
    EXPECT_EQ(keys.axes.at(0).axis, "Horizontal");
    // Moving left is the negative half of the Horizontal axis, which the test expects first in the
    // list.
    EXPECT_EQ(keys.axes.at(0).negative, KeyCode::Z);
    const engine::GamepadBindings pad = s.PadBindings();
    auto padOf = [&](const char* button) {
        for (const auto& b : pad.buttons) {
            if (b.button == button) return b.pad;
        }
        return GamepadButton::Count;
    };
    EXPECT_EQ(padOf("Crouch"), GamepadButton::RightStick);
    EXPECT_EQ(padOf("Jump"), GamepadButton::South);
    EXPECT_FALSE(pad.menuKeys.empty()) << "menus keep their d-pad, south and east";
}

}  // namespace
