#pragma once
// The desktop settings screen: an overlay the windowed program opens with F1 and draws itself
// through the immediate-mode GUI, over whatever the game shows. Three pages: "Look, sound and
// display", "Keys" and "Gamepad". Mouse clicks work its buttons; the arrows (or the d-pad) move
// the selected row and change its value, Enter (A) presses it, Escape (B) or F1 closes it. A
// binding row waits for the next key or pad button (Escape cancels); a key already in use
// moves to the action that gave it up. Every change is reported at once (the program applies
// it), and the program saves the settings when the screen closes.

#include <SDL.h>

#include <functional>

#include "app/desktop/desktop_settings.h"
#include "engine/core/math.h"

namespace engine {
class ImmediateGui;
}

namespace app {

class SettingsScreen {
  public:
    enum class Page { General, Keys, Gamepad, Count };

    // `changed` runs after every change.
    SettingsScreen(DesktopSettings& settings, std::function<void()> changed);

    bool isOpen() const { return open_; }
    void Open();
    void Close();

    // A window event. F1 toggles the screen; while it is open it takes every key, mouse and
    // pad event (mouse ones go to the GUI), so the game sees none. True when taken.
    bool HandleEvent(const SDL_Event& event, engine::ImmediateGui& gui);
    // Draws and runs its controls for a window of that size (call after the game's GUI pass).
    void Draw(engine::ImmediateGui& gui, engine::Vector2 windowSize);

    Page page() const { return page_; }
    int selectedRow() const { return selected_; }
    int rowCount() const;
    bool waitingForBinding() const { return waiting_; }

  private:
    enum class RowKind { Page, Number, Flag, Key, Pad, ResetKeys, ResetPad, Close };
    struct Row {
        RowKind kind = RowKind::Close;
        const char* label = "";
        float* number = nullptr;
        float min = 0, max = 1, step = 0.1f;
        bool percent = false;
        bool* flag = nullptr;
        int action = 0;
    };
    Row RowAt(int index) const;
    void Step(int row, int direction);  // Left/Right
    void Press(int row);                // Enter or a click
    void Bind(engine::KeyCode key);
    void Bind(engine::GamepadButton button);
    void Changed();
    bool Key(SDL_Scancode key);

    DesktopSettings& settings_;
    std::function<void()> changed_;
    bool open_ = false;
    Page page_ = Page::General;
    int selected_ = 0;
    bool waiting_ = false;
};

}  // namespace app
