/*
 * Converts the desktop settings to and from text and builds the input binding tables from them.
 * Tables at the top tie each name in the file to a field, with a range for numbers; Serialize
 * walks them to write and Apply to read, so the two stay in step. Load reads the file and hands
 * the text to Parse, which splits it into lines and gives each entry to Apply. Parse starts from a
 * default object, so an entry that is absent or rejected needs no further handling.
 */
#include "app/desktop/desktop_settings.h"

#include <sstream>

#include "app/text_trim.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/input/key_names.h"
#include "engine/services/atomic_file.h"

namespace app {

using engine::GamepadButton;
using engine::KeyCode;

namespace {

// Indexed by KeyAction, so the rows must follow the enum's order. A new action needs its row here
// and its key in DefaultKeys; a missing row would still compile and leave null names. Changing an
// id makes entries in existing files unknown.
constexpr std::array<KeyActionInfo, kKeyActionCount> kKeyActions = {{
    {"forward", "Move forward"},
    {"back", "Move back"},
    {"left", "Move left"},
    {"right", "Move right"},
    {"run", "Run / scope"},
    {"jump", "Jump"},
    {"crouch", "Crouch"},
    {"reload", "Reload"},
    {"grenade", "Throw grenade"},
    {"melee", "Melee"},
    {"use", "Use (doors)"},
    {"previous_weapon", "Previous weapon"},
    {"next_weapon", "Next weapon"},
}};

// Indexed by PadAction, as is kPadButtons below; the three lists must keep the same order, or a
// pad button would trigger another action.
constexpr std::array<KeyActionInfo, kPadActionCount> kPadActions = {{
    {"jump", "Jump"},
    {"crouch", "Crouch"},
    {"reload", "Reload"},
    {"next_weapon", "Next weapon"},
    {"grenade", "Throw grenade"},
    {"melee", "Melee"},
    {"run", "Run / scope"},
    {"use", "Use (doors)"},
}};

// The game's button each pad action holds.
constexpr std::array<const char*, kPadActionCount> kPadButtons = {
    "Jump", "Crouch", "Reload", "CycleWeapons", "ThrowGrenade", "Melee", "Fire2", "Action"};

// Pairs a name in the file with a pointer to the member it sets, so adding a number takes one row
// and no new parsing code. Both limits are accepted values.
struct FloatEntry {
    const char* name;
    float DesktopSettings::*field;
    float min, max;
};
constexpr FloatEntry kFloats[] = {
    {"look_sensitivity_x", &DesktopSettings::lookSensitivityX, 0.1f, 5},
    {"look_sensitivity_y", &DesktopSettings::lookSensitivityY, 0.1f, 5},
    {"field_of_view", &DesktopSettings::fieldOfView, 50, 100},
    {"music_volume", &DesktopSettings::musicVolume, 0, 1},
    {"sound_volume", &DesktopSettings::soundVolume, 0, 1},
    {"render_scale", &DesktopSettings::renderScale, 0.5f, 1},
};
struct BoolEntry {
    const char* name;
    bool DesktopSettings::*field;
};
constexpr BoolEntry kBools[] = {
    {"invert_y", &DesktopSettings::invertY},
    {"fullscreen", &DesktopSettings::fullscreen},
    {"vertical_sync", &DesktopSettings::verticalSync},
};
struct IntEntry {
    const char* name;
    int DesktopSettings::*field;
    int min, max;
};
constexpr IntEntry kInts[] = {
    {"window_width", &DesktopSettings::windowWidth, 160, 16384},
    {"window_height", &DesktopSettings::windowHeight, 160, 16384},
};

// Applies one "name = value" entry; false when the value is damaged or out of range.
bool Apply(DesktopSettings& s, std::string_view name, std::string_view value, bool& known) {
    known = true;
    for (const FloatEntry& e : kFloats) {
        if (name != e.name) continue;
        std::optional<float> v = engine::ParseFloat(value);
        // Written as a negated "in range" so that NaN, which fails every comparison, is rejected
        // too.
        if (!v || !(*v >= e.min && *v <= e.max)) return false;
        s.*e.field = *v;
        return true;
    }
    for (const BoolEntry& e : kBools) {
        if (name != e.name) continue;
        // Only these two spellings are accepted; "True" or "1" counts as damaged.
        if (value != "true" && value != "false") return false;
        s.*e.field = value == "true";
        return true;
    }
    for (const IntEntry& e : kInts) {
        if (name != e.name) continue;
        std::optional<int> v = engine::ParseInt(value);
        if (!v || *v < e.min || *v > e.max) return false;
        s.*e.field = *v;
        return true;
    }
    // The four characters of the prefix are cut off and the rest is matched to an id: "key.jump"
    // leaves "jump", row 5, so keys[5] is set. An id that matches no row falls through and is
    // reported as unknown, not damaged.
    if (name.starts_with("key.")) {
        for (int i = 0; i < kKeyActionCount; ++i) {
            if (name.substr(4) != kKeyActions[static_cast<std::size_t>(i)].id) continue;
            std::optional<KeyCode> key = engine::KeyFromName(value);
            if (!key) return false;
            s.keys[static_cast<std::size_t>(i)] = *key;
            return true;
        }
    }
    if (name.starts_with("pad.")) {
        for (int i = 0; i < kPadActionCount; ++i) {
            if (name.substr(4) != kPadActions[static_cast<std::size_t>(i)].id) continue;
            std::optional<GamepadButton> button = engine::GamepadButtonFromName(value);
            if (!button) return false;
            s.pad[static_cast<std::size_t>(i)] = *button;
            return true;
        }
    }
    // Returns true because an unknown name is not a damaged value; the caller tells them apart by
    // known.
    known = false;
    return true;
}

}  // namespace

// at() throws for a value outside the table, such as KeyAction::Count.
const KeyActionInfo& Info(KeyAction a) {
    return kKeyActions.at(static_cast<std::size_t>(a));
}
const KeyActionInfo& Info(PadAction a) {
    return kPadActions.at(static_cast<std::size_t>(a));
}

// The keys are listed by position in KeyAction's order: the fourth, D, belongs to Right.
std::array<KeyCode, kKeyActionCount> DesktopSettings::DefaultKeys() {
    return {KeyCode::W,     KeyCode::S, KeyCode::A, KeyCode::D, KeyCode::LeftShift,
            KeyCode::Space, KeyCode::C, KeyCode::R, KeyCode::G, KeyCode::V,
            KeyCode::F,     KeyCode::Q, KeyCode::E};
}

std::array<GamepadButton, kPadActionCount> DesktopSettings::DefaultPad() {
    return {GamepadButton::South,     GamepadButton::East,         GamepadButton::West,
            GamepadButton::North,     GamepadButton::LeftShoulder, GamepadButton::RightShoulder,
            GamepadButton::LeftStick, GamepadButton::DPadUp};
}

// Rows that share a name add alternatives, so the arrows keep moving the player however the
// movement keys are bound. Arrows, Tab, F10 and the mouse buttons are fixed here and cannot be
// changed through the settings. Axis rows put Left before Right and Back before Forward; swapping
// a pair would reverse the movement.
engine::KeyboardMouseBindings DesktopSettings::KeyBindings() const {
    auto k = [this](KeyAction a) { return keys.at(static_cast<std::size_t>(a)); };
    engine::KeyboardMouseBindings b;
    b.axes = {
        {"Horizontal", k(KeyAction::Left), k(KeyAction::Right)},
        {"Horizontal", KeyCode::LeftArrow, KeyCode::RightArrow},
        {"Vertical", k(KeyAction::Back), k(KeyAction::Forward)},
        {"Vertical", KeyCode::DownArrow, KeyCode::UpArrow},
        {"CycleWeapons", k(KeyAction::PreviousWeapon), k(KeyAction::NextWeapon)},
    };
    b.keys = {
        {"Fire2", k(KeyAction::Run)},
        {"Jump", k(KeyAction::Jump)},
        {"Crouch", k(KeyAction::Crouch)},
        {"Reload", k(KeyAction::Reload)},
        {"ThrowGrenade", k(KeyAction::Grenade)},
        {"Melee", k(KeyAction::Melee)},
        {"Action", k(KeyAction::Use)},
        {"CycleWeapons", KeyCode::Tab},
        {"Quit", KeyCode::F10},
    };
    b.mouseButtons = {{"Fire1", 0}, {"Aim", 1}};
    return b;
}

engine::GamepadBindings DesktopSettings::PadBindings() const {
    engine::GamepadBindings b = engine::GamepadBindings::Defaults();
    // Only the default buttons are dropped, and the rest of the default table stays. Without this,
    // a default button would go on working beside the one the player chose.
    b.buttons.clear();
    for (int i = 0; i < kPadActionCount; ++i) {
        b.buttons.push_back(
            {kPadButtons[static_cast<std::size_t>(i)], pad[static_cast<std::size_t>(i)]});
    }
    return b;
}

// Writes every setting, changed or not, under the names Apply looks up. The first line starts with
// '#', which Parse skips.
std::string DesktopSettings::Serialize() const {
    std::ostringstream out;
    out << "# Scrapline desktop settings (the game's own are in a.bin)\n";
    for (const FloatEntry& e : kFloats)
        out << e.name << " = " << engine::FormatFloat(this->*e.field) << '\n';
    for (const BoolEntry& e : kBools)
        out << e.name << " = " << (this->*e.field ? "true" : "false") << '\n';
    for (const IntEntry& e : kInts) out << e.name << " = " << this->*e.field << '\n';
    for (int i = 0; i < kKeyActionCount; ++i) {
        out << "key." << kKeyActions[static_cast<std::size_t>(i)].id << " = "
            << engine::KeyName(keys[static_cast<std::size_t>(i)]) << '\n';
    }
    for (int i = 0; i < kPadActionCount; ++i) {
        out << "pad." << kPadActions[static_cast<std::size_t>(i)].id << " = "
            << engine::GamepadButtonName(pad[static_cast<std::size_t>(i)]) << '\n';
    }
    return out.str();
}

// Entries may come in any order, and when a name appears twice the later valid one wins. Lines are
// counted before blanks and comments are skipped, so the number in a warning matches the file.
DesktopSettings DesktopSettings::Parse(std::string_view text) {
    DesktopSettings s;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a final newline, end is npos: substr then takes all that remains, and the next
        // line empties text so the loop ends.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        line = TrimBlanks(line);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t eq = line.find('=');
        const std::string where =
            "Desktop settings: line " + std::to_string(lineNumber) + " '" + std::string(line) + "'";
        if (eq == std::string_view::npos) {
            engine::Log::Warning(where + " is damaged; skipped");
            continue;
        }
        // Splits at the first '=', so any further one belongs to the value. Blanks around both
        // parts are dropped, which lets "name=value" read the same as "name = value".
        const std::string_view name = TrimBlanks(line.substr(0, eq));
        const std::string_view value = TrimBlanks(line.substr(eq + 1));
        bool known = true;
        if (!Apply(s, name, value, known)) {
            engine::Log::Warning(where + " is damaged; the default is kept");
        } else if (!known) {
            engine::Log::Warning(where + " names no setting; skipped");
        }
    }
    return s;
}

// An empty file gives the same result as a missing one, since Parse then returns its untouched
// defaults.
DesktopSettings DesktopSettings::Load(const std::filesystem::path& dataDir) {
    std::optional<std::string> text = engine::ReadFileContents(dataDir / kDesktopSettingsFile);
    return text ? Parse(*text) : DesktopSettings{};
}

bool DesktopSettings::Save(const std::filesystem::path& dataDir) const {
    return engine::ReplaceFileContents(dataDir / kDesktopSettingsFile, Serialize());
}

}  // namespace app
