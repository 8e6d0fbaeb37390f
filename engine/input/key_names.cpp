/*
 * Translates key and gamepad button codes to text and back through two constant tables, where a
 * code's integer value is the index of its name. Code to name is a bounds-checked lookup and name
 * to code a linear search. Both directions read the same table, so a valid key other than None
 * gets its own code back.
 */
#include "engine/input/key_names.h"

#include <array>

namespace engine {
namespace {

constexpr int kKeyCount = static_cast<int>(KeyCode::Count);

// The order must follow KeyCode's values: index 3 holds "Space", so the code with value 3 gets
// that name.
constexpr auto kKeyNames = std::to_array<std::string_view>({
    "None",        "Escape",  "Return",  "Space",     "Tab",       "Backspace",  "LeftShift",
    "LeftControl", "LeftAlt", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "Alpha0",
    "Alpha1",      "Alpha2",  "Alpha3",  "Alpha4",    "Alpha5",    "Alpha6",     "Alpha7",
    "Alpha8",      "Alpha9",  "A",       "B",         "C",         "D",          "E",
    "F",           "G",       "H",       "I",         "J",         "K",          "L",
    "M",           "N",       "O",       "P",         "Q",         "R",          "S",
    "T",           "U",       "V",       "W",         "X",         "Y",          "Z",
    "F1",          "F2",      "F3",      "F4",        "F5",        "F6",         "F7",
    "F8",          "F9",      "F10",     "F11",       "F12",
});
// Compares counts only; the order of the names is not checked.
static_assert(kKeyNames.size() == kKeyCount, "a name for every key");

constexpr int kPadCount = static_cast<int>(GamepadButton::Count);

constexpr auto kPadNames = std::to_array<std::string_view>({
    "South",
    "East",
    "West",
    "North",
    "LeftShoulder",
    "RightShoulder",
    "Back",
    "Start",
    "LeftStick",
    "RightStick",
    "DPadUp",
    "DPadDown",
    "DPadLeft",
    "DPadRight",
});
static_assert(kPadNames.size() == kPadCount, "a name for every pad button");

}  // namespace

std::string_view KeyName(KeyCode key) {
    const int i = static_cast<int>(key);
    return i > 0 && i < kKeyCount ? kKeyNames[static_cast<std::size_t>(i)] : kKeyNames[0];
}

std::optional<KeyCode> KeyFromName(std::string_view name) {
    // Starts at 1, so "None" gives nullopt rather than KeyCode::None. Matching is exact: "space"
    // finds nothing.
    for (int i = 1; i < kKeyCount; ++i) {
        if (kKeyNames[static_cast<std::size_t>(i)] == name) return static_cast<KeyCode>(i);
    }
    return std::nullopt;
}

std::string_view GamepadButtonName(GamepadButton button) {
    const int i = static_cast<int>(button);
    // Index 0 is a real button here, "South", so the fallback is a literal from outside the table.
    return i >= 0 && i < kPadCount ? kPadNames[static_cast<std::size_t>(i)] : "None";
}

std::optional<GamepadButton> GamepadButtonFromName(std::string_view name) {
    for (int i = 0; i < kPadCount; ++i) {
        if (kPadNames[static_cast<std::size_t>(i)] == name) return static_cast<GamepadButton>(i);
    }
    return std::nullopt;
}

}  // namespace engine
