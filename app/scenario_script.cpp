/*
 * Turns a script's text into command objects and runs them between engine frames. ParseScenario
 * splits each line into words, and the registry's factory for the first word checks the arguments
 * and builds the command, so a bad line is rejected before anything runs. ScenarioExecutor then
 * calls Run on one command after another until one asks for a frame, and resumes there on the next
 * Advance. Commands reach scripted input, the frame count and the log through the shared
 * ScenarioContext. WatchLog must be called before log lines arrive, because RunLog discards old
 * lines and remembers matches only for watched texts.
 */
#include "app/scenario_script.h"

#include "app/debug_commands.h"
#include "app/text_trim.h"
#include "app/ui_commands.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/format.h"
#include "engine/input/input.h"
#include "engine/input/key_names.h"

namespace app {

// ---- context ----

// ---- run log ----

RunLog::RunLog(std::size_t keptLines) : ring_(std::max<std::size_t>(keptLines, 1)) {}

// Repeated texts share one entry, so several commands may look for the same words. Lines dropped
// before a text is added are not examined for it.
void RunLog::Watch(std::string_view text) {
    for (const Watched& w : watched_) {
        if (w.text == text) return;
    }
    watched_.push_back(Watched{std::string(text), false, {}});
}

const std::string& RunLog::Kept(std::size_t number) const {
    return ring_[number % ring_.size()];
}

// The static empty string lets a reference be returned before the first line. Otherwise the
// reference points into the ring, and its text changes once that slot is reused.
const std::string& RunLog::back() const {
    static const std::string none;
    return total_ == 0 ? none : Kept(total_ - 1);
}

// Keeps what later searches need from a line about to be overwritten. The flag serves AnyContains,
// which looks at the whole run, while the line numbers serve FindFrom, which matters only from
// waitCursor on.
void RunLog::Drop(const std::string& line, std::size_t number) {
    for (Watched& w : watched_) {
        if (line.find(w.text) == std::string::npos) continue;
        w.inDroppedLine = true;
        // The cursor only moves on: matches behind it are never needed again.
        while (!w.droppedMatches.empty() && w.droppedMatches.front() < waitCursor) {
            w.droppedMatches.pop_front();
        }
        if (number >= waitCursor) w.droppedMatches.push_back(number);
    }
}

void RunLog::Add(std::string_view line) {
    // Once the ring is full, the oldest line sits in the very slot the new one takes: with 4 slots
    // and 6 lines written, firstKept() is 2 and 6 % 4 is 2. Drop must therefore read it before the
    // assignment below.
    if (kept_ == ring_.size()) {
        Drop(Kept(firstKept()), firstKept());
    } else {
        // Grows together with total_ until the ring is full, which keeps firstKept() at 0 during
        // that time. After that only total_ grows and firstKept() moves up by one a line.
        ++kept_;
    }
    ring_[total_ % ring_.size()].assign(line);
    ++total_;
}

// Ignores waitCursor: a line that a wait has already passed still counts. A text that is not
// watched is searched for in the kept lines only.
bool RunLog::AnyContains(std::string_view text) const {
    for (const Watched& w : watched_) {
        if (w.text == text && w.inDroppedLine) return true;
    }
    for (std::size_t i = firstKept(); i < total_; ++i) {
        if (Kept(i).find(text) != std::string::npos) return true;
    }
    return false;
}

// Dropped lines have lower numbers than kept ones, so they are tried first to return the earliest
// match. Drop forgets matches behind waitCursor, so a `from` below the cursor can miss some;
// WaitLogCommand passes the cursor itself.
std::optional<std::size_t> RunLog::FindFrom(std::string_view text, std::size_t from) const {
    if (from < firstKept()) {
        for (const Watched& w : watched_) {
            if (w.text != text) continue;
            for (std::size_t number : w.droppedMatches) {
                if (number >= from) return number;
            }
        }
    }
    // Starting at the later of the two numbers avoids reading slots whose old lines are gone. If
    // `from` is equal to total_, the loop does not run and there is no match yet.
    for (std::size_t i = std::max(from, firstKept()); i < total_; ++i) {
        if (Kept(i).find(text) != std::string::npos) return i;
    }
    return std::nullopt;
}

// ---- context ----

ScenarioContext::ScenarioContext(engine::Engine& engine, int fps, RunLog& log, std::ostream& report,
                                 std::string sourceName)
    : engine_(engine), fps_(fps), log_(log), report_(report), sourceName_(std::move(sourceName)) {}

// The negated comparison also turns NaN into 0. Capping at kMaxSeconds bounds the product before
// it is cast to an integer. At 60 fps, 1.51 s is 90.6 frames and gives 91.
std::uint64_t FramesCovering(double seconds, int fps) {
    if (!(seconds > 0) || fps <= 0) return 0;
    // A little slack so that 1.5 s at 60 fps is 90 frames, not 91 through rounding noise.
    const double frames = std::ceil(std::min(seconds, kMaxSeconds) * fps - 1e-6);
    // A duration shorter than the slack rounds up to zero or below, and gives no frames.
    return frames > 0 ? static_cast<std::uint64_t>(frames) : 0;
}

std::uint64_t ScenarioContext::FramesFor(double seconds) const {
    return FramesCovering(seconds, fps_);
}

// If a key is pressed at frame 10, the same key is refused at 10 and 11 and accepted at 12, which
// leaves a frame between the two presses. A different key is refused at 10 but accepted at 11. A
// refusal changes no state, so the caller can simply ask again.
bool ScenarioContext::PressKeySeparately(engine::KeyCode key) {
    const std::uint64_t now = engine_.time().frameCount;
    if (pressedAny_ && (now == lastKeyFrame_ || (key == lastKey_ && now == lastKeyFrame_ + 1))) {
        return false;
    }
    engine_.input().scripted().PressKey(key);
    pressedAny_ = true;
    lastKey_ = key;
    lastKeyFrame_ = now;
    return true;
}

// Zero during a command's first Run, since BeginLine has just stored the current frame count. It
// grows only as the engine runs frames, not with the number of Run calls.
std::uint64_t ScenarioContext::framesInCommand() const {
    return engine_.time().frameCount - commandStartFrame_;
}

// Only counts and reports; the command decides whether it is done. The flush puts the message out
// at once, even if the run stops abruptly later.
void ScenarioContext::Fail(std::string_view message) {
    ++failures_;
    report_ << sourceName_ << ':' << lineNumber_ << ": " << lineText_ << ": " << message << '\n';
    report_.flush();
}

// lineText_ is a view, not a copy, so the text passed in must stay alive for as long as Fail may
// be called for this line. The executor passes the string held in its own ScenarioLine.
void ScenarioContext::BeginLine(int lineNumber, std::string_view lineText) {
    lineNumber_ = lineNumber;
    lineText_ = lineText;
    commandStartFrame_ = engine_.time().frameCount;
}

// ---- arguments ----

CommandArguments::CommandArguments(std::string_view command, std::vector<std::string> words)
    : command_(command), words_(std::move(words)) {}

void CommandArguments::ExpectCount(std::size_t min, std::size_t max) const {
    if (words_.size() >= min && words_.size() <= max) return;
    std::string wanted =
        min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
    throw ScenarioParseError(0, command_ + " takes " + wanted + " argument" +
                                    (max == 1 ? "" : "s") + ", got " +
                                    std::to_string(words_.size()));
}

const std::string& CommandArguments::Text(std::size_t index) const {
    if (index >= words_.size()) {
        throw ScenarioParseError(0, command_ + " is missing argument " + std::to_string(index + 1));
    }
    return words_[index];
}

float CommandArguments::Number(std::size_t index) const {
    const std::string& word = Text(index);
    std::optional<float> value = engine::ParseFloat(word);
    if (!value || !std::isfinite(*value)) {
        throw ScenarioParseError(0, command_ + ": '" + word + "' is not a number");
    }
    return *value;
}

// A time that is too long is an error here, not silently shortened as in FramesCovering, so the
// script's writer learns of it.
double CommandArguments::Seconds(std::size_t index) const {
    const std::string& word = Text(index);
    std::optional<float> value = engine::ParseFloat(word);
    if (!value || !std::isfinite(*value) || *value < 0) {
        throw ScenarioParseError(0, command_ + ": '" + word + "' is not a time in seconds");
    }
    if (*value > kMaxSeconds) {
        throw ScenarioParseError(
            0, command_ + ": '" + word + "' is longer than the most a run takes (" +
                   engine::FormatFloat(static_cast<float>(kMaxSeconds)) + " s)");
    }
    return *value;
}

// Goes through int, so the largest count is the largest int; the sign is checked before the
// conversion because a negative value would become a huge unsigned one.
std::uint64_t CommandArguments::Count(std::size_t index) const {
    const std::string& word = Text(index);
    std::optional<int> value = engine::ParseInt(word);
    if (!value || *value < 0) {
        throw ScenarioParseError(0, command_ + ": '" + word + "' is not a whole number");
    }
    return static_cast<std::uint64_t>(*value);
}

// ---- registry ----

void ScenarioCommandRegistry::Register(std::string name, std::string usage, Factory factory) {
    // A name that is already registered is replaced, so the last registration wins.
    entries_[std::move(name)] = Entry{std::move(usage), std::move(factory)};
}

// The pointer refers to the entry inside the map. It stays valid while other commands are added,
// but registering the same name again changes what it points to.
const ScenarioCommandRegistry::Entry* ScenarioCommandRegistry::Find(std::string_view name) const {
    auto it = entries_.find(std::string(name));
    return it != entries_.end() ? &it->second : nullptr;
}

// The map has no defined order, so the list is sorted to come out the same each time.
std::vector<std::string> ScenarioCommandRegistry::Usages() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& [name, entry] : entries_) out.push_back(entry.usage);
    std::sort(out.begin(), out.end());
    return out;
}

