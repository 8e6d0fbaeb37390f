#pragma once
// Window events into the game: keyboard, mouse and gamepads feed the device input sources;
// mouse presses and touches become the UI's pointer events (window pixels to canvas space),
// which also drive the on-screen touch controls. The house-ad overlay sees pointers first.
//
// Each use of a device tells the input layer which one the player is on: the touch controls show
// from the first touch and hide again at the keyboard, mouse or gamepad.
//
// The mouse looks (relative motion) while the program has captured the pointer for play, or
// while a button pressed on the game, not on the UI, is held.

#include <SDL.h>

#include <array>
#include <vector>

#include "engine/input/device_sources.h"
#include "engine/input/input.h"

namespace engine {
class Engine;
class LocalAdSdk;
class UiSystem;
}  // namespace engine

namespace app {

class HouseAdOverlay;

// The key an SDL scancode stands for; KeyCode::None for keys the game has no name for.
engine::KeyCode KeyFromScancode(SDL_Scancode scancode);

// The gamepad button an SDL controller button stands for; false for others.
bool PadButtonFromSdl(Uint8 sdlButton, engine::GamepadButton& out);

// The desktop's keys: WASD or arrows move, Shift runs, Space jumps, C crouches, R reloads,
// G throws a grenade, V strikes, F acts, Q and E (or the wheel, or Tab) cycle weapons,
// F10 quits; the left button fires, the right one aims.
engine::KeyboardMouseBindings DesktopKeyBindings();

class DesktopInput {
  public:
    DesktopInput(engine::Engine& engine, HouseAdOverlay& ads);
    ~DesktopInput();
    DesktopInput(const DesktopInput&) = delete;
    DesktopInput& operator=(const DesktopInput&) = delete;

    // The window's size in the coordinates its events use; also the UI's screen size.
    void SetWindowSize(int width, int height);
    void HandleEvent(const SDL_Event& event);
    // Lets go of every key, button and pointer (the window lost focus).
    void ReleaseAll();

    // Whether mouse motion turns the view now (the program puts the mouse in relative mode).
    bool looking() const;
    // The program captured the pointer for play (or let it go): presses go to the game and
    // motion only looks; the UI sees the pointer leave.
    void SetPointerCaptured(bool captured);
    bool pointerCaptured() const { return captured_; }

    engine::KeyboardMouseSource& keyboardMouse() { return keyboard_; }
    engine::GamepadSource& gamepad() { return gamepad_; }

  private:
    static constexpr int kMaxFingers = 10;
    engine::Vector2 ToCanvas(float windowX, float windowY) const;
    void MouseButton(const SDL_MouseButtonEvent& e, bool down);
    void MouseMotion(const SDL_MouseMotionEvent& e);
    void Finger(const SDL_TouchFingerEvent& e);
    void Key(const SDL_KeyboardEvent& e, bool down);
    void ControllerAdded(int deviceIndex);
    void ControllerRemoved(SDL_JoystickID id);
    int FingerSlot(SDL_FingerID finger, bool claim);
    void UsedDevice(engine::InputDevice device);

    engine::Engine& engine_;
    engine::UiSystem& ui_;
    engine::LocalAdSdk& sdk_;
    HouseAdOverlay& ads_;
    engine::KeyboardMouseSource keyboard_;
    engine::GamepadSource gamepad_;
    int windowWidth_ = 1280;
    int windowHeight_ = 720;
    std::array<bool, 3> gameButton_{};  // held buttons whose press went to the game
    bool uiPointerDown_ = false;
    bool captured_ = false;
    bool adPress_ = false;
    std::array<SDL_FingerID, kMaxFingers> fingers_{};
    std::array<bool, kMaxFingers> fingerUsed_{};
    std::vector<SDL_GameController*> controllers_;
};

}  // namespace app
