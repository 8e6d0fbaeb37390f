#pragma once
// Scenario scripts for the headless runner: a plain line format, one command a line, '#'
// starts a comment. The parser turns a script into commands; the executor runs them between
// frames, and waiting commands let frames run. New commands are added to a registry, so other
// modules (UI clicks and drags, for one) plug in without touching the executor.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

// The longest time a run or a script command may name, in seconds (about eleven days): far more
// than any run needs, and small enough that its frame count is exact at any frame rate.
constexpr double kMaxSeconds = 1e6;

// Frames at `fps` that cover the given seconds (0 for 0 or less), rounded up.
std::uint64_t FramesCovering(double seconds, int fps);

// What the script's commands act on and read: the engine, the run's log and the clock.
class ScenarioContext {
  public:
    ScenarioContext(engine::Engine& engine, int fps, const std::vector<std::string>& logLines,
                    std::ostream& report, std::string sourceName);

    engine::Engine& engine() const { return engine_; }
    int fps() const { return fps_; }
    // Frames at the run's rate that cover the given seconds (0 for 0).
    std::uint64_t FramesFor(double seconds) const;
    // Frames run since the current command began.
    std::uint64_t framesInCommand() const;

    // Every log line written since the run began, oldest first, as printed ("[info] text").
    const std::vector<std::string>& logLines() const { return logLines_; }
    bool AnyLogLineContains(std::string_view text, std::size_t from = 0) const;
    // Where waits for log lines start looking; each match moves it past the matched line.
    std::size_t logCursor = 0;

    // Reports a problem with the current line; the run goes on and ends with exit code 1.
    void Fail(std::string_view message);
    int failureCount() const { return failures_; }

    // Set by the executor as it moves through the script.
    void BeginLine(int lineNumber, std::string_view lineText);

  private:
    engine::Engine& engine_;
    int fps_;
    const std::vector<std::string>& logLines_;
    std::ostream& report_;
    std::string sourceName_;
    int lineNumber_ = 0;
    std::string_view lineText_;
    std::uint64_t commandStartFrame_ = 0;
    int failures_ = 0;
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
