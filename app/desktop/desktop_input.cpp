/*
 * Turns SDL window events into game input, UI pointer events and presses on the ad overlay.
 * HandleEvent picks a handler by event type; the handler translates SDL's codes and coordinates,
 * then passes the result to the keyboard and mouse source, the gamepad source, the UI or the
 * overlay. A pointer press is offered in a fixed order, and flags remember who took it so that the
 * release reaches the same receiver. Those flags also decide whether mouse motion turns the view,
 * which is why handlers that change them refresh lookEnabled afterwards.
 */
#include "app/desktop/desktop_input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "app/desktop/desktop_settings.h"
#include "app/desktop/house_ads.h"
#include "engine/core/engine.h"
#include "engine/services/service_hub.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"

namespace app {

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::KeyCode;
using engine::Vector2;

// Letters, digits 1 to 9 and function keys are mapped by offset, which needs both enums to list
// them consecutively: SDL_SCANCODE_C is two past A, so it becomes the KeyCode two past KeyCode::A.
// Scancodes name physical positions, so bindings keep their place on the keyboard whatever the
// layout. Left and right modifiers share one KeyCode, as do Return and the keypad's Enter.
KeyCode KeyFromScancode(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
    // SDL places 0 after 9, so 0 cannot join this range and has its own case below.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::Escape;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::Return;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
            return KeyCode::LeftAlt;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        default:
            return KeyCode::None;
    }
}

// Builds the table from default settings; nothing is read from the settings file here.
engine::KeyboardMouseBindings DesktopKeyBindings() {
    return DesktopSettings{}.KeyBindings();
}

namespace {

// Mouse movement of fewer pixels than this in one event is a nudge, not the player at the mouse.
constexpr int kMouseUseThreshold = 3;
// Pad axes beyond this are the player at the pad (below it, the drift of a resting stick).
constexpr float kPadUseThreshold = 0.5f;

// SCRAPLINE_TOUCH=1 starts the window with the touch controls shown, as on a phone.
bool TouchAtStart() {
    // Only the exact value "1" counts; an unset variable or something like "true" leaves the touch
    // controls hidden at start.
    const char* value = std::getenv("SCRAPLINE_TOUCH");
    return value != nullptr && std::string_view(value) == "1";
}

// The result indexes gameButton_, which has three entries, and matches the button numbers in the
// bindings, where 0 fires and 1 aims. Further buttons give -1, which the caller must drop before
// indexing.
int MouseIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// SDL reports a stick pushed down as positive, while the game wants up as positive, so both Y axes
// get sign -1. When the result is false, out is left unset and must not be read.
bool PadAxis(Uint8 a, GamepadAxis& out, float& sign) {
    sign = 1;
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            out = GamepadAxis::LeftX;
            return true;
        case SDL_CONTROLLER_AXIS_LEFTY:
            out = GamepadAxis::LeftY, sign = -1;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            out = GamepadAxis::RightX;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            out = GamepadAxis::RightY, sign = -1;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            out = GamepadAxis::LeftTrigger;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            out = GamepadAxis::RightTrigger;
            return true;
        default:
            return false;
    }
}

}  // namespace

// The game names face buttons by position, SDL by their Xbox letters: A is the bottom one, so it
// becomes South. A false result leaves out untouched, so callers must check it before using the
// button.
bool PadButtonFromSdl(Uint8 b, GamepadButton& out) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            out = GamepadButton::South;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            out = GamepadButton::East;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            out = GamepadButton::West;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            out = GamepadButton::North;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            out = GamepadButton::LeftShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            out = GamepadButton::RightShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_BACK:
            out = GamepadButton::Back;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            out = GamepadButton::Start;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            out = GamepadButton::LeftStick;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            out = GamepadButton::RightStick;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            out = GamepadButton::DPadUp;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            out = GamepadButton::DPadDown;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            out = GamepadButton::DPadLeft;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            out = GamepadButton::DPadRight;
            return true;
        default:
            return false;
    }
}

// Keeps references to the engine, its UI system, the ad SDK and the overlay, so all of them must
// outlive this object. The keyboard starts on the default bindings.
DesktopInput::DesktopInput(engine::Engine& engine, HouseAdOverlay& ads)
    : engine_(engine),
      ui_(engine.System<engine::UiSystem>()),
      sdk_(engine.System<engine::ServiceHub>().localAds()),
      ads_(ads),
      keyboard_(engine, DesktopKeyBindings()),
      gamepad_(engine) {
    controllers_.reserve(4);
    // A desktop plays with keyboard and mouse until the first touch.
    if (!TouchAtStart()) UsedDevice(engine::InputDevice::KeyboardMouse);
}

void DesktopInput::UsedDevice(engine::InputDevice device) {
    engine_.input().NoteDeviceUsed(device);
}

DesktopInput::~DesktopInput() {
    for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
}

// A size below one pixel is ignored and the last good one kept, because finger positions are
// scaled by it and the UI lays out against it.
void DesktopInput::SetWindowSize(int width, int height) {
    if (width < 1 || height < 1) return;
    windowWidth_ = width;
    windowHeight_ = height;
    ui_.SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
}

