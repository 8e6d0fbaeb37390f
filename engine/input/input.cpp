/*
 * Merges the input sources into one frame and works out which buttons and keys went down or up
 * since the frame before. Sample clears the merged frame, lets each source add to it in
 * registration order, then compares the result with the stored held state. The Get methods read
 * what the last Sample left, so their answers hold still until the next one. Sample must run once
 * a frame: a second run would end the down and up edges early. The static Input calls forward to
 * the current engine's system.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace engine {

// Names stay in the maps with 0 or false instead of being erased. Sample needs this: a button no
// longer fed must still be visited as not held, or its release would go unseen.
void InputFrame::Clear() {
    for (auto& [name, value] : axes) value = 0;
    for (auto& [name, held] : buttons) held = false;
    std::fill(std::begin(keys), std::end(keys), false);
    std::fill(std::begin(mouseButtons), std::end(mouseButtons), false);
    hasPointer = false;
}

// Magnitude decides, not sign: -0.8 replaces 0.5. On equal magnitudes the value fed first stays.
void InputFrame::SetAxis(std::string_view name, float value) {
    auto it = axes.find(std::string(name));
    if (it == axes.end()) {
        axes.emplace(std::string(name), value);
    } else if (std::fabs(value) > std::fabs(it->second)) {
        it->second = value;  // the strongest source wins
    }
}

void InputFrame::HoldButton(std::string_view name) {
    auto it = buttons.find(std::string(name));
    if (it == buttons.end()) {
        buttons.emplace(std::string(name), true);
    } else {
        it->second = true;
    }
}

// Held state is read only at Feed, so a press and release between two samples leaves no trace.
// TapButton is the call for a short press.
void ScriptedInput::PressButton(std::string_view name) {
    held_[std::string(name)] = true;
}
void ScriptedInput::ReleaseButton(std::string_view name) {
    held_[std::string(name)] = false;
}
// Several taps of one name before a sample merge into one. Taps in two frames running read as one
// long hold with a single down edge, so a repeated press needs a frame without a tap between.
void ScriptedInput::TapButton(std::string_view name) {
    taps_.emplace_back(name);
}
void ScriptedInput::SetAxis(std::string_view name, float value) {
    axes_[std::string(name)] = value;
}
void ScriptedInput::ClearAxis(std::string_view name) {
    axes_[std::string(name)] = 0;
}
void ScriptedInput::PressKey(KeyCode key) {
    keyTaps_.push_back(key);
}
// The key indexes the array directly, so it has to be a KeyCode below Count.
void ScriptedInput::HoldKey(KeyCode key, bool held) {
    keys_[static_cast<int>(key)] = held;
}
void ScriptedInput::SetMouseButton(int button, bool held) {
    if (button >= 0 && button < 3) mouse_[button] = held;
}
// The pointer is fed every frame from now on. Sources registered later overwrite it when they have
// a position of their own.
void ScriptedInput::SetPointer(Vector2 position) {
    pointer_ = position;
    hasPointer_ = true;
}
void ScriptedInput::ReleaseAll() {
    for (auto& [n, h] : held_) h = false;
    for (auto& [n, v] : axes_) v = 0;
    std::fill(std::begin(keys_), std::end(keys_), false);
    std::fill(std::begin(mouse_), std::end(mouse_), false);
}

void ScriptedInput::Feed(InputFrame& frame) {
    for (auto& [name, value] : axes_) {
        if (value != 0) frame.SetAxis(name, value);
    }
    for (auto& [name, held] : held_) {
        if (held) frame.HoldButton(name);
    }
    for (auto& name : taps_) frame.HoldButton(name);
    // Emptying the list after feeding it is what limits a tap to one frame.
    taps_.clear();
    for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k) frame.keys[k] |= keys_[k];
    for (KeyCode k : keyTaps_) frame.keys[static_cast<int>(k)] = true;
    keyTaps_.clear();
    for (int b = 0; b < 3; ++b) frame.mouseButtons[b] |= mouse_[b];
    if (hasPointer_) {
        frame.pointerPosition = pointer_;
        frame.hasPointer = true;
    }
}

// The scripted source is fed first, so it wins axis ties. The list points into this object, which
// therefore must not be copied or moved.
InputSystem::InputSystem() {
    sources_.push_back(&scripted_);
}

// A source already in the list keeps its place and is not fed twice in a frame.
void InputSystem::AddSource(InputSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) {
        sources_.push_back(source);
    }
}

void InputSystem::RemoveSource(InputSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void InputSystem::Sample(std::uint64_t) {
    // Saved so that a frame in which no source has a pointer keeps the last known position.
    Vector2 lastPointer = merged_.pointerPosition;
    merged_.Clear();
    for (InputSource* s : sources_) s->Feed(merged_);
    if (!merged_.hasPointer) merged_.pointerPosition = lastPointer;
    for (auto& [name, state] : buttons_) {
        state.down = false;
        state.up = false;
    }
    for (auto& [name, held] : merged_.buttons) {
        // A name seen for the first time starts as not held, so its first press gives a down edge.
        // Both edges have to be computed before held is overwritten. Held over three frames and
        // then let go, a button reads down in the first and up in the fourth.
        ButtonState& s = buttons_[name];
        s.down = held && !s.held;
        s.up = !held && s.held;
        s.held = held;
    }
    for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k) {
        bool now = merged_.keys[k];
        keysDown_[k] = now && !keysPrev_[k];
        keysUp_[k] = !now && keysPrev_[k];
        // After this line keysPrev_ holds the current frame's state. GetKey reads it as such, and
        // the next Sample uses it as the previous one.
        keysPrev_[k] = now;
    }
    for (int b = 0; b < 3; ++b) {
        bool now = merged_.mouseButtons[b];
        mouseDown_[b] = now && !mousePrev_[b];
        mouseUp_[b] = !now && mousePrev_[b];
        mousePrev_[b] = now;
    }
}

float InputSystem::GetAxis(std::string_view name) const {
    auto it = merged_.axes.find(std::string(name));
    // A nonzero axis goes before the button. With the default bindings, Q alone reads as 1 on
    // CycleWeapons, while a wheel step down reads as -1 even with Q held.
    if (it != merged_.axes.end() && it->second != 0) return it->second;
    // A button of the same name reads as a 0/1 axis ("Fire1", "CycleWeapons").
    return GetButton(name) ? 1.0f : 0.0f;
}

bool InputSystem::GetButton(std::string_view name) const {
    auto it = buttons_.find(std::string(name));
    return it != buttons_.end() && it->second.held;
}
bool InputSystem::GetButtonDown(std::string_view name) const {
    auto it = buttons_.find(std::string(name));
    return it != buttons_.end() && it->second.down;
}
bool InputSystem::GetButtonUp(std::string_view name) const {
    auto it = buttons_.find(std::string(name));
    return it != buttons_.end() && it->second.up;
}
// keysPrev_ was brought up to date at the end of Sample, so this is the present state, not last
// frame's.
bool InputSystem::GetKey(KeyCode key) const {
    return keysPrev_[static_cast<int>(key)];
}
bool InputSystem::GetKeyDown(KeyCode key) const {
    return keysDown_[static_cast<int>(key)];
}
bool InputSystem::GetKeyUp(KeyCode key) const {
    return keysUp_[static_cast<int>(key)];
}
// A number outside 0..2 reads as not pressed.
bool InputSystem::GetMouseButton(int b) const {
    return b >= 0 && b < 3 && mousePrev_[b];
}
bool InputSystem::GetMouseButtonDown(int b) const {
    return b >= 0 && b < 3 && mouseDown_[b];
}
bool InputSystem::GetMouseButtonUp(int b) const {
    return b >= 0 && b < 3 && mouseUp_[b];
}

namespace {
// Without a current engine, the calls read an idle system that nothing here samples, so axes are 0
// and buttons and keys are up.
InputSystem& Current() {
    if (Engine* e = Engine::Current()) return e->input();
    static InputSystem none;
    return none;
}
}  // namespace

float Input::GetAxis(std::string_view n) {
    return Current().GetAxis(n);
}
float Input::GetAxisRaw(std::string_view n) {
    return Current().GetAxisRaw(n);
}
bool Input::GetButton(std::string_view n) {
    return Current().GetButton(n);
}
bool Input::GetButtonDown(std::string_view n) {
    return Current().GetButtonDown(n);
}
bool Input::GetButtonUp(std::string_view n) {
    return Current().GetButtonUp(n);
}
bool Input::GetKey(KeyCode k) {
    return Current().GetKey(k);
}
bool Input::GetKeyDown(KeyCode k) {
    return Current().GetKeyDown(k);
}
bool Input::GetKeyUp(KeyCode k) {
    return Current().GetKeyUp(k);
}
bool Input::GetMouseButton(int b) {
    return Current().GetMouseButton(b);
}
bool Input::GetMouseButtonDown(int b) {
    return Current().GetMouseButtonDown(b);
}
bool Input::GetMouseButtonUp(int b) {
    return Current().GetMouseButtonUp(b);
}
Vector2 Input::mousePosition() {
    return Current().pointerPosition();
}

// The first source with a name for the input answers, in registration order. The scripted source
// keeps the base version, which returns an empty string, so it is passed over.
std::string InputSystem::ControlName(std::string_view input, InputDevice device) const {
    for (const InputSource* source : sources_) {
        if (source == nullptr) continue;
        std::string name = source->ControlName(input, device);
        if (!name.empty()) return name;
    }
    return {};
}

}  // namespace engine
