/*
 * Turns the command line into a sub-command, a windowed run or a headless run. A first word
 * without a leading dash picks a sub-command from a process-wide list and hands it the remaining
 * words unparsed; otherwise the options are read into one record with a headless and a window
 * half. Settings that both modes share are parsed into the headless half and copied across just
 * before a windowed run, so the same record still serves when no window opens and the run goes on
 * headless. A command line that does not parse ends with the synopsis on the error stream and exit
 * code 2.
 */
#include "app/program.h"

#include "app/progress_command.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>

#include "app/autoplay.h"
#include "app/desktop/windowed_program.h"
#include "app/headless_runner.h"
#include "app/scenario_script.h"
#include "engine/core/format.h"

namespace app {
namespace {

struct SubcommandEntry {
    std::string name;
    std::string summary;
    Subcommand run;
};

// The list is created on first use, so RegisterSubcommand works whatever the order of static
// initialisation.
std::vector<SubcommandEntry>& Subcommands() {
    static std::vector<SubcommandEntry> entries;
    return entries;
}

// The sub-commands this build has, one registration a line.
void RegisterProgramSubcommands() {
    RegisterSubcommand("progress", "show | set FIELD VALUE | reset", RunProgressCommand);
}

// The static runs the registration once, on the first call; the comma expression only supplies a
// value to store. A "progress" command registered before that call is replaced by the built-in
// one, while one registered later stays.
void EnsureSubcommands() {
    static const bool registered = (RegisterProgramSubcommands(), true);
    (void)registered;
}

void PrintSynopsis(std::ostream& out) {
    out << "usage: scrapline [--headless] [OPTIONS]\n"
           "       scrapline COMMAND [ARGS...]\n";
}

// The headless default for --seconds is taken from kDefaultRunSeconds. The other defaults are
// plain text and must be kept in step with the option structs by hand.
void PrintUsage(std::ostream& out) {
    PrintSynopsis(out);
    out << "\n"
           "Options:\n"
           "  --headless          run without a window on a manual clock at a fixed frame rate\n"
           "  --scene NAME|INDEX  the scene of the build list to start in (default: the first)\n"
           "  --seconds S         run length in seconds (headless default: "
        << engine::FormatFloat(static_cast<float>(kDefaultRunSeconds))
        << " without a script,\n"
           "                      the script's end with one; in a window: until it is closed)\n"
           "  --fps N             frames per second of the manual clock (default: 60)\n"
           "  --width N           window width in pixels (default: the last size, else 1280)\n"
           "  --height N          window height in pixels (default: the last size, else 720)\n"
           "  --fullscreen        fill the screen (F11 switches while playing)\n"
           "  --windowed          play in a window even if the settings say fullscreen\n"
           "  --screenshot FILE   after --seconds of play, save the window as a PNG and quit\n"
           "  --data-dir DIR      the directory of the progress and other files\n"
           "  --script FILE       run a scenario script alongside the frames (always headless)\n"
           "  --seed N            random seed (default: 1)\n"
           "  --dump              add the objects, screens and texts to the final state dump\n"
           "  --autoplay          a bot plays the level through the player's inputs (headless)\n"
           "  --autoplay-levels N the bot plays on through Next until N levels are won\n"
           "  --help              show this help and exit\n"
           "  --version           show the version and exit\n";
    if (!Subcommands().empty()) {
        out << "\nCommands:\n";
        for (const SubcommandEntry& s : Subcommands()) {
            out << "  " << s.name << "  " << s.summary << '\n';
        }
    }
    out << "\nScript commands (one a line, '#' starts a comment, \"quote\" text with blanks):\n";
    // Read from the registry, so a newly registered script command appears in the help by itself.
    for (const std::string& usage : ScenarioCommandRegistry::Default().Usages()) {
        out << "  " << usage << '\n';
    }
}

// Returns the usage exit code, so a caller can report and leave in one statement.
int UsageError(std::ostream& err, const std::string& message) {
    err << "scrapline: " << message << '\n';
    PrintSynopsis(err);
    err << "Run 'scrapline --help' for the options and commands.\n";
    return 2;
}

// Accepts digits only: from_chars takes neither blanks nor a plus sign, and no minus for an
// unsigned type. The end check refuses trailing text such as "12x", and a number beyond 64 bits
// comes back as an error instead of wrapping.
std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Scene, seconds, data directory and seed live in `headless` only while parsing; `window` receives
// just the size, the mode and the screenshot path.
struct ParsedCommandLine {
    HeadlessOptions headless;
    WindowOptions window;
    bool headlessGiven = false;
    bool help = false;
    bool version = false;
};

// Fills `parsed` from the options; returns an error message, empty when all is well.
std::string ParseOptions(const std::vector<std::string>& args, ParsedCommandLine& parsed) {
    HeadlessOptions& h = parsed.headless;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A copy, because it is cut at the '=' while error messages still quote the whole word
        // from args.
        std::string option = args[i];
        std::optional<std::string> inlineValue;
        // Splits at the first '=' only: "--fps=30" gives "--fps" and "30", and "--scene=a=b" keeps
        // "a=b" as the value. Words with a single dash are not split.
        if (std::size_t eq = option.find('=');
            option.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = option.substr(eq + 1);
            option.resize(eq);
        }
        // An inline value wins; otherwise the next word is consumed by moving the loop index. That
        // word is taken even if it starts with a dash, so "--scene --dump" asks for a scene called
        // "--dump". An empty value passes here, which is why the callers test for it.
        auto takesValue = [&](std::string& value) -> std::string {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return option + " needs a value";
            }
            return "";
        };
        auto flag = [&](bool& target) -> std::string {
            if (inlineValue) return option + " takes no value";
            target = true;
            return "";
        };