Vector2 DesktopInput::ToCanvas(float x, float y) const {
    return ui_.ScreenToCanvas({x, y});
}

// True during capture or while a button whose press went to the game is held. It is computed from
// the flags each time, so lookEnabled has to be assigned again whenever one of them changes.
bool DesktopInput::looking() const {
    return captured_ ||
           std::any_of(gameButton_.begin(), gameButton_.end(), [](bool b) { return b; });
}

void DesktopInput::SetPointerCaptured(bool captured) {
    if (captured == captured_) return;
    captured_ = captured;
    if (captured) {
        // A UI press still in progress is ended off the canvas before the pointer disappears.
        // Clearing the flag also stops the later button release from sending a second PointerUp.
        if (uiPointerDown_) {
            ui_.PointerUp(engine::kMousePointerId, ui_.ScreenToCanvas({-1, -1}));
            uiPointerDown_ = false;
        }
        // Off the canvas: nothing stays highlighted under a pointer nobody sees.
        ui_.PointerMove(engine::kMousePointerId, ui_.ScreenToCanvas({-1, -1}));
    }
    keyboard_.lookEnabled = looking();
}

// Needed because releases that happen while the window has no focus may never arrive, which would
// leave keys or buttons stuck. Finger slots are forgotten too, so a late lift of an old finger
// finds no slot and is ignored. captured_ is left alone: if it is still set, the next mouse motion
// turns looking back on.
void DesktopInput::ReleaseAll() {
    keyboard_.ReleaseAll();
    ui_.ReleaseAllPointers();
    gameButton_ = {};
    uiPointerDown_ = false;
    adPress_ = false;
    fingerUsed_ = {};
    keyboard_.lookEnabled = false;
}

// Offers a press to the ad overlay first, then to the UI, and to the game only if neither took it.
// During capture the first two are skipped, since the pointer is hidden and its position means
// nothing.
void DesktopInput::MouseButton(const SDL_MouseButtonEvent& e, bool down) {
    if (e.which == SDL_TOUCH_MOUSEID) return;  // the touch itself arrives as a finger
    const int button = MouseIndex(e.button);
    if (button < 0) return;
    const Vector2 p = ToCanvas(static_cast<float>(e.x), static_cast<float>(e.y));
    const bool locked = captured_;
    if (down) {
        UsedDevice(engine::InputDevice::KeyboardMouse);
        if (!locked && ads_.PointerDown(p)) {
            adPress_ = true;
            return;
        }
        bool onUi = false;
        // Only the left button presses UI elements. The others merely test the position, so a
        // right click over a panel does not start aiming.
        if (!locked && button == 0) {
            onUi = ui_.PointerDown(engine::kMousePointerId, p);
            uiPointerDown_ = true;
        } else if (!locked) {
            onUi = ui_.IsPointerOverUi(p);
        }
        // Remembering the press makes a drag that began on the game keep turning the view, even
        // when it passes over the UI.
        if (!onUi) {
            gameButton_[static_cast<std::size_t>(button)] = true;
            keyboard_.SetMouseButton(button, true);
        }
    } else {
        // A release clears whatever the press may have set, without asking what lies under the
        // pointer now. A button pressed on the game and let go over a panel therefore does not
        // stay held.
        if (adPress_) {
            ads_.PointerUp(p, sdk_);
            adPress_ = false;
        }
        if (button == 0 && uiPointerDown_) {
            ui_.PointerUp(engine::kMousePointerId, p);
            uiPointerDown_ = false;
        }
        gameButton_[static_cast<std::size_t>(button)] = false;
        keyboard_.SetMouseButton(button, false);
    }
    keyboard_.lookEnabled = looking();
}

void DesktopInput::MouseMotion(const SDL_MouseMotionEvent& e) {
    if (e.which == SDL_TOUCH_MOUSEID) return;
    // The two distances are added: a move of (1, -1) sums to 2 and is ignored as a nudge, while
    // (2, 1) reaches 3 and marks the mouse as in use. Smaller moves still go through the code
    // below.
    if (std::abs(e.xrel) + std::abs(e.yrel) >= kMouseUseThreshold)
        UsedDevice(engine::InputDevice::KeyboardMouse);
    keyboard_.lookEnabled = looking();
    if (keyboard_.lookEnabled) {
        // SDL's +Y is down the window; looking up is +Y for the game.
        keyboard_.AddMouseMotion({static_cast<float>(e.xrel), -static_cast<float>(e.yrel)});
        // An uncaptured left press also opens a UI pointer, even when it landed on the game, so
        // its drag goes on to the UI as well as turning the view.
        if (!uiPointerDown_) return;  // the pointer stays where the press left it
    }
    const Vector2 p = ToCanvas(static_cast<float>(e.x), static_cast<float>(e.y));
    keyboard_.SetMousePosition(p);
    ui_.PointerMove(engine::kMousePointerId, p);
}

