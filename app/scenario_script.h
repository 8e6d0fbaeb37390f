#pragma once
// Scenario scripts for the headless runner: a plain line format, one command a line, '#'
// starts a comment. The parser turns a script into commands; the executor runs them between
// frames, and waiting commands let frames run. New commands are added to a registry, so other
// modules (UI clicks and drags, for one) plug in without touching the executor.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/input/input.h"

namespace engine {
class Engine;
}

namespace app {

// The longest time a run or a script command may name, in seconds (about eleven days): far more
// than any run needs, and small enough that its frame count is exact at any frame rate.
constexpr double kMaxSeconds = 1e6;

// Frames at `fps` that cover the given seconds (0 for 0 or less), rounded up.
std::uint64_t FramesCovering(double seconds, int fps);

// The run's log as scripts see it: each line as printed ("[info] text"), numbered from 0 in the
// order written. Only the most recent lines are kept, so a long run's memory stays flat; for the
// texts the script watches (those of its log commands), what searches need of older lines is
// kept as line numbers and flags.
class RunLog {
  public:
    static constexpr std::size_t kKeptLines = 4096;
    explicit RunLog(std::size_t keptLines = kKeptLines);

    // A text the script will look for; watch it before the run so no line is missed.
    void Watch(std::string_view text);
    void Add(std::string_view line);

    // Lines written so far, and the latest of them (empty before the first).
    std::size_t size() const { return total_; }
    const std::string& back() const;

    // Whether any line written so far contains the text.
    bool AnyContains(std::string_view text) const;
    // The number of the first line at or after `from` that contains the text. A text that is
    // not watched is found among the kept lines only.
    std::optional<std::size_t> FindFrom(std::string_view text, std::size_t from) const;

    // Where waits for log lines start looking; each match moves it past the matched line.
    // Lines before it are never searched again.
    std::size_t waitCursor = 0;

  private:
    struct Watched {
        std::string text;
        bool inDroppedLine = false;              // a dropped line contained it
        std::deque<std::size_t> droppedMatches;  // dropped lines at or after the cursor
    };
    std::size_t firstKept() const { return total_ - kept_; }
    const std::string& Kept(std::size_t number) const;
    void Drop(const std::string& line, std::size_t number);

    std::vector<std::string> ring_;  // reused slots, so steady logging allocates little
    std::size_t kept_ = 0;
    std::size_t total_ = 0;
    std::vector<Watched> watched_;
};

// What the script's commands act on and read: the engine, the run's log and the clock.
class ScenarioContext {
  public:
    ScenarioContext(engine::Engine& engine, int fps, RunLog& log, std::ostream& report,
                    std::string sourceName);

    engine::Engine& engine() const { return engine_; }
    int fps() const { return fps_; }
    // Frames at the run's rate that cover the given seconds (0 for 0).
    std::uint64_t FramesFor(double seconds) const;
    // Frames run since the current command began.
    std::uint64_t framesInCommand() const;

    // The run's log lines, as printed ("[info] text").
    RunLog& logLines() const { return log_; }

    // Reports a problem with the current line; the run goes on and ends with exit code 1.
    void Fail(std::string_view message);
    int failureCount() const { return failures_; }

    // Set by the executor as it moves through the script.
    void BeginLine(int lineNumber, std::string_view lineText);

    // Presses the key for the coming frame, unless it could not be told from the last press:
    // another key already pressed for that frame, or the same key held in the frame before.
    // False means try again next frame.
    bool PressKeySeparately(engine::KeyCode key);

