/*
 * Script commands that drive the UI: clicks, slider and scrollbar values, raw pointer events,
 * timed drags and waits for an object. RegisterUiScenarioCommands pairs each command word with a
 * factory that checks the arguments and builds a command object. The object's Run then does the
 * work, returning Step::Done when finished or Step::NeedsFrame to be run again after a frame. Only
 * the drag and the wait span frames; the drag keeps its state between calls in its own members.
 */
#include "app/ui_commands.h"

#include <memory>
#include <string>
#include <utility>

#include "app/scenario_script.h"
#include "engine/core/engine.h"
#include "engine/core/format.h"
#include "engine/ui/ui_system.h"

namespace app {
namespace {

// Pointer ids the scripts may use; the UI keeps a few more slots for itself.
constexpr std::uint64_t kMaxScriptPointerId = 9;
// The time-out of waits without one, as for the other waits.
constexpr double kDefaultTimeout = 10;

// Fails the line when the UI refused the action, with the UI's own reason when it logged one.
void FailUnlessLanded(ScenarioContext& context, bool landed, std::size_t logBefore,
                      const std::string& what) {
    // The caller takes logBefore before acting, so a longer log means its last line was written
    // during the action and can serve as the reason. With no new line the message ends at "did not
    // land".
    if (landed) return;
    std::string message = what + " did not land";
    const auto& lines = context.logLines();
    if (lines.size() > logBefore) message += " (" + lines.back() + ")";
    context.Fail(message);
}

class ClickCommand : public ScenarioCommand {
  public:
    explicit ClickCommand(std::string name) : name_(std::move(name)) {}
    Step Run(ScenarioContext& context) override {
        // Must be read before the click, or the UI's reason would already be counted and never
        // quoted.
        std::size_t before = context.logLines().size();
        bool landed = context.engine().System<engine::UiSystem>().ClickByName(name_);
        FailUnlessLanded(context, landed, before, "the click on '" + name_ + "'");
        return Step::Done;
    }

  private:
    std::string name_;
};

// One class serves both controls, since they differ only in which UI call sets the value.
class SetValueCommand : public ScenarioCommand {
  public:
    enum class Control { Slider, Scrollbar };
    SetValueCommand(Control control, std::string name, float value)
        : control_(control), name_(std::move(name)), value_(value) {}
    Step Run(ScenarioContext& context) override {
        engine::UiSystem& ui = context.engine().System<engine::UiSystem>();
        std::size_t before = context.logLines().size();
        bool landed = control_ == Control::Slider ? ui.SetSliderByName(name_, value_)
                                                  : ui.SetScrollbarByName(name_, value_);
        FailUnlessLanded(context, landed, before,
                         "setting '" + name_ + "' to " + engine::FormatFloat(value_));
        return Step::Done;
    }

  private:
    Control control_;
    std::string name_;
    float value_;
};

class PointerCommand : public ScenarioCommand {
  public:
    enum class Action { Down, Move, Up };
    PointerCommand(Action action, engine::Vector2 position, int id)
        : action_(action), position_(position), id_(id) {}
    Step Run(ScenarioContext& context) override {
        engine::UiSystem& ui = context.engine().System<engine::UiSystem>();
        switch (action_) {
            case Action::Down:
                // Only a press marks touch as the device in use, and it does so before the event
                // goes in; moves and releases leave the device as it is.
                context.engine().input().NoteDeviceUsed(engine::InputDevice::Touch);
                ui.PointerDown(id_, position_);
                break;
            case Action::Move:
                ui.PointerMove(id_, position_);
                break;
            case Action::Up:
                ui.PointerUp(id_, position_);
                break;
        }
        return Step::Done;
    }

  private:
    Action action_;
    engine::Vector2 position_;
    int id_;
};

// Frame 0 presses at the start; frames 1..n move to k/n of the way; the release at the end
// comes one frame after the last move, so controls that read movement per frame see it all.
class DragCommand : public ScenarioCommand {
  public:
    DragCommand(engine::Vector2 from, engine::Vector2 to, double seconds, int id)
        : from_(from), to_(to), seconds_(seconds), id_(id) {}
    // Called once per frame until it returns Done. With 4 steps from x = 0 to x = 100, the first
    // call presses at 0, frames 1 to 4 move to 25, 50, 75 and 100, and frame 5 releases at 100.
    Step Run(ScenarioContext& context) override {
        engine::UiSystem& ui = context.engine().System<engine::UiSystem>();
        const std::uint64_t steps = context.FramesFor(seconds_);
        const std::uint64_t frame = context.framesInCommand();
        if (!pressed_) {
            pressed_ = true;
            context.engine().input().NoteDeviceUsed(engine::InputDevice::Touch);
            ui.PointerDown(id_, from_);
            // With no steps the press falls through to the release in the same call, without a
            // move. This also means the division below is reached only when steps is above zero.
            if (steps > 0) return Step::NeedsFrame;
        } else if (frame <= steps) {
            float t = static_cast<float>(frame) / static_cast<float>(steps);
            at_ = from_ + (to_ - from_) * t;
            ui.PointerMove(id_, at_);
            return Step::NeedsFrame;
        }
        ui.PointerUp(id_, to_);
        // Cleared so that a later CutShort does not release the pointer a second time.
        pressed_ = false;
        return Step::Done;
    }
    // Ends a drag that is stopped midway, so the pointer is not left held down. It releases at the
    // last position reached rather than at the target, which the pointer never got to.
    bool CutShort(ScenarioContext& context) override {
        if (pressed_) context.engine().System<engine::UiSystem>().PointerUp(id_, at_);
        pressed_ = false;
        return true;
    }