// Finds the slot a finger holds or, with claim, gives it the lowest free one. The slot doubles as
// the UI's pointer id, so it must stay the same for the whole touch. If fingers 7 and 9 hold slots
// 0 and 1 and 7 lifts, the next finger gets 0 while 9 keeps 1. An unknown finger without claim, or
// an eleventh at once, gets -1.
int DesktopInput::FingerSlot(SDL_FingerID finger, bool claim) {
    for (int i = 0; i < kMaxFingers; ++i) {
        if (fingerUsed_[static_cast<std::size_t>(i)] &&
            fingers_[static_cast<std::size_t>(i)] == finger)
            return i;
    }
    if (!claim) return -1;
    for (int i = 0; i < kMaxFingers; ++i) {
        if (!fingerUsed_[static_cast<std::size_t>(i)]) {
            fingerUsed_[static_cast<std::size_t>(i)] = true;
            fingers_[static_cast<std::size_t>(i)] = finger;
            return i;
        }
    }
    return -1;
}

// In a window 1280 wide, an x of 0.5 becomes pixel 640 before the conversion to canvas space.
void DesktopInput::Finger(const SDL_TouchFingerEvent& e) {
    // Finger positions are fractions of the window.
    const Vector2 p =
        ToCanvas(e.x * static_cast<float>(windowWidth_), e.y * static_cast<float>(windowHeight_));
    if (e.type == SDL_FINGERDOWN) {
        UsedDevice(engine::InputDevice::Touch);
        const int slot = FingerSlot(e.fingerId, true);
        if (slot < 0) return;
        // The overlay took the touch, so the slot goes back. Having no slot is how the release
        // below recognises the ad's finger, and it also keeps that finger's motion from reaching
        // the UI.
        if (ads_.PointerDown(p)) {
            fingerUsed_[static_cast<std::size_t>(slot)] = false;
            adPress_ = true;
            return;
        }
        ui_.PointerDown(slot, p);
        return;
    }
    // This must come before the general lookup, which drops fingers without a slot and would leave
    // the overlay's press unfinished.
    if (e.type == SDL_FINGERUP && adPress_ && FingerSlot(e.fingerId, false) < 0) {
        ads_.PointerUp(p, sdk_);
        adPress_ = false;
        return;
    }
    const int slot = FingerSlot(e.fingerId, false);
    if (slot < 0) return;
    if (e.type == SDL_FINGERMOTION) {
        ui_.PointerMove(slot, p);
    } else {
        ui_.PointerUp(slot, p);
        fingerUsed_[static_cast<std::size_t>(slot)] = false;
    }
}

// Auto-repeat is dropped, so holding a key counts as one press. Releases always go through to the
// keyboard source, even if an ad took the press, so a key cannot stay down.
void DesktopInput::Key(const SDL_KeyboardEvent& e, bool down) {
    if (down && e.repeat != 0) return;
    const KeyCode key = KeyFromScancode(e.keysym.scancode);
    if (key == KeyCode::None) return;
    if (down) UsedDevice(engine::InputDevice::KeyboardMouse);
    // Back closes a full-screen ad before the game sees it.
    if (down && key == KeyCode::Escape && ads_.Back(sdk_)) return;
    keyboard_.SetKey(key, down);
}

// SDL sends button and axis events only for opened controllers, so each handle is kept until the
// device is removed or this object is destroyed. All of them feed the same gamepad source.
void DesktopInput::ControllerAdded(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) controllers_.push_back(c);
}

// The removal event carries an instance id, not the device index the added event had, so the
// handle is found by asking each open controller for its id. The loop stops after erase because
// the iterator is no longer valid.
void DesktopInput::ControllerRemoved(SDL_JoystickID id) {
    for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == id) {
            SDL_GameControllerClose(*it);
            controllers_.erase(it);
            break;
        }
    }
    gamepad_.Disconnect();
}

void DesktopInput::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Key(e.key, e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            MouseButton(e.button, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEMOTION:
            MouseMotion(e.motion);
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            float steps = static_cast<float>(e.wheel.y);
            // With flipped ("natural") scrolling SDL reports the opposite sign; undoing it gives
            // the same steps for either system setting.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            if (steps != 0) keyboard_.AddMouseWheel(steps);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            Finger(e.tfinger);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            ControllerAdded(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            ControllerRemoved(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            GamepadButton b;
            if (PadButtonFromSdl(e.cbutton.button, b))
                gamepad_.SetButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
            // A button the game has no name for still shows that the player is at the pad.
            if (e.type == SDL_CONTROLLERBUTTONDOWN) UsedDevice(engine::InputDevice::Gamepad);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            GamepadAxis a;
            float sign = 1;
            if (PadAxis(e.caxis.axis, a, sign)) {
                // Raw values run from -32768 to 32767, so the lowest would divide to slightly less
                // than -1; the clamp keeps the range symmetrical.
                const float value =
                    std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
                gamepad_.SetAxis(a, sign * value);
                // The source gets every value, but only a firm push changes the active device: a
                // raw 16384 gives just over 0.5 and counts, 16383 does not.
                if (std::abs(value) > kPadUseThreshold) UsedDevice(engine::InputDevice::Gamepad);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace app
