/*
 * Turns an input's name into text telling the player which control to use, from the current
 * bindings. Parse splits off an optional direction sign, the two ControlName functions look for
 * bindings that match the remaining name, and the label functions give each control its short
 * name. Alternatives gathers the labels, so the order of the searches is the order in the text. An
 * input with no matching binding gives an empty string.
 */
#include "engine/input/control_names.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/input/key_names.h"

namespace engine {
namespace {

// The axis and the direction an input names: "Vertical+" is Vertical, +1; "Fire1" is itself, 0.
struct Wanted {
    // Views the caller's text, so a Wanted must not outlive the input it was parsed from.
    std::string_view name;
    int direction = 0;
};
Wanted Parse(std::string_view input) {
    // Only one trailing sign is taken off, so "Vertical-" gives Vertical, -1.
    if (!input.empty() && (input.back() == '+' || input.back() == '-')) {
        return {input.substr(0, input.size() - 1), input.back() == '+' ? 1 : -1};
    }
    return {input, 0};
}

// Collects alternatives once each, in order, and joins them "a, b or c".
class Alternatives {
  public:
    void Add(std::string name) {
        // Dropping empty names lets the label functions return nothing for an unknown control
        // without leaving a stray separator.
        if (name.empty() || std::find(names_.begin(), names_.end(), name) != names_.end()) return;
        names_.push_back(std::move(name));
    }
    std::string Joined() const {
        std::string text;
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (i > 0) text += i + 1 == names_.size() ? " or " : ", ";
            text += names_[i];
        }
        return text;
    }

  private:
    std::vector<std::string> names_;
};

std::string_view MouseButtonLabel(int button) {
    switch (button) {
        case 0:
            return "left mouse button";
        case 1:
            return "right mouse button";
        case 2:
            return "middle mouse button";
        default:
            return {};
    }
}

// Both axes of a stick share one label, so callers may pass either, and an input bound to both is
// named once.
std::string_view PadAxisLabel(GamepadAxis axis) {
    switch (axis) {
        case GamepadAxis::LeftTrigger:
            return "LT";
        case GamepadAxis::RightTrigger:
            return "RT";
        case GamepadAxis::LeftX:
        case GamepadAxis::LeftY:
            return "left stick";
        case GamepadAxis::RightX:
        case GamepadAxis::RightY:
            return "right stick";
        case GamepadAxis::Count:
            break;
    }
    return {};
}

}  // namespace

std::string_view KeyLabel(KeyCode key) {
    switch (key) {
        case KeyCode::Escape:
            return "Esc";
        case KeyCode::Return:
            return "Enter";
        case KeyCode::LeftShift:
            return "Shift";
        case KeyCode::LeftControl:
            return "Ctrl";
        case KeyCode::LeftAlt:
            return "Alt";
        case KeyCode::UpArrow:
            return "Up";
        case KeyCode::DownArrow:
            return "Down";
        case KeyCode::LeftArrow:
            return "Left";
        case KeyCode::RightArrow:
            return "Right";
        default:
            break;
    }
    const std::string_view name = KeyName(key);
    // The length test limits this to "Alpha" plus one character: "Alpha7" becomes "7".
    if (name.size() == 6 && name.starts_with("Alpha")) return name.substr(5);  // the digit
    return name;
}

std::string_view PadButtonLabel(GamepadButton button) {
    constexpr auto kLabels = std::to_array<std::string_view>({
        "A",
        "B",
        "X",
        "Y",
        "LB",
        "RB",
        "Back",
        "Start",
        "left stick press",
        "right stick press",
        "d-pad up",
        "d-pad down",
        "d-pad left",
        "d-pad right",
    });
    // Labels are looked up by enum value, so the table must follow GamepadButton's order. This
    // check catches a missing or extra label, but not a swapped one.
    static_assert(kLabels.size() == static_cast<std::size_t>(GamepadButton::Count));
    const auto index = static_cast<std::size_t>(button);
    return index < kLabels.size() ? kLabels[index] : std::string_view();
}

// Searches mouse buttons, axes, keys and then mouse look. A directed input can match only an axis,
// since the other searches require direction 0.
std::string KeyboardControlName(const KeyboardMouseBindings& bindings, std::string_view input) {
    const Wanted wanted = Parse(input);
    Alternatives names;
    for (const MouseButtonBinding& m : bindings.mouseButtons) {
        if (wanted.direction == 0 && m.button == wanted.name)
            names.Add(std::string(MouseButtonLabel(m.mouseButton)));
    }
    for (const KeyAxisBinding& a : bindings.axes) {
        // An axis lacking either key is skipped whole, even if the wanted direction has one.
        if (a.axis != wanted.name || a.negative == KeyCode::None || a.positive == KeyCode::None)
            continue;
        // One direction is named by its first key alone: "W A S D", not every arrow beside.
        if (wanted.direction != 0) {
            // With S negative and W positive, "Vertical+" returns "W" at once, while plain
            // "Vertical" adds "S/W" and goes on to further bindings.
            return std::string(KeyLabel(wanted.direction > 0 ? a.positive : a.negative));
        } else {
            names.Add(std::string(KeyLabel(a.negative)) + "/" + std::string(KeyLabel(a.positive)));
        }
    }
    for (const KeyButtonBinding& k : bindings.keys) {
        if (wanted.direction == 0 && k.button == wanted.name && k.key != KeyCode::None)
            names.Add(std::string(KeyLabel(k.key)));
    }
    if (wanted.direction == 0 && (wanted.name == bindings.lookX || wanted.name == bindings.lookY))
        names.Add("mouse");
    return names.Joined();
}

std::string GamepadControlName(const GamepadBindings& bindings, std::string_view input) {
    const Wanted wanted = Parse(input);
    Alternatives names;
    // The sign is ignored for sticks, so "Vertical+" and "Vertical" both give "left stick" when
    // that axis is bound to movement.
    if (wanted.name == bindings.moveX || wanted.name == bindings.moveY)
        names.Add(std::string(PadAxisLabel(GamepadAxis::LeftX)));
    if (wanted.name == bindings.lookX || wanted.name == bindings.lookY)
        names.Add(std::string(PadAxisLabel(GamepadAxis::RightX)));
    // Triggers and buttons have no direction, so a signed input can only name a stick.
    if (wanted.direction == 0) {
        for (const GamepadTriggerBinding& t : bindings.triggers) {
            if (t.button == wanted.name) names.Add(std::string(PadAxisLabel(t.axis)));
        }
        for (const GamepadButtonBinding& b : bindings.buttons) {
            if (b.button == wanted.name) names.Add(std::string(PadButtonLabel(b.pad)));
        }
    }
    return names.Joined();
}

}  // namespace engine
