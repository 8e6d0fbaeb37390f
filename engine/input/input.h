#pragma once
// The input registry: named virtual axes and buttons, keys and pointer buttons, sampled once
// at the start of every frame from any number of sources (scripted, keyboard and mouse,
// gamepads, on-screen controls).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class KeyCode : int {
    None = 0,
    Escape,
    Return,
    Space,
    Tab,
    Backspace,
    LeftShift,
    LeftControl,
    LeftAlt,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

// The kinds of device a player plays with. The touch controls show while touch was the last used.
enum class InputDevice { Touch, KeyboardMouse, Gamepad };

// What one source reports for the current frame.
struct InputFrame {
    std::unordered_map<std::string, float> axes;
    std::unordered_map<std::string, bool> buttons;  // held
    bool keys[static_cast<int>(KeyCode::Count)] = {};
    bool mouseButtons[3] = {};
    Vector2 pointerPosition;  // pixels of the virtual 1280x720 canvas
    bool hasPointer = false;

    void Clear();
    void SetAxis(std::string_view name, float value);
    void HoldButton(std::string_view name);
};

class InputSource {
  public:
    virtual ~InputSource() = default;
    // Adds this source's state for the frame that is starting.
    virtual void Feed(InputFrame& frame) = 0;
    // The player's words for what holds the game input `input` ("Fire1", "Horizontal", or an
    // axis with a direction: "Vertical+") on this source, when it is a source of `device`:
    // "right mouse button", "Q/E or Tab", "LT". Empty when this source does not hold it.
    virtual std::string ControlName(std::string_view input, InputDevice device) const {
        (void)input;
        (void)device;
        return {};
    }
};

// Input set by tests and the headless runner's scripts.
class ScriptedInput : public InputSource {
  public:
    void PressButton(std::string_view name);  // held until released
    void ReleaseButton(std::string_view name);
    void TapButton(std::string_view name);  // held for exactly one frame
    void SetAxis(std::string_view name, float value);
    void ClearAxis(std::string_view name);
    void PressKey(KeyCode key);  // held for exactly one frame
    void HoldKey(KeyCode key, bool held);
    void SetMouseButton(int button, bool held);
    void SetPointer(Vector2 position);
    void ReleaseAll();

    void Feed(InputFrame& frame) override;

  private:
    std::unordered_map<std::string, float> axes_;
    std::unordered_map<std::string, bool> held_;
    std::vector<std::string> taps_;
    std::vector<KeyCode> keyTaps_;
    bool keys_[static_cast<int>(KeyCode::Count)] = {};
    bool mouse_[3] = {};
    Vector2 pointer_;
    bool hasPointer_ = false;
};

class InputSystem {
  public:
    InputSystem();

    void AddSource(InputSource* source);  // not owned; remove before it dies
    void RemoveSource(InputSource* source);
    ScriptedInput& scripted() { return scripted_; }

    // Called by the engine at the start of a frame.
    void Sample(std::uint64_t frame);

    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const { return GetAxis(name); }
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vector2 pointerPosition() const { return merged_.pointerPosition; }

    // The look settings of the input layer: multiplier on "Mouse X"/"Mouse Y" from look
    // sources, and whether "Mouse Y" is inverted.
    float lookSensitivity = 1.0f;
    bool invertY = false;
    // Factors on top of lookSensitivity for each look axis (the desktop's own settings).
    float lookSensitivityX = 1.0f;
    float lookSensitivityY = 1.0f;

    // What holds `input` on the device in use, in the player's words (see
    // InputSource::ControlName); empty on touch and for inputs no source holds. Not for every
    // frame: it builds a string.
    std::string ControlName(std::string_view input) const {
        return ControlName(input, lastDevice_);
    }
    std::string ControlName(std::string_view input, InputDevice device) const;
    // Whoever changes a source's bindings says so here, so texts that name controls redo them.
    void NoteBindingsChanged() { ++bindingsRevision_; }
    std::uint64_t bindingsRevision() const { return bindingsRevision_; }

    // The device the player used last. Touch until a window's keyboard, mouse or gamepad says
    // otherwise: headless runs and phones show their touch controls.
    void NoteDeviceUsed(InputDevice device) { lastDevice_ = device; }
    InputDevice lastDevice() const { return lastDevice_; }
    bool touchInUse() const { return lastDevice_ == InputDevice::Touch; }

  private:
    InputDevice lastDevice_ = InputDevice::Touch;
    std::uint64_t bindingsRevision_ = 0;
    struct ButtonState {
        bool held = false;
        bool down = false;
        bool up = false;
    };
    std::vector<InputSource*> sources_;
    ScriptedInput scripted_;
    InputFrame merged_;
    InputFrame source_;
    std::unordered_map<std::string, ButtonState> buttons_;
    bool keysPrev_[static_cast<int>(KeyCode::Count)] = {};
    bool keysDown_[static_cast<int>(KeyCode::Count)] = {};
    bool keysUp_[static_cast<int>(KeyCode::Count)] = {};
    bool mousePrev_[3] = {};
    bool mouseDown_[3] = {};
    bool mouseUp_[3] = {};
};

// Static access to the current engine's input, in the words the game uses.
class Input {
  public:
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();
};

}  // namespace engine