  private:
    engine::Engine& engine_;
    int fps_;
    RunLog& log_;
    std::ostream& report_;
    std::string sourceName_;
    int lineNumber_ = 0;
    std::string_view lineText_;
    std::uint64_t commandStartFrame_ = 0;
    int failures_ = 0;
    bool pressedAny_ = false;
    engine::KeyCode lastKey_{};
    std::uint64_t lastKeyFrame_ = 0;  // the frame count when the last key was pressed
};

// One command of a script. Commands keep their own progress; each is run once.
class ScenarioCommand {
  public:
    enum class Step { Done, NeedsFrame };
    virtual ~ScenarioCommand() = default;
    // Runs between frames. NeedsFrame lets one frame run before it is asked again.
    virtual Step Run(ScenarioContext& context) = 0;
    // The run ended while this command still wanted frames. Plain timed waits tidy up (release
    // what they hold) and return true; waits for a condition return false, which is a failure.
    virtual bool CutShort(ScenarioContext&) { return false; }
    // True when the script should go no further (quit).
    virtual bool EndsScript() const { return false; }
    // Commands that look for log text watch it here before the run.
    virtual void WatchLog(RunLog&) const {}
};

// The words after a command, with checked conversions. Errors throw ScenarioParseError.
class CommandArguments {
  public:
    CommandArguments(std::string_view command, std::vector<std::string> words);
    std::size_t size() const { return words_.size(); }
    // Fails unless there are between min and max words.
    void ExpectCount(std::size_t min, std::size_t max) const;
    const std::string& Text(std::size_t index) const;
    double Seconds(std::size_t index) const;       // from 0 to kMaxSeconds
    float Number(std::size_t index) const;         // any finite value
    std::uint64_t Count(std::size_t index) const;  // whole number >= 0

  private:
    std::string command_;
    std::vector<std::string> words_;
};

// A script that cannot be run: names the line (1-based; 0 when it is about the whole file).
class ScenarioParseError : public std::runtime_error {
  public:
    ScenarioParseError(int line, const std::string& message)
        : std::runtime_error(message), line_(line) {}
    int line() const { return line_; }

  private:
    int line_;
};

class ScenarioCommandRegistry {
  public:
    using Factory = std::function<std::unique_ptr<ScenarioCommand>(const CommandArguments&)>;
    struct Entry {
        std::string usage;  // "hold BUTTON SECONDS"
        Factory factory;
    };

    void Register(std::string name, std::string usage, Factory factory);
    const Entry* Find(std::string_view name) const;
    // Usage lines of every command, sorted by name.
    std::vector<std::string> Usages() const;

    // The commands every run knows (input, waits, expectations, quit).
    static ScenarioCommandRegistry& Default();

  private:
    std::unordered_map<std::string, Entry> entries_;
};

void RegisterBuiltInScenarioCommands(ScenarioCommandRegistry& registry);

struct ScenarioLine {
    int number = 0;
    std::string text;  // the line without its comment, trimmed
    std::unique_ptr<ScenarioCommand> command;
};

struct Scenario {
    std::string sourceName;  // for messages ("smoke.txt:4: ...")
    std::vector<ScenarioLine> lines;
};

// Splits a line into words: blanks separate them, "double quotes" keep blanks (with \" and
// \\ inside), and a word starting with '#' begins a comment.
std::vector<std::string> SplitScenarioWords(std::string_view line, int lineNumber);

Scenario ParseScenario(
    std::string_view text, std::string sourceName,
    const ScenarioCommandRegistry& registry = ScenarioCommandRegistry::Default());

class ScenarioExecutor {
  public:
    explicit ScenarioExecutor(Scenario scenario) : scenario_(std::move(scenario)) {}

    // Lets every command watch the log texts it will look for.
    void WatchLog(RunLog& log) const;
    // Runs commands until one needs a frame or the script is over.
    void Advance(ScenarioContext& context);
    bool finished() const { return next_ >= scenario_.lines.size(); }

    // The run is over before the script (the game quit or the time ran out): the rest runs
    // without frames. Plain waits end at once; waits for a condition that has not come fail.
    void Finish(ScenarioContext& context, std::string_view reason);

  private:
    void Begin(ScenarioContext& context);
    void MoveOn(const ScenarioLine& line);

    Scenario scenario_;
    std::size_t next_ = 0;
    bool begun_ = false;  // the command at next_ has been run at least once
};

}  // namespace app
