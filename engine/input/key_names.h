#pragma once
// Names of keys and gamepad buttons as files and scripts write them: "Space", "LeftShift",
// "UpArrow", "Alpha1", "A", "F12"; "South", "DPadUp", "LeftShoulder".

#include <optional>
#include <string_view>

#include "engine/input/device_sources.h"
#include "engine/input/input.h"

namespace engine {

// "None" for KeyCode::None and out-of-range codes.
std::string_view KeyName(KeyCode key);
std::optional<KeyCode> KeyFromName(std::string_view name);

std::string_view GamepadButtonName(GamepadButton button);
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name);

}  // namespace engine