// Built on the first call and shared from then on. The reference is not const, so other modules
// can add commands, which must happen before the scripts that use them are parsed.
ScenarioCommandRegistry& ScenarioCommandRegistry::Default() {
    static ScenarioCommandRegistry registry = [] {
        ScenarioCommandRegistry r;
        RegisterBuiltInScenarioCommands(r);
        RegisterDebugScenarioCommands(r);
        RegisterUiScenarioCommands(r);
        return r;
    }();
    return registry;
}

// ---- built-in commands ----

namespace {

constexpr double kDefaultTimeoutSeconds = 10;

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// press / release / tap: one change of the scripted input, no frame of its own.
class ButtonCommand : public ScenarioCommand {
  public:
    enum class Action { Press, Release, Tap };
    ButtonCommand(Action action, std::string button)
        : action_(action), button_(std::move(button)) {}
    Step Run(ScenarioContext& context) override {
        engine::ScriptedInput& input = context.engine().input().scripted();
        switch (action_) {
            case Action::Press:
                input.PressButton(button_);
                break;
            case Action::Release:
                input.ReleaseButton(button_);
                break;
            case Action::Tap:
                input.TapButton(button_);
                break;
        }
        return Step::Done;
    }

  private:
    Action action_;
    std::string button_;
};

class KeyCommand : public ScenarioCommand {
  public:
    explicit KeyCommand(engine::KeyCode key) : key_(key) {}
    // Keys written one after another are separate presses in their order (arrows, then
    // Return in a menu), each in a frame of its own.
    Step Run(ScenarioContext& context) override {
        // A refused press asks for a frame and tries again. Two `key Down` lines reached at frame
        // 10 press at frames 10 and 12.
        return context.PressKeySeparately(key_) ? Step::Done : Step::NeedsFrame;
    }