  private:
    engine::Vector2 from_;
    engine::Vector2 to_;
    // Starts at the press point, so a drag cut short before its first move is released where it
    // was pressed. Members are initialised in declaration order, so this must stay below from_.
    engine::Vector2 at_ = from_;
    double seconds_;
    int id_;
    bool pressed_ = false;
};

// Waits until an object of that name is active: a screen that comes up after its cover.
class WaitActiveCommand : public ScenarioCommand {
  public:
    WaitActiveCommand(std::string name, double timeout)
        : name_(std::move(name)), timeout_(timeout) {}
    Step Run(ScenarioContext& context) override {
        // Looked up before the time-out is checked, so an object already active costs no frame,
        // and one that appears on the last frame still counts.
        if (context.engine().Find(name_)) return Step::Done;
        if (context.framesInCommand() < context.FramesFor(timeout_)) return Step::NeedsFrame;
        // The time-out is recorded as a failure and the command then finishes, rather than asking
        // for more frames.
        context.Fail("timed out after " + engine::FormatFloat(static_cast<float>(timeout_)) +
                     " s waiting for an active object named '" + name_ + "'");
        return Step::Done;
    }

  private:
    std::string name_;
    double timeout_;
};

// The id is optional and defaults to 0. The range is checked while the value is still 64 bits
// wide, so a huge number is refused rather than cut down by the cast to int: 9 passes, 10 throws.
int PointerId(const CommandArguments& a, std::size_t index) {
    if (a.size() <= index) return 0;
    std::uint64_t id = a.Count(index);
    if (id > kMaxScriptPointerId) {
        throw ScenarioParseError(0, "pointer id " + a.Text(index) + " is not from 0 to " +
                                        std::to_string(kMaxScriptPointerId));
    }
    return static_cast<int>(id);
}

// Takes two neighbouring arguments, so a drag reads its start from 0 and 1 and its end from 2 and
// 3.
engine::Vector2 Point(const CommandArguments& a, std::size_t index) {
    return {a.Number(index), a.Number(index + 1)};
}

}  // namespace

void RegisterUiScenarioCommands(ScenarioCommandRegistry& r) {
    r.Register("click", "click NAME", [](const CommandArguments& a) {
        // Each factory checks the count first, so the required arguments exist by the time they
        // are read by index.
        a.ExpectCount(1, 1);
        return std::make_unique<ClickCommand>(a.Text(0));
    });
    using Control = SetValueCommand::Control;
    r.Register("slider", "slider NAME VALUE", [](const CommandArguments& a) {
        a.ExpectCount(2, 2);
        return std::make_unique<SetValueCommand>(Control::Slider, a.Text(0), a.Number(1));
    });
    r.Register("scrollbar", "scrollbar NAME VALUE", [](const CommandArguments& a) {
        a.ExpectCount(2, 2);
        return std::make_unique<SetValueCommand>(Control::Scrollbar, a.Text(0), a.Number(1));
    });
    r.Register("wait-active", "wait-active NAME [TIMEOUT]", [](const CommandArguments& a) {
        a.ExpectCount(1, 2);
        return std::make_unique<WaitActiveCommand>(a.Text(0),
                                                   a.size() > 1 ? a.Seconds(1) : kDefaultTimeout);
    });
    using Action = PointerCommand::Action;
    // Builds one factory per action. The action is captured by value because the returned lambda
    // outlives this call.
    auto pointer = [](Action action) {
        return [action](const CommandArguments& a) -> std::unique_ptr<ScenarioCommand> {
            a.ExpectCount(2, 3);
            return std::make_unique<PointerCommand>(action, Point(a, 0), PointerId(a, 2));
        };
    };
    r.Register("pointer-down", "pointer-down X Y [ID]", pointer(Action::Down));
    r.Register("pointer-move", "pointer-move X Y [ID]", pointer(Action::Move));
    r.Register("pointer-up", "pointer-up X Y [ID]", pointer(Action::Up));
    r.Register("drag", "drag X1 Y1 X2 Y2 SECONDS [ID]", [](const CommandArguments& a) {
        // Two points fill arguments 0 to 3 and the duration is 4; a sixth argument, if given, is
        // the pointer id.
        a.ExpectCount(5, 6);
        return std::make_unique<DragCommand>(Point(a, 0), Point(a, 2), a.Seconds(4),
                                             PointerId(a, 5));
    });
}

}  // namespace app
