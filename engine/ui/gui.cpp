/*
 * Runs immediate-mode controls: pointer events queue up between passes, BeginPass makes them
 * current, and each control call then records a draw command and checks those events itself.
 * Controls have no identity but their call order within a pass, so a press carries over to the
 * next pass only if the same calls come before the control. The hot control is the one holding a
 * press, from the down event to its release. The static GUI functions forward to the current
 * engine's instance.
 */
#include "engine/ui/gui.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace engine {

void ImmediateGui::QueueEvent(const GuiPointerEvent& e) {
    // Without frames nothing takes the queue; keep only the recent part.
    constexpr std::size_t kMaxQueued = 1024;
    // Drops the oldest half at once, so a full queue of 1024 shrinks to 512 before the new event
    // joins.
    if (queued_.size() >= kMaxQueued)
        queued_.erase(queued_.begin(), queued_.begin() + kMaxQueued / 2);
    queued_.push_back(e);
}

void ImmediateGui::BeginPass() {
    // A release that no control took (its control was not drawn) still ends the press.
    if (hotControl_ != 0) {
        // events_ still holds the previous pass's events here, so this must come before the swap;
        // the controls have already had their chance at the release.
        for (const auto& e : events_) {
            if (e.type == GuiPointerEvent::Type::Up && e.pointerId == hotPointer_) hotControl_ = 0;
        }
    }
    events_.swap(queued_);
    queued_.clear();
    for (const auto& e : events_) {
        pointer_ = e.position;
        // The last event decides. A lifted touch leaves nothing to hover with, while a negative
        // id, the mouse, still hovers after its button goes up.
        hasPointer_ = e.type != GuiPointerEvent::Type::Up || e.pointerId < 0;
    }
    // Only the count is reset; the commands stay for reuse, so entries from drawn_ onwards are
    // left over from earlier passes.
    drawn_ = 0;
    nextControl_ = 0;
    GUI::color = Color::white();
    GUI::enabled = true;
}

GuiDrawCommand& ImmediateGui::Record(GuiDrawCommand::Kind kind, const Rect& r,
                                     std::string_view text) {
    if (drawn_ == commands_.size()) commands_.emplace_back();
    GuiDrawCommand& cmd = commands_[drawn_++];
    cmd.kind = kind;
    cmd.rect = r;
    cmd.text.assign(text);  // keeps the string's storage from frame to frame
    cmd.color = GUI::color;
    // The slot may hold an earlier pass's command, so the flags that only some controls set must
    // be cleared here.
    cmd.on = false;
    cmd.hover = hasPointer_ && r.Contains(pointer_);
    cmd.active = false;
    cmd.enabled = GUI::enabled;
    return cmd;
}

bool ImmediateGui::Clickable(const Rect& r, GuiDrawCommand& cmd) {
    // Taken even when the GUI is disabled, so disabling a control does not renumber those after
    // it. Counting starts at 1 because 0 means no hot control.
    int id = ++nextControl_;
    bool clicked = false;
    if (GUI::enabled) {
        // Events are replayed in order, so a press and release arriving in the same pass still
        // make a click.
        for (const auto& e : events_) {
            if (e.type == GuiPointerEvent::Type::Down && hotControl_ == 0 &&
                r.Contains(e.position)) {
                hotControl_ = id;
                hotPointer_ = e.pointerId;
            } else if (e.type == GuiPointerEvent::Type::Up && hotControl_ == id &&
                       e.pointerId == hotPointer_) {
                hotControl_ = 0;
                // A release outside the rectangle ends the press without a click, but does not
                // undo a click found earlier in this pass.
                clicked = clicked || r.Contains(e.position);
            }
        }
    }
    cmd.active = hotControl_ == id;
    return clicked;
}

void ImmediateGui::Label(const Rect& r, std::string_view text) {
    Record(GuiDrawCommand::Kind::Label, r, text);
}

void ImmediateGui::Box(const Rect& r, std::string_view text) {
    Record(GuiDrawCommand::Kind::Box, r, text);
}

bool ImmediateGui::Button(const Rect& r, std::string_view text) {
    GuiDrawCommand& cmd = Record(GuiDrawCommand::Kind::Button, r, text);
    return Clickable(r, cmd);
}

bool ImmediateGui::Toggle(const Rect& r, bool value, std::string_view text) {
    GuiDrawCommand& cmd = Record(GuiDrawCommand::Kind::Toggle, r, text);
    if (Clickable(r, cmd)) value = !value;
    cmd.on = value;
    return value;
}

namespace {
ImmediateGui* CurrentGui() {
    Engine* e = Engine::Current();
    return e != nullptr ? &e->System<UiSystem>().gui() : nullptr;
}
}  // namespace

void GUI::Label(const Rect& r, std::string_view text) {
    if (auto* g = CurrentGui()) g->Label(r, text);
}
void GUI::Box(const Rect& r, std::string_view text) {
    if (auto* g = CurrentGui()) g->Box(r, text);
}
bool GUI::Button(const Rect& r, std::string_view text) {
    auto* g = CurrentGui();
    return g != nullptr && g->Button(r, text);
}
bool GUI::Toggle(const Rect& r, bool value, std::string_view text) {
    auto* g = CurrentGui();
    // Without an engine the value comes back unchanged, so the caller's state does not flip.
    return g != nullptr ? g->Toggle(r, value, text) : value;
}

}  // namespace engine