  private:
    engine::KeyCode key_;
};

// Something held (a button or an axis value) for a number of seconds, then let go.
class TimedHoldCommand : public ScenarioCommand {
  public:
    explicit TimedHoldCommand(double seconds) : seconds_(seconds) {}
    Step Run(ScenarioContext& context) override {
        // The hold is applied once, on the first Run; later calls only compare frames. With 0.5 s
        // at 60 fps it is applied at frame f and released when the count reaches f + 30. With 0
        // seconds, both happen in the same call with no frame between them.
        if (!holding_) {
            holding_ = true;
            Apply(context, true);
        }
        if (context.framesInCommand() < context.FramesFor(seconds_)) return Step::NeedsFrame;
        Apply(context, false);
        holding_ = false;
        return Step::Done;
    }
    // Lets go of whatever is still held, so a run that ends early does not leave the button or
    // axis set. It returns true because an interrupted hold is not a failure.
    bool CutShort(ScenarioContext& context) override {
        if (holding_) Apply(context, false);
        holding_ = false;
        return true;
    }

  protected:
    virtual void Apply(ScenarioContext& context, bool on) = 0;

  private:
    double seconds_;
    bool holding_ = false;
};

class HoldButtonCommand : public TimedHoldCommand {
  public:
    HoldButtonCommand(std::string button, double seconds)
        : TimedHoldCommand(seconds), button_(std::move(button)) {}