        std::string value;
        std::string problem;
        if (option == "--help" || option == "-h") {
            problem = flag(parsed.help);
        } else if (option == "--version") {
            problem = flag(parsed.version);
        } else if (option == "--headless") {
            problem = flag(parsed.headlessGiven);
        } else if (option == "--dump") {
            problem = flag(h.dump);
        } else if (option == "--autoplay") {
            bool on = false;
            problem = flag(on);
            // Sets one level only when no count was given yet, so "--autoplay-levels 3 --autoplay"
            // still means 3.
            if (on && h.autoplayLevels == 0) h.autoplayLevels = 1;
        } else if (option == "--autoplay-levels") {
            problem = takesValue(value);
            if (problem.empty()) {
                std::optional<std::uint64_t> levels = ParseUnsigned(value);
                // Compared as a 64-bit number, so a huge value is refused before the cast to int
                // could change it.
                if (!levels || *levels < 1 || *levels > kMaxAutoplayLevels) {
                    problem = "--autoplay-levels: '" + value +
                              "' is not a number of levels from 1 to " +
                              std::to_string(kMaxAutoplayLevels);
                } else {
                    h.autoplayLevels = static_cast<int>(*levels);
                }
            }
        } else if (option == "--scene") {
            problem = takesValue(h.scene);
            // Further on an empty scene means the first one, so an empty value is refused here
            // instead of silently becoming the default. The data directory and the script below
            // follow the same rule.
            if (problem.empty() && h.scene.empty()) problem = "--scene needs a name or an index";
        } else if (option == "--data-dir") {
            problem = takesValue(h.dataDir);
            if (problem.empty() && h.dataDir.empty()) problem = "--data-dir needs a directory";
        } else if (option == "--script") {
            problem = takesValue(h.scriptPath);
            if (problem.empty() && h.scriptPath.empty()) problem = "--script needs a file";
        } else if (option == "--seconds") {
            problem = takesValue(value);
            if (problem.empty()) {
                std::optional<float> s = engine::ParseFloat(value);
                // The finite test is needed beside the sign test because NaN compares false with
                // everything and would slip past `< 0`.
                if (!s || !std::isfinite(*s) || *s < 0) {
                    problem = "--seconds: '" + value + "' is not a time in seconds";
                } else if (*s > kMaxSeconds) {
                    problem = "--seconds: '" + value + "' is longer than the most a run takes (" +
                              engine::FormatFloat(static_cast<float>(kMaxSeconds)) + " s)";
                } else {
                    h.seconds = *s;
                }
            }
        } else if (option == "--fps") {
            problem = takesValue(value);
            if (problem.empty()) {
                std::optional<std::uint64_t> fps = ParseUnsigned(value);
                // Zero is refused here because the headless runner would quietly turn it into 60.
                if (!fps || *fps < 1 || *fps > 1000) {
                    problem = "--fps: '" + value + "' is not a frame rate from 1 to 1000";
                } else {
                    h.fps = static_cast<int>(*fps);
                }
            }
        } else if (option == "--width" || option == "--height") {
            problem = takesValue(value);
            if (problem.empty()) {
                std::optional<std::uint64_t> pixels = ParseUnsigned(value);
                // The lower bound also keeps out 0, which in WindowOptions stands for the last
                // size used.
                if (!pixels || *pixels < 160 || *pixels > 16384) {
                    problem = option + ": '" + value + "' is not a size from 160 to 16384 pixels";
                } else {
                    (option == "--width" ? parsed.window.width : parsed.window.height) =
                        static_cast<int>(*pixels);
                }
            }
        } else if (option == "--fullscreen") {
            problem = flag(parsed.window.fullscreen);
        } else if (option == "--windowed") {
            problem = flag(parsed.window.windowed);
        } else if (option == "--screenshot") {
            problem = takesValue(parsed.window.screenshotPath);
            if (problem.empty() && parsed.window.screenshotPath.empty())
                problem = "--screenshot needs a file";
        } else if (option == "--seed") {
            problem = takesValue(value);
            if (problem.empty()) {
                std::optional<std::uint64_t> seed = ParseUnsigned(value);
                if (!seed) {
                    problem = "--seed: '" + value + "' is not a whole number";
                } else {
                    h.seed = *seed;
                }
            }
        } else if (option.rfind("-", 0) == 0) {
            // Quotes the word as typed, including any "=value" part. A lone "-" ends here too.
            problem = "unknown option '" + args[i] + "'";
        } else {
            problem = "unexpected argument '" + args[i] + "'";
        }
        // The first problem stops the parsing, so "--help --bogus" reports the unknown option and
        // shows no help.
        if (!problem.empty()) return problem;
    }
    // Tested after the loop, so the order in which the two were given does not matter.
    if (parsed.window.fullscreen && parsed.window.windowed)
        return "--fullscreen and --windowed exclude each other";
    return "";
}

}  // namespace

