#pragma once
// The player's words for the keys, mouse buttons and pad controls that hold a game input, for
// texts that tell the player what to press ("Aim: right mouse button", "Jump: A"). An input is
// a button or axis name ("Fire1", "CycleWeapons"); an axis name with "+" or "-" after it names
// only that direction ("Vertical+" is forward), by its first key. Alternatives are joined
// "Q/E or Tab".

#include <string>
#include <string_view>

#include "engine/input/device_sources.h"

namespace engine {

// "Shift", "Space", "1", "Up", "F5": a key as a keyboard's cap shows it.
std::string_view KeyLabel(KeyCode key);
// "A", "B", "X", "Y", "LB", "RB", "left stick press", "d-pad up": as a common pad prints them.
std::string_view PadButtonLabel(GamepadButton button);

// Empty when nothing in the table holds the input.
std::string KeyboardControlName(const KeyboardMouseBindings& bindings, std::string_view input);
std::string GamepadControlName(const GamepadBindings& bindings, std::string_view input);

}  // namespace engine