  protected:
    void Apply(ScenarioContext& context, bool on) override {
        engine::ScriptedInput& input = context.engine().input().scripted();
        if (on) {
            input.PressButton(button_);
        } else {
            input.ReleaseButton(button_);
        }
    }

  private:
    std::string button_;
};

class AxisCommand : public TimedHoldCommand {
  public:
    AxisCommand(std::string axis, float value, double seconds)
        : TimedHoldCommand(seconds), axis_(std::move(axis)), value_(value) {}

  protected:
    void Apply(ScenarioContext& context, bool on) override {
        engine::ScriptedInput& input = context.engine().input().scripted();
        if (on) {
            input.SetAxis(axis_, value_);
        } else {
            input.ClearAxis(axis_);
        }
    }

  private:
    std::string axis_;
    float value_;
};

// wait S / wait N frames
class WaitCommand : public ScenarioCommand {
  public:
    static std::unique_ptr<WaitCommand> Seconds(double seconds) {
        auto c = std::make_unique<WaitCommand>();
        c->seconds_ = seconds;
        return c;
    }
    static std::unique_ptr<WaitCommand> Frames(std::uint64_t frames) {
        auto c = std::make_unique<WaitCommand>();
        c->frames_ = frames;
        c->inFrames_ = true;
        return c;
    }
    Step Run(ScenarioContext& context) override {
        // The two forms differ only here: at 60 fps, `wait 1.5` and `wait 90 frames` both let 90
        // frames run.
        std::uint64_t wanted = inFrames_ ? frames_ : context.FramesFor(seconds_);
        return context.framesInCommand() < wanted ? Step::NeedsFrame : Step::Done;
    }
    bool CutShort(ScenarioContext&) override { return true; }

  private:
    double seconds_ = 0;
    std::uint64_t frames_ = 0;
    bool inFrames_ = false;
};

// A wait for something the game does, with a time-out that counts as a failure.
class ConditionWaitCommand : public ScenarioCommand {
  public:
    explicit ConditionWaitCommand(double timeout) : timeout_(timeout) {}
    // The condition is tested before the time, so one that comes true on the last frame still
    // succeeds, and a time-out of 0 gets exactly one test. After a time-out the step is Done, so
    // the script goes on with the next line. CutShort is left at its default, which makes an
    // unfinished wait a failure.
    Step Run(ScenarioContext& context) override {
        if (Satisfied(context)) return Step::Done;
        if (context.framesInCommand() < context.FramesFor(timeout_)) return Step::NeedsFrame;
        context.Fail("timed out after " + engine::FormatFloat(static_cast<float>(timeout_)) +
                     " s waiting for " + What());
        return Step::Done;
    }

  protected:
    virtual bool Satisfied(ScenarioContext& context) = 0;
    virtual std::string What() const = 0;

  private:
    double timeout_;
};

class WaitLogCommand : public ConditionWaitCommand {
  public:
    WaitLogCommand(std::string text, double timeout)
        : ConditionWaitCommand(timeout), text_(std::move(text)) {}

  protected:
    bool Satisfied(ScenarioContext& context) override {
        RunLog& log = context.logLines();
        std::optional<std::size_t> match = log.FindFrom(text_, log.waitCursor);
        if (!match) return false;
        log.waitCursor = *match + 1;
        return true;
    }
    void WatchLog(RunLog& log) const override { log.Watch(text_); }
    std::string What() const override { return "a log line containing " + Quoted(text_); }

  private:
    std::string text_;
};

class WaitSceneCommand : public ConditionWaitCommand {
  public:
    WaitSceneCommand(std::string scene, double timeout)
        : ConditionWaitCommand(timeout), scene_(std::move(scene)) {}

  protected:
    bool Satisfied(ScenarioContext& context) override {
        return context.engine().scenes().GetActiveScene().name == scene_;
    }
    std::string What() const override { return "scene " + Quoted(scene_) + " to be active"; }

