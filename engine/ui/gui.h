#pragma once
// The immediate-mode GUI: behaviours draw labels, buttons and toggles from OnGUI in window
// pixel rectangles (origin top-left, +Y down). Each frame's pass sees the pointer events of
// that frame; what was drawn is recorded for the renderer.
//
// A button reacts to a release inside its rect after a press inside it (the press may come in
// an earlier frame); controls are told apart by the order they are drawn in within the pass.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {

struct GuiPointerEvent {
    enum class Type { Down, Move, Up };
    Type type = Type::Move;
    int pointerId = 0;
    Vector2 position;  // window pixels, +Y down
};

struct GuiDrawCommand {
    enum class Kind { Label, Box, Button, Toggle };
    Kind kind = Kind::Label;
    Rect rect;
    std::string text;
    Color color;      // GUI::color at the time it was drawn
    bool on = false;  // toggles
    bool hover = false;
    bool active = false;  // being pressed
    bool enabled = true;
};

class ImmediateGui {
  public:
    // Called by the UiSystem.
    void QueueEvent(const GuiPointerEvent& e);
    // Starts a pass: this frame's events become current, the draw list empties, GUI state resets.
    void BeginPass();

    void Label(const Rect& r, std::string_view text);
    void Box(const Rect& r, std::string_view text);
    bool Button(const Rect& r, std::string_view text);
    bool Toggle(const Rect& r, bool value, std::string_view text);

    std::span<const GuiDrawCommand> drawCommands() const { return {commands_.data(), drawn_}; }
    std::span<const GuiPointerEvent> events() const { return events_; }

  private:
    GuiDrawCommand& Record(GuiDrawCommand::Kind kind, const Rect& r, std::string_view text);
    // Runs this pass's events against a clickable control; true when it was clicked.
    bool Clickable(const Rect& r, GuiDrawCommand& cmd);

    std::vector<GuiPointerEvent> queued_;
    std::vector<GuiPointerEvent> events_;
    std::vector<GuiDrawCommand> commands_;
    std::size_t drawn_ = 0;
    int nextControl_ = 0;
    int hotControl_ = 0;  // 1-based control index being pressed; 0 none
    int hotPointer_ = 0;
    Vector2 pointer_;
    bool hasPointer_ = false;
};

// What behaviours call from OnGUI, on the current engine's GUI.
class GUI {
  public:
    static void Label(const Rect& r, std::string_view text);
    static void Box(const Rect& r, std::string_view text);
    static bool Button(const Rect& r, std::string_view text);
    static bool Toggle(const Rect& r, bool value, std::string_view text);

    // Tint of everything drawn after it is set; reset to white at the start of each pass.
    static inline Color color = Color::white();
    // While false, controls are drawn greyed and do not react; reset to true each pass.
    static inline bool enabled = true;
};

}  // namespace engine