// A known name keeps its place in the help list and gets the new summary and function; a new one
// goes to the end.
void RegisterSubcommand(std::string name, std::string summary, Subcommand run) {
    for (SubcommandEntry& s : Subcommands()) {
        if (s.name == name) {
            s.summary = std::move(summary);
            s.run = std::move(run);
            return;
        }
    }
    Subcommands().push_back(SubcommandEntry{std::move(name), std::move(summary), std::move(run)});
}

int RunProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               std::istream& in) {
    EnsureSubcommands();
    // Only the first word can name a command: in "--seed 1 progress" the last word is an
    // unexpected argument. An empty first word falls through to the option parser, which refuses
    // it in the same way.
    if (!args.empty() && !args.front().empty() && args.front().front() != '-') {
        for (const SubcommandEntry& s : Subcommands()) {
            if (s.name == args.front()) {
                return s.run(std::vector<std::string>(args.begin() + 1, args.end()), out, err, in);
            }
        }
        return UsageError(err, "unknown command '" + args.front() + "'");
    }

    ParsedCommandLine parsed;
    if (std::string problem = ParseOptions(args, parsed); !problem.empty()) {
        return UsageError(err, problem);
    }
    // Help is looked at before the version, and both before any mode is chosen, so neither opens a
    // window nor touches the data directory.
    if (parsed.help) {
        PrintUsage(out);
        return 0;
    }
    if (parsed.version) {
        out << "scrapline " << SCRAPLINE_VERSION << '\n';
        return 0;
    }
    const HeadlessOptions& h = parsed.headless;
    // A script or the bot needs the manual clock's exact frames, so they always run headless.
    const bool windowed = !parsed.headlessGiven && h.scriptPath.empty() && h.autoplayLevels == 0;
    // Refused before anything runs, since the headless runner has no use for the path and would
    // leave the user without a picture.
    if (!windowed && !parsed.window.screenshotPath.empty()) {
        return UsageError(err, "--screenshot needs a window (no --headless, no --script)");
    }
    if (windowed) {
        WindowOptions w = parsed.window;
        w.scene = h.scene;
        w.seconds = h.seconds;
        w.dataDir = h.dataDir;
        w.seed = h.seed;
        w.registerScenes = h.registerScenes;
        // Without a length the window would stay open until closed; zero seconds makes the picture
        // due at the very start of play.
        if (!w.screenshotPath.empty() && !w.seconds) w.seconds = 0;
        WindowedOutcome outcome = RunWindowed(w, out, err);
        // Once a window was opened its exit code is final, even a failing one. Only when nothing
        // ran does control go on to the headless run below, which then lasts 10 s unless --seconds
        // was given.
        if (outcome.opened) return outcome.exitCode;
        if (!w.screenshotPath.empty()) {
            err << "scrapline: no display (" << outcome.reason << "); no screenshot taken\n";
            return 1;
        }
        err << "scrapline: no display (" << outcome.reason << "); running headless\n";
    }
    return RunHeadless(parsed.headless, out, err);
}

int RunProgram(int argc, char** argv) {
    std::vector<std::string> args;
    // Starts at 1 to leave out the program name; with an argc of 0 the list simply stays empty.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return RunProgram(args, std::cout, std::cerr, std::cin);
}

}  // namespace app