  private:
    std::string scene_;
};

// Judges the log as it stands when the command runs and asks for no frame. Text logged later is
// not seen, so `expect-no-log` covers only the part of the run before it.
class ExpectLogCommand : public ScenarioCommand {
  public:
    ExpectLogCommand(std::string text, bool wanted) : text_(std::move(text)), wanted_(wanted) {}
    Step Run(ScenarioContext& context) override {
        bool found = context.logLines().AnyContains(text_);
        if (found && !wanted_) context.Fail("a log line contains " + Quoted(text_));
        if (!found && wanted_) context.Fail("no log line contains " + Quoted(text_));
        return Step::Done;
    }
    void WatchLog(RunLog& log) const override { log.Watch(text_); }

  private:
    std::string text_;
    bool wanted_;
};

class QuitCommand : public ScenarioCommand {
  public:
    Step Run(ScenarioContext&) override {
        engine::Application::Quit();
        return Step::Done;
    }
    // Makes MoveOn skip the rest of the script, so lines after quit are neither run nor reported
    // as failures.
    bool EndsScript() const override { return true; }
};

// `wait-log ready` has one argument, so index 1 is absent and the default of 10 s applies. A
// time-out that is given passes the checks in Seconds.
double OptionalTimeout(const CommandArguments& args, std::size_t index) {
    return args.size() > index ? args.Seconds(index) : kDefaultTimeoutSeconds;
}

}  // namespace

void RegisterBuiltInScenarioCommands(ScenarioCommandRegistry& r) {
    using Action = ButtonCommand::Action;
    // Builds a factory for each action. The action is captured by value because the factory stays
    // in the registry long after this function has returned.
    auto button = [](Action action) {
        return [action](const CommandArguments& a) -> std::unique_ptr<ScenarioCommand> {
            a.ExpectCount(1, 1);
            return std::make_unique<ButtonCommand>(action, a.Text(0));
        };
    };
    r.Register("press", "press BUTTON", button(Action::Press));
    r.Register("release", "release BUTTON", button(Action::Release));
    r.Register("tap", "tap BUTTON", button(Action::Tap));
    r.Register("hold", "hold BUTTON SECONDS", [](const CommandArguments& a) {
        a.ExpectCount(2, 2);
        return std::make_unique<HoldButtonCommand>(a.Text(0), a.Seconds(1));
    });
    r.Register("axis", "axis AXIS VALUE SECONDS", [](const CommandArguments& a) {
        a.ExpectCount(3, 3);
        return std::make_unique<AxisCommand>(a.Text(0), a.Number(1), a.Seconds(2));
    });
    r.Register("key", "key KEY", [](const CommandArguments& a) {
        a.ExpectCount(1, 1);
        const std::optional<engine::KeyCode> key = engine::KeyFromName(a.Text(0));
        if (!key) throw ScenarioParseError(0, "key: unknown key '" + a.Text(0) + "'");
        return std::make_unique<KeyCommand>(*key);
    });
    r.Register("wait", "wait SECONDS | wait FRAMES frames",
               [](const CommandArguments& a) -> std::unique_ptr<ScenarioCommand> {
                   a.ExpectCount(1, 2);
                   if (a.size() == 1) return WaitCommand::Seconds(a.Seconds(0));
                   if (a.Text(1) != "frames") {
                       throw ScenarioParseError(
                           0, "wait: expected 'frames' after the count, got '" + a.Text(1) + "'");
                   }
                   return WaitCommand::Frames(a.Count(0));
               });
    r.Register("wait-log", "wait-log TEXT [TIMEOUT]", [](const CommandArguments& a) {
        a.ExpectCount(1, 2);
        return std::make_unique<WaitLogCommand>(a.Text(0), OptionalTimeout(a, 1));
    });
    r.Register("wait-scene", "wait-scene NAME [TIMEOUT]", [](const CommandArguments& a) {
        a.ExpectCount(1, 2);
        return std::make_unique<WaitSceneCommand>(a.Text(0), OptionalTimeout(a, 1));
    });
    r.Register("expect-log", "expect-log TEXT", [](const CommandArguments& a) {
        a.ExpectCount(1, 1);
        return std::make_unique<ExpectLogCommand>(a.Text(0), true);
    });
    r.Register("expect-no-log", "expect-no-log TEXT", [](const CommandArguments& a) {
        a.ExpectCount(1, 1);
        return std::make_unique<ExpectLogCommand>(a.Text(0), false);
    });
    r.Register("quit", "quit", [](const CommandArguments& a) {
        a.ExpectCount(0, 0);
        return std::make_unique<QuitCommand>();
    });
}

// ---- parser ----

