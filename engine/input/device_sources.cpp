/*
 * Records raw key, mouse and pad events and turns them into the named axes and buttons of an input
 * frame. Between frames the setters only store: held flags follow the present state, tap flags
 * remember a press, and mouse motion and wheel steps add up. InputSystem::Sample then calls Feed,
 * which translates this through the binding tables into the shared InputFrame and uses up the
 * taps, motion and wheel. Both sources register in their constructors, and that order settles ties
 * on an axis. ControlName reads the same tables to name controls for the player.
 */
#include "engine/input/device_sources.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/control_names.h"

namespace engine {
namespace {

int Index(KeyCode k) {
    return static_cast<int>(k);
}
// None (0) fails here too, so a binding set to None does nothing, and a key that passes can index
// the key arrays.
bool ValidKey(KeyCode k) {
    return Index(k) > 0 && Index(k) < static_cast<int>(KeyCode::Count);
}

// Seconds the movement fed this frame was gathered over: the last frame's length.
float FrameSeconds(Engine& engine) {
    // Feed divides by this, so a frame of 0.0001 s or less counts as 1/60 s instead of producing a
    // huge or infinite look rate.
    float dt = engine.time().unscaledDeltaTime;
    return dt > 1e-4f ? dt : 1.0f / 60.0f;
}

}  // namespace

// ---- keyboard and mouse ----

KeyboardMouseBindings KeyboardMouseBindings::Defaults() {
    KeyboardMouseBindings b;
    // Two rows share each axis name and are applied in order. With D and LeftArrow held, the first
    // row's +1 stays, because SetAxis replaces a value only with a larger magnitude.
    b.axes = {
        {"Horizontal", KeyCode::A, KeyCode::D},
        {"Horizontal", KeyCode::LeftArrow, KeyCode::RightArrow},
        {"Vertical", KeyCode::S, KeyCode::W},
        {"Vertical", KeyCode::DownArrow, KeyCode::UpArrow},
    };
    // Rows with the same button are alternatives: Q or Tab holds CycleWeapons.
    b.keys = {
        {"Fire2", KeyCode::LeftShift}, {"Jump", KeyCode::Space},     {"Crouch", KeyCode::C},
        {"Reload", KeyCode::R},        {"ThrowGrenade", KeyCode::G}, {"Melee", KeyCode::V},
        {"Action", KeyCode::E},        {"CycleWeapons", KeyCode::Q}, {"CycleWeapons", KeyCode::Tab},
        {"Quit", KeyCode::F10},
    };
    b.mouseButtons = {{"Fire1", 0}, {"Aim", 1}};
    return b;
}

// The input system stores this object's address, so the source has to stay where it was built.
KeyboardMouseSource::KeyboardMouseSource(Engine& engine, KeyboardMouseBindings b)
    : bindings(std::move(b)), engine_(engine) {
    engine_.input().AddSource(this);
}

KeyboardMouseSource::~KeyboardMouseSource() {
    engine_.input().RemoveSource(this);
}

// A release clears only the held flag. The tap flag stays until Feed, which is how a key that went
// down and up between two frames still shows for one.
void KeyboardMouseSource::SetKey(KeyCode key, bool down) {
    if (!ValidKey(key)) return;
    keyHeld_[Index(key)] = down;
    if (down) keyTapped_[Index(key)] = true;
}

void KeyboardMouseSource::SetMouseButton(int button, bool down) {
    if (button < 0 || button >= 3) return;
    mouseHeld_[button] = down;
    if (down) mouseTapped_[button] = true;
}

// Several events in one frame add up, so Feed sees their total movement.
void KeyboardMouseSource::AddMouseMotion(Vector2 pixels) {
    motion_ += pixels;
}
void KeyboardMouseSource::AddMouseWheel(float steps) {
    wheel_ += steps;
}

// From the first call on, the position is fed every frame, even when the mouse rests.
void KeyboardMouseSource::SetMousePosition(Vector2 canvasPoint) {
    position_ = canvasPoint;
    hasPosition_ = true;
}

// Unfed motion and wheel steps are dropped too, so they can't turn the view or cycle weapons
// later. The last pointer position stays.
void KeyboardMouseSource::ReleaseAll() {
    std::fill(std::begin(keyHeld_), std::end(keyHeld_), false);
    std::fill(std::begin(mouseHeld_), std::end(mouseHeld_), false);
    motion_ = {};
    wheel_ = 0;
}

void KeyboardMouseSource::Feed(InputFrame& frame) {
    // Holds this device's keys only. The bindings below read it rather than frame.keys, which may
    // already contain keys from another source, such as a pad's Escape.
    bool keys[kKeys];
    for (int k = 0; k < kKeys; ++k) {
        keys[k] = keyHeld_[k] || keyTapped_[k];
        keyTapped_[k] = false;
        frame.keys[k] = frame.keys[k] || keys[k];
    }
    bool mouse[3];
    for (int b = 0; b < 3; ++b) {
        mouse[b] = mouseHeld_[b] || mouseTapped_[b];
        mouseTapped_[b] = false;
        frame.mouseButtons[b] = frame.mouseButtons[b] || mouse[b];
    }
    for (const auto& a : bindings.axes) {
        if (!ValidKey(a.negative) || !ValidKey(a.positive)) continue;
        // Opposite keys held together cancel to 0, and the axis is then left to other rows and
        // sources.
        float v = (keys[Index(a.positive)] ? 1.0f : 0.0f) - (keys[Index(a.negative)] ? 1.0f : 0.0f);
        if (v != 0) frame.SetAxis(a.axis, v);
    }
    for (const auto& k : bindings.keys) {
        if (ValidKey(k.key) && keys[Index(k.key)]) frame.HoldButton(k.button);
    }
    for (const auto& m : bindings.mouseButtons) {
        if (m.mouseButton >= 0 && m.mouseButton < 3 && mouse[m.mouseButton])
            frame.HoldButton(m.button);
    }
    if (lookEnabled && (motion_.x != 0 || motion_.y != 0)) {
        const InputSystem& settings = engine_.input();
        // Dividing by the frame length turns distance into speed, so the same hand speed reads
        // alike at any frame rate. With the scale at 0.0035, sensitivities of 1 and a 1/60 s
        // frame, 10 pixels right give 10 * 0.0035 * 60 = 2.1.
        float k = mouseLookScale * settings.lookSensitivity / FrameSeconds(engine_);
        frame.SetAxis(bindings.lookX, motion_.x * k * settings.lookSensitivityX);
        frame.SetAxis(bindings.lookY, motion_.y * k * settings.lookSensitivityY *
                                          (settings.invertY ? -1.0f : 1.0f));
    }
    // Cleared even while look is off, so movement made with a free pointer doesn't swing the view
    // when look comes back on.
    motion_ = {};
    if (wheel_ != 0) frame.SetAxis(bindings.wheelAxis, wheel_);
    wheel_ = 0;
    if (hasPosition_) {
        frame.pointerPosition = position_;
        frame.hasPointer = true;
    }
}

// An empty answer for another device lets InputSystem::ControlName go on to the next source.
std::string KeyboardMouseSource::ControlName(std::string_view input, InputDevice device) const {
    return device == InputDevice::KeyboardMouse ? KeyboardControlName(bindings, input)
                                                : std::string();
}

// ---- gamepads ----

GamepadBindings GamepadBindings::Defaults() {
    GamepadBindings b;
    b.buttons = {
        {"Jump", GamepadButton::South},
        {"Crouch", GamepadButton::East},
        {"Reload", GamepadButton::West},
        {"CycleWeapons", GamepadButton::North},
        {"ThrowGrenade", GamepadButton::LeftShoulder},
        {"Melee", GamepadButton::RightShoulder},
        {"Fire2", GamepadButton::LeftStick},
        {"Action", GamepadButton::DPadUp},
    };
    b.triggers = {{"Fire1", GamepadAxis::RightTrigger, 0.5f},
                  {"Aim", GamepadAxis::LeftTrigger, 0.5f}};
    // Feed applies these rows before it checks menus, so Start and Back press Escape in play and
    // in menus alike.
    b.keys = {{KeyCode::Escape, GamepadButton::Start}, {KeyCode::Escape, GamepadButton::Back}};
    b.menuKeys = {
        {KeyCode::UpArrow, GamepadButton::DPadUp},
        {KeyCode::DownArrow, GamepadButton::DPadDown},
        {KeyCode::LeftArrow, GamepadButton::DPadLeft},
        {KeyCode::RightArrow, GamepadButton::DPadRight},
        {KeyCode::Return, GamepadButton::South},
        {KeyCode::Escape, GamepadButton::East},
    };
    return b;
}

std::string GamepadSource::ControlName(std::string_view input, InputDevice device) const {
    return device == InputDevice::Gamepad ? GamepadControlName(bindings, input) : std::string();
}

GamepadSource::GamepadSource(Engine& engine, GamepadBindings b)
    : bindings(std::move(b)), engine_(engine) {
    engine_.input().AddSource(this);
}

GamepadSource::~GamepadSource() {
    engine_.input().RemoveSource(this);
}

void GamepadSource::SetAxis(GamepadAxis axis, float value) {
    int i = static_cast<int>(axis);
    // NaN is refused because it fails every comparison, so it would pass through the clamp and
    // spoil the stick's length.
    if (i < 0 || i >= kAxes || std::isnan(value)) return;
    bool trigger = axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger;
    axes_[i] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
}

void GamepadSource::SetButton(GamepadButton button, bool down) {
    int i = static_cast<int>(button);
    if (i < 0 || i >= kButtons) return;
    held_[i] = down;
    if (down) tapped_[i] = true;
}

// Pending taps go as well, so a press made just before the pad went away never reaches a frame.
void GamepadSource::Disconnect() {
    std::fill(std::begin(axes_), std::end(axes_), 0.0f);
    std::fill(std::begin(held_), std::end(held_), false);
    std::fill(std::begin(tapped_), std::end(tapped_), false);
}

// Works on the stick's length, not on each axis, so the direction is kept. With a dead zone of
// 0.15, a push of 0.575 to the right gives (0.575 - 0.15) / 0.85 = 0.5, and values rise from 0 at
// the edge without a jump.
Vector2 GamepadSource::Stick(GamepadAxis x, GamepadAxis y) const {
    Vector2 v{axes_[static_cast<int>(x)], axes_[static_cast<int>(y)]};
    float m = v.magnitude();
    // Staying below 1 keeps the divisor 1 - dz above zero.
    float dz = std::clamp(bindings.deadZone, 0.0f, 0.99f);
    // Catches a centred stick as well, so the division by m is never by zero.
    if (m <= dz) return {0, 0};
    // A corner reading of (1, 1) has length 1.41. The cap brings it to length 1, about 0.71 on
    // each axis.
    float stretched = std::min(1.0f, (m - dz) / (1 - dz));
    return v * (stretched / m);
}

// South, East and d-pad up have both a play and a menu binding by default. In menus this holds
// back the play one, so confirming with South doesn't also jump.
bool GamepadSource::TakenByMenus(GamepadButton pad) const {
    if (!menus) return false;
    for (const auto& k : bindings.menuKeys) {
        if (k.pad == pad) return true;
    }
    return false;
}

void GamepadSource::Feed(InputFrame& frame) {
    bool pressed[kButtons];
    for (int i = 0; i < kButtons; ++i) {
        pressed[i] = held_[i] || tapped_[i];
        tapped_[i] = false;
    }
    Vector2 move = Stick(GamepadAxis::LeftX, GamepadAxis::LeftY);
    if (move.x != 0) frame.SetAxis(bindings.moveX, move.x);
    if (move.y != 0) frame.SetAxis(bindings.moveY, move.y);
    Vector2 look = Stick(GamepadAxis::RightX, GamepadAxis::RightY);
    if (look.x != 0 || look.y != 0) {
        const InputSystem& settings = engine_.input();
        // Deflection is already a rate, so it isn't divided by the frame length as mouse motion
        // is. Full right with lookRate 2.5 and sensitivities of 1 gives 2.5.
        float k = bindings.lookRate * settings.lookSensitivity;
        frame.SetAxis(bindings.lookX, look.x * k * settings.lookSensitivityX);
        frame.SetAxis(bindings.lookY,
                      look.y * k * settings.lookSensitivityY * (settings.invertY ? -1.0f : 1.0f));
    }
    for (const auto& b : bindings.buttons) {
        int i = static_cast<int>(b.pad);
        if (i >= 0 && i < kButtons && pressed[i] && !TakenByMenus(b.pad))
            frame.HoldButton(b.button);
    }
    for (const auto& t : bindings.triggers) {
        int i = static_cast<int>(t.axis);
        if (i >= 0 && i < kAxes && axes_[i] >= t.threshold) frame.HoldButton(t.button);
    }
    auto pressKeys = [&](const std::vector<GamepadKeyBinding>& keys) {
        for (const auto& k : keys) {
            int i = static_cast<int>(k.pad);
            int key = static_cast<int>(k.key);
            if (i >= 0 && i < kButtons && pressed[i] && key > 0 &&
                key < static_cast<int>(KeyCode::Count)) {
                frame.keys[key] = true;
            }
        }
    };
    pressKeys(bindings.keys);
    if (!menus) return;
    pressKeys(bindings.menuKeys);
    // The dead zone is already taken out of move, so with 0.15 and 0.5 an arrow starts at a raw
    // push of 0.575 along one axis. A full diagonal gives 0.71 on both axes and presses two
    // arrows.
    const float t = bindings.menuStickThreshold;
    if (move.x <= -t) frame.keys[static_cast<int>(KeyCode::LeftArrow)] = true;
    if (move.x >= t) frame.keys[static_cast<int>(KeyCode::RightArrow)] = true;
    if (move.y >= t) frame.keys[static_cast<int>(KeyCode::UpArrow)] = true;
    if (move.y <= -t) frame.keys[static_cast<int>(KeyCode::DownArrow)] = true;
}

}  // namespace engine
