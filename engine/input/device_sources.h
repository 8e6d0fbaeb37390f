#pragma once
// Input sources for desktop devices: keyboard and mouse, and gamepads. Each maps its device to
// the game's named axes and buttons through a table that can be changed, and passes keys and
// mouse buttons through as they are (the Back key is Escape).
//
// The desktop program feeds them from its window events between frames; a press and release
// between two frames still reads as one press. Look axes ("Mouse X", "Mouse Y") are rates:
// the movement since the last frame over that frame's length, times a scale, times the input
// layer's lookSensitivity, with "Mouse Y" flipped when invertY is set. Positive "Mouse Y"
// looks up.
//
// A source adds itself to the engine's input when made and removes itself when destroyed, so
// it must not outlive the engine.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input.h"

namespace engine {

class Engine;

// ---- keyboard and mouse ----

struct KeyAxisBinding {
    std::string axis;
    KeyCode negative;
    KeyCode positive;
};
struct KeyButtonBinding {
    std::string button;
    KeyCode key;
};
struct MouseButtonBinding {
    std::string button;
    int mouseButton;  // 0 left, 1 right, 2 middle
};

struct KeyboardMouseBindings {
    std::vector<KeyAxisBinding> axes;
    std::vector<KeyButtonBinding> keys;
    std::vector<MouseButtonBinding> mouseButtons;
    std::string lookX = "Mouse X";
    std::string lookY = "Mouse Y";
    // Wheel steps read as this axis for the frame (+1 a step up).
    std::string wheelAxis = "CycleWeapons";

    // W/A/S/D and the arrows move; the mouse looks, left button fires, right button aims;
    // Shift runs, Space jumps, C crouches, R reloads, G throws a grenade, V strikes, E acts,
    // Q, Tab or the wheel cycle weapons, F10 quits.
    static KeyboardMouseBindings Defaults();
};

class KeyboardMouseSource : public InputSource {
  public:
    explicit KeyboardMouseSource(
        Engine& engine, KeyboardMouseBindings bindings = KeyboardMouseBindings::Defaults());
    ~KeyboardMouseSource() override;
    KeyboardMouseSource(const KeyboardMouseSource&) = delete;
    KeyboardMouseSource& operator=(const KeyboardMouseSource&) = delete;

    KeyboardMouseBindings bindings;
    // Axis units per pixel per second of mouse movement.
    float mouseLookScale = 0.0035f;
    // The program turns mouse look off while the pointer is free (menus).
    bool lookEnabled = true;

    void SetKey(KeyCode key, bool down);
    void SetMouseButton(int button, bool down);
    // Relative motion in pixels, +X right, +Y up.
    void AddMouseMotion(Vector2 pixels);
    void AddMouseWheel(float steps);
    // Where the pointer is, in canvas space.
    void SetMousePosition(Vector2 canvasPoint);
    // Lets go of everything (the window lost focus).
    void ReleaseAll();

    void Feed(InputFrame& frame) override;
    std::string ControlName(std::string_view input, InputDevice device) const override;

  private:
    static constexpr int kKeys = static_cast<int>(KeyCode::Count);
    Engine& engine_;
    bool keyHeld_[kKeys] = {};
    bool keyTapped_[kKeys] = {};
    bool mouseHeld_[3] = {};
    bool mouseTapped_[3] = {};
    Vector2 motion_;
    float wheel_ = 0;
    Vector2 position_;
    bool hasPosition_ = false;
};

// ---- gamepads ----

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
enum class GamepadButton {
    South,
    East,
    West,
    North,
    LeftShoulder,
    RightShoulder,
    Back,
    Start,
    LeftStick,
    RightStick,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    Count
};

struct GamepadButtonBinding {
    std::string button;
    GamepadButton pad;
};
struct GamepadTriggerBinding {
    std::string button;
    GamepadAxis axis;
    float threshold;  // held at or above this
};
struct GamepadKeyBinding {
    KeyCode key;
    GamepadButton pad;
};

struct GamepadBindings {
    std::string moveX = "Horizontal";
    std::string moveY = "Vertical";
    std::string lookX = "Mouse X";
    std::string lookY = "Mouse Y";
    std::vector<GamepadButtonBinding> buttons;
    std::vector<GamepadTriggerBinding> triggers;
    std::vector<GamepadKeyBinding> keys;
    // Stick movement within this radius reads as none; beyond it the range is stretched.
    float deadZone = 0.15f;
    // Look axis per unit of right-stick deflection.
    float lookRate = 2.5f;
    // While the source is in its menu mode these buttons press keys instead of their play
    // bindings, and the left stick pushed past menuStickThreshold presses the arrow keys.
    std::vector<GamepadKeyBinding> menuKeys;
    float menuStickThreshold = 0.5f;

    // Left stick moves, right stick looks; right trigger fires, left trigger aims; South jumps,
    // East crouches, West reloads, North cycles weapons, left shoulder throws a grenade, right
    // shoulder strikes, left stick press runs, d-pad up acts; Start and Back are the Back key.
    // In menus the d-pad is the arrows, South is Return and East is the Back key.
    static GamepadBindings Defaults();
};

class GamepadSource : public InputSource {
  public:
    explicit GamepadSource(Engine& engine, GamepadBindings bindings = GamepadBindings::Defaults());
    ~GamepadSource() override;
    GamepadSource(const GamepadSource&) = delete;
    GamepadSource& operator=(const GamepadSource&) = delete;

    GamepadBindings bindings;
    // The game is in its menus (no player look): the menu keys apply.
    bool menus = false;

    // Sticks -1..1 with +X right and +Y up; triggers 0..1.
    void SetAxis(GamepadAxis axis, float value);
    void SetButton(GamepadButton button, bool down);
    // The pad went away: everything reads as released.
    void Disconnect();

    void Feed(InputFrame& frame) override;
    std::string ControlName(std::string_view input, InputDevice device) const override;

  private:
    Vector2 Stick(GamepadAxis x, GamepadAxis y) const;
    bool TakenByMenus(GamepadButton pad) const;
    static constexpr int kAxes = static_cast<int>(GamepadAxis::Count);
    static constexpr int kButtons = static_cast<int>(GamepadButton::Count);
    Engine& engine_;
    float axes_[kAxes] = {};
    bool held_[kButtons] = {};
    bool tapped_[kButtons] = {};
};

}  // namespace engine