std::vector<std::string> SplitScenarioWords(std::string_view line, int lineNumber) {
    std::vector<std::string> words;
    std::size_t i = 0;
    // Carriage return counts as a blank, so scripts with Windows line endings split the same way.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        // A '#' is looked for only where a word would begin, so `a#b` stays one word and a quoted
        // "#1" is kept as text.
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                    c = line[i++];
                word += c;
            }
            if (!closed) throw ScenarioParseError(lineNumber, "unterminated quoted text");
            if (i < line.size() && !blank(line[i])) {
                throw ScenarioParseError(lineNumber, "a blank must follow quoted text");
            }
        } else {
            while (i < line.size() && !blank(line[i])) word += line[i++];
        }
        // Quoted text is added even when it is empty, so "" counts as an argument.
        words.push_back(std::move(word));
    }
    return words;
}

Scenario ParseScenario(std::string_view text, std::string sourceName,
                       const ScenarioCommandRegistry& registry) {
    Scenario scenario;
    scenario.sourceName = std::move(sourceName);
    int number = 0;
    std::size_t start = 0;
    // The comparison includes the end of the text so that a last line without a newline is read
    // too. For "a\nb", start goes 0, 2, 4 and stops beyond size 3. A final newline only adds an
    // empty line, which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so messages match the line numbers
        // an editor shows.
        ++number;

        std::vector<std::string> words = SplitScenarioWords(raw, number);
        if (words.empty()) continue;
        const ScenarioCommandRegistry::Entry* entry = registry.Find(words.front());
        if (entry == nullptr) {
            throw ScenarioParseError(number, "unknown command '" + words.front() + "'");
        }
        std::string name = words.front();
        words.erase(words.begin());
        ScenarioLine line;
        line.number = number;
        line.text = std::string(TrimBlanks(raw));
        try {
            line.command = entry->factory(CommandArguments(name, std::move(words)));
        } catch (const ScenarioParseError& e) {
            // Factories do not know their line and throw with 0; here the real number and the
            // command's usage are added.
            throw ScenarioParseError(number,
                                     std::string(e.what()) + " (usage: " + entry->usage + ")");
        }
        scenario.lines.push_back(std::move(line));
    }
    return scenario;
}

// ---- executor ----

void ScenarioExecutor::Begin(ScenarioContext& context) {
    const ScenarioLine& line = scenario_.lines.at(next_);
    context.BeginLine(line.number, line.text);
    // Keeps Advance from calling Begin again when a waiting command resumes. Another BeginLine
    // would restart its frame count, and timed waits would not end.
    begun_ = true;
}

void ScenarioExecutor::MoveOn(const ScenarioLine& line) {
    // Setting next_ to the number of lines makes finished() true at once.
    next_ = line.command->EndsScript() ? scenario_.lines.size() : next_ + 1;
    begun_ = false;
}

void ScenarioExecutor::WatchLog(RunLog& log) const {
    for (const ScenarioLine& line : scenario_.lines) line.command->WatchLog(log);
}

// Commands that need no frame run one after another in the same call, so `press A` followed by
// `press B` both act before the next frame. On NeedsFrame, next_ and begun_ stay as they are and
// the next call runs the same command again.
void ScenarioExecutor::Advance(ScenarioContext& context) {
    while (!finished()) {
        const ScenarioLine& line = scenario_.lines.at(next_);
        if (!begun_) Begin(context);
        if (line.command->Run(context) == ScenarioCommand::Step::NeedsFrame) return;
        MoveOn(line);
    }
}

void ScenarioExecutor::Finish(ScenarioContext& context, std::string_view reason) {
    while (!finished()) {
        const ScenarioLine& line = scenario_.lines.at(next_);
        // A line not yet reached gets one Run, so expectations are still checked and a condition
        // that already holds passes. A command that had begun is not run again and goes straight
        // to CutShort.
        if (!begun_) {
            Begin(context);
            if (line.command->Run(context) == ScenarioCommand::Step::Done) {
                MoveOn(line);
                continue;
            }
        }
        // A hold started just above is released here. A command that returns false, such as a
        // condition wait or a key press that was refused, is reported, and the loop goes on so
        // that each remaining line is handled.
        if (!line.command->CutShort(context)) {
            context.Fail("the run ended (" + std::string(reason) + ") before this line was done");
        }
        MoveOn(line);
    }
}

}  // namespace app
