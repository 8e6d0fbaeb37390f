#pragma once
// The desktop's own settings, beside the game's: look, field of view, volumes, key and gamepad
// bindings, display and the window's last size. They live in "desktop_settings.cfg" in the
// data directory, one "name = value" a line, replaced whole on every save. Reading is lenient:
// a damaged or out-of-range entry is logged and its default kept; unknown names are skipped.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/input/device_sources.h"
#include "engine/input/input.h"

namespace app {

inline constexpr const char* kDesktopSettingsFile = "desktop_settings.cfg";

// The actions a player can put on other keys, in the order the settings screen lists them.
enum class KeyAction {
    Forward,
    Back,
    Left,
    Right,
    Run,
    Jump,
    Crouch,
    Reload,
    Grenade,
    Melee,
    Use,
    PreviousWeapon,
    NextWeapon,
    Count
};
inline constexpr int kKeyActionCount = static_cast<int>(KeyAction::Count);

// The actions on gamepad buttons.
enum class PadAction { Jump, Crouch, Reload, NextWeapon, Grenade, Melee, Run, Use, Count };
inline constexpr int kPadActionCount = static_cast<int>(PadAction::Count);

struct KeyActionInfo {
    const char* id;     // the name in the file, after "key." or "pad."
    const char* label;  // what the settings screen shows
};
const KeyActionInfo& Info(KeyAction action);
const KeyActionInfo& Info(PadAction action);

struct DesktopSettings {
    float lookSensitivityX = 1;  // 0.1 to 5
    float lookSensitivityY = 1;
    bool invertY = false;
    float fieldOfView = 60;  // vertical degrees at the game's normal zoom, 50 to 100
    float musicVolume = 1;   // 0 to 1
    float soundVolume = 1;
    bool fullscreen = false;
    bool verticalSync = true;
    float renderScale = 1;  // 0.5 to 1: the 3-D view's share of the window's pixels
    int windowWidth = 1280;
    int windowHeight = 720;
    std::array<engine::KeyCode, kKeyActionCount> keys = DefaultKeys();
    std::array<engine::GamepadButton, kPadActionCount> pad = DefaultPad();

    static std::array<engine::KeyCode, kKeyActionCount> DefaultKeys();
    static std::array<engine::GamepadButton, kPadActionCount> DefaultPad();

    engine::KeyCode& key(KeyAction a) { return keys.at(static_cast<std::size_t>(a)); }
    engine::GamepadButton& button(PadAction a) { return pad.at(static_cast<std::size_t>(a)); }

    // The keyboard's table: the bound keys, the arrows beside W/A/S/D, Tab for the next
    // weapon, F10 to quit, the left button fires and the right one aims.
    engine::KeyboardMouseBindings KeyBindings() const;
    // The gamepad's table with the bound buttons.
    engine::GamepadBindings PadBindings() const;

    std::string Serialize() const;
    // Reads what it can from the text; every damaged line is logged and leaves its default.
    static DesktopSettings Parse(std::string_view text);

    // From the data directory; defaults when the file is missing.
    static DesktopSettings Load(const std::filesystem::path& dataDir);
    // Replaces the file whole; false (logged) when it could not be written.
    bool Save(const std::filesystem::path& dataDir) const;
};

}  // namespace app
