// End to end: the built program on small scenario scripts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "support/engine_fixture.h"
#include "support/program_runner.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using Outcome = testing_support::ProgramOutcome;
using testing_support::ReadWholeFile;

// Runs the built program on small command lines and scripts, and checks its exit code, its two
// output streams and the files it leaves behind. Code 0 means the run did what was asked, 1 that
// it ran but an expectation or a screenshot failed, and 2 that the input was refused before any
// frame was played. The fixture keeps scripts, data and replacement assets in one temporary
// directory, so later runs in a test find what earlier ones saved. The subcommand registry is the
// exception: it is tested by calling RunProgram directly with string streams.
std::string ReadFile(const std::filesystem::path& path) {
    return ReadWholeFile(path);
}

class ProgramTest : public ::testing::Test {
  protected:
    // Nothing is added to the arguments, so tests of bad command lines and of subcommands control
    // every word. The extra environment entries have the form NAME=value.
    Outcome Run(std::vector<std::string> args, std::vector<std::string> extraEnv = {}) {
        return testing_support::RunScrapline(std::move(args), dir_.path(), std::move(extraEnv));
    }

    // The file name matters to callers, because script errors are reported as name and line, such
    // as "fail.txt:2:". The stream closes at the end of its statement, before a run can read the
    // file.
    std::string Script(const std::string& name, const std::string& text) {
        std::filesystem::path p = dir_.path() / name;
        std::ofstream(p) << text;
        return p.string();
    }

    // A headless run that keeps its files in the temp dir.
    Outcome Headless(std::vector<std::string> args) {
        // The options go in front of the caller's, so this cannot serve subcommands, whose name
        // must come first.
        args.insert(args.begin(), {"--headless", "--data-dir", data().string()});
        return Run(std::move(args));
    }
    std::filesystem::path data() const { return dir_.path() / "data"; }

    testing_support::TempDir dir_;
};

TEST_F(ProgramTest, HelpAndVersion) {
    Outcome help = Run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_THAT(help.out, HasSubstr("usage: scrapline"));
    EXPECT_THAT(help.out, HasSubstr("--script FILE"));
    EXPECT_THAT(help.out, HasSubstr("--screenshot FILE"));
    EXPECT_THAT(help.out, HasSubstr("wait-log TEXT [TIMEOUT]"));
    // Help that was asked for goes to standard output and leaves standard error empty. The usage
    // text after a bad command line goes the other way round.
    EXPECT_EQ(help.err, "");

    Outcome version = Run({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("scrapline ") + SCRAPLINE_VERSION + "\n");
}

TEST_F(ProgramTest, BadCommandLinesExitTwoWithUsageOnStderr) {
    // The cases cover an unknown option, a missing value, values that are not numbers or are out
    // of range, a value given to a plain switch, a stray word, options that contradict each other
    // and an unknown command.
    const std::vector<std::vector<std::string>> cases = {
        {"--frobnicate"},
        {"--headless", "--fps"},
        {"--headless", "--fps", "0"},
        {"--headless", "--seconds=soon"},
        {"--headless", "--dump=yes"},
        {"--headless", "stray"},
        {"--width", "12"},
        {"--height=tall"},
        {"--fullscreen=yes"},
        {"--screenshot"},
        {"--headless", "--screenshot", "shot.png"},
        {"teleport"},
    };
    for (const auto& args : cases) {
        // The last argument names the failing case in the test output.
        SCOPED_TRACE(args.back());
        Outcome o = Run(args);
        EXPECT_EQ(o.code, 2);
        EXPECT_THAT(o.err, HasSubstr("scrapline: "));
        EXPECT_THAT(o.err, HasSubstr("usage: scrapline"));
        EXPECT_EQ(o.out, "");
    }
    EXPECT_THAT(Run({"--frobnicate"}).err, HasSubstr("unknown option '--frobnicate'"));
}

TEST_F(ProgramTest, ScriptWaitingForTheSplashPasses) {
    Outcome o = Headless({"--script", Script("ok.txt",
                                             "wait-log \"Application Path= \" 2\n"
                                             "expect-no-log \"[error]\"\n")});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_THAT(o.out, HasSubstr("[info] Application Path= " + data().string() + "\n"));
    // Without --scene the run starts at index 0, the splash. Its log line comes in the first
    // frame, so the wait ends there and the script is over after one frame.
    EXPECT_THAT(o.out, HasSubstr("scene: Splash (index 0)\nframes: 1\n"));
    // data() only names the path and the test never creates it, so the directory must come from
    // the program.
    EXPECT_TRUE(std::filesystem::is_directory(data()));
}

TEST_F(ProgramTest, FailedExpectationExitsOneNamingTheLine) {
    // The failing step stands between two waits, so a run that stopped at it would report 2 frames
    // instead of 2 + 1 = 3.
    Outcome o = Headless({"--script", Script("fail.txt",
                                             "wait 2 frames\n"
                                             "expect-log \"Level complete\"\n"
                                             "wait 1 frames\n")});
    EXPECT_EQ(o.code, 1);
    EXPECT_THAT(o.err,
                HasSubstr("fail.txt:2: expect-log \"Level complete\": no log line contains"));
    // The run went on to the end of the script.
    EXPECT_THAT(o.out, HasSubstr("frames: 3\n"));
}

TEST_F(ProgramTest, ParseErrorExitsTwoBeforeRunning) {
    Outcome o = Headless({"--script", Script("bad.txt", "wait 1\n# fine\nhold Fire1\n")});
    EXPECT_EQ(o.code, 2);
    EXPECT_THAT(o.err, HasSubstr("bad.txt:3: hold takes 2 arguments, got 1"));
    // The script is parsed to its end before the game starts. Even the valid first wait must not
    // have run, so the splash's log line is absent.
    EXPECT_THAT(o.out, Not(HasSubstr("Application Path=")));
}

TEST_F(ProgramTest, SecondsAndFpsSetTheFrameCount) {
    Outcome o = Headless({"--seconds", "2.5", "--fps=30", "--seed", "7", "--scene", "Splash"});
    EXPECT_EQ(o.code, 0) << o.err;
    // 2.5 s at 30 frames a second make 75 frames. At time scale 1 the scaled and unscaled clocks
    // agree.
    EXPECT_THAT(o.out, HasSubstr("frames: 75\ntime: 2.5\nunscaled time: 2.5\ntime scale: 1\n"));
    EXPECT_THAT(o.out, HasSubstr("data dir: " + data().string() + "\n"));
}

TEST_F(ProgramTest, DataDirectoryFollowsTheEnvironmentWithoutTheOption) {
    std::filesystem::path fromEnv = dir_.path() / "env-data";
    // Run is used here because Headless would add --data-dir. Zero seconds is a valid length,
    // unlike zero frames a second, and the directory is still made.
    Outcome o = Run({"--headless", "--seconds", "0"}, {"SCRAPLINE_DATA_DIR=" + fromEnv.string()});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_THAT(o.out, HasSubstr("data dir: " + fromEnv.string() + "\n"));
    EXPECT_TRUE(std::filesystem::is_directory(fromEnv));
}

TEST_F(ProgramTest, WithoutADisplayItSaysSoOnceAndRunsHeadless) {
    // X11, Wayland and SDL's own choice of video driver are all overridden, so a desktop on which
    // the tests run does not lend the program a window.
    const std::vector<std::string> noDisplay = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
    Outcome o = Run({"--data-dir", data().string(), "--seconds", "0.1", "--dump"}, noDisplay);
    EXPECT_EQ(o.code, 0);
    EXPECT_THAT(o.err, ::testing::StartsWith("scrapline: no display ("));
    EXPECT_THAT(o.err, ::testing::EndsWith("); running headless\n"));
    // Together with the checks of the start and the end, a single line feed shows that standard
    // error holds just this one message. The reason in the brackets is left open, as it may differ
    // between machines.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    // No --fps is given, so this also fixes the default rate: 6 frames in 0.1 s are 60 a second.
    EXPECT_THAT(o.out, HasSubstr("frames: 6\n"));
    EXPECT_THAT(o.out, HasSubstr("SplashCanvas [RectTransform, Canvas, SplashScript]\n"));

    // A screenshot cannot be had without a window: that fails rather than pretending.
    Outcome shot =
        Run({"--data-dir", data().string(), "--screenshot", (dir_.path() / "s.png").string()},
            noDisplay);
    // The code is 1 and not 2 because the command line itself is valid and only the display is
    // lacking. Asking for --headless and --screenshot together is refused with 2.
    EXPECT_EQ(shot.code, 1);
    EXPECT_THAT(shot.err, HasSubstr("no screenshot taken"));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "s.png"));
}

}  // namespace

namespace {

TEST(SubcommandRegistry, DispatchesTheFirstWordWithTheRestOfTheArguments) {
    // The registration outlasts this call: the runs below find the command by name and the help
    // lists it. The handler echoes its arguments and one line of input, so the output shows that
    // both reached it.
    app::RegisterSubcommand("echo-args", "prints its arguments",
                            [](const std::vector<std::string>& args, std::ostream& out,
                               std::ostream&, std::istream& in) {
                                std::string extra;
                                std::getline(in, extra);
                                for (const std::string& a : args) out << a << ';';
                                out << extra;
                                return args.empty() ? 3 : 0;
                            });
    std::ostringstream out, err;
    std::istringstream in("from stdin");
    // The command's own name is removed, while "--flag" is passed on untouched and not taken for
    // an option of the program.
    EXPECT_EQ(app::RunProgram({"echo-args", "set", "--flag", "x y"}, out, err, in), 0);
    EXPECT_EQ(out.str(), "set;--flag;x y;from stdin");
    // The handler's return value becomes the exit code: with no arguments it is 3. The input was
    // used up by the first call, so nothing more is echoed.
    EXPECT_EQ(app::RunProgram({"echo-args"}, out, err, in), 3);

    std::ostringstream help;
    EXPECT_EQ(app::RunProgram({"--help"}, help, err, in), 0);
    // The command is expected straight beneath the heading, so another command listed before it
    // would break this check.
    EXPECT_THAT(help.str(), HasSubstr("Commands:\n  echo-args  prints its arguments\n"));
}

}  // namespace

namespace {

TEST_F(ProgramTest, ProgressCommandShowsSetsAndResetsTheRecord) {
    const std::string dirArg = data().string();
    // With no file saved yet, show prints the starting values.
    Outcome fresh = Run({"progress", "show", "--data-dir", dirArg});
    EXPECT_EQ(fresh.code, 0);
    EXPECT_THAT(fresh.out, HasSubstr("Coins = 500\n"));
    EXPECT_THAT(fresh.out, HasSubstr("Diamonds = 10\n"));
    EXPECT_THAT(fresh.out, HasSubstr("UnlockLevels1[0] = True\n"));
    EXPECT_THAT(fresh.out, HasSubstr("UnlockPistol[1] = 0\n"));

    EXPECT_EQ(Run({"progress", "set", "Coins", "1234", "--data-dir", dirArg}).code, 0);
    // A new run reads the value back, so it must have been saved and not just accepted.
    EXPECT_THAT(Run({"progress", "show", "--data-dir", dirArg}).out, HasSubstr("Coins = 1234\n"));
    std::string file = ReadFile(data() / "a.bin");
    EXPECT_THAT(file, HasSubstr("Coins : 1234 : System.Int32"));
    // An empty file would slip through the next check: find returns npos, and size() - 1 wraps
    // round to the same value.
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.find('\n'), file.size() - 1);  // one line, one trailing line feed

    EXPECT_NE(Run({"progress", "set", "NoSuchField", "1", "--data-dir", dirArg}).code, 0);
    EXPECT_EQ(Run({"progress", "reset", "--yes", "--data-dir", dirArg}).code, 0);
    // Reset deletes the file and does not write the starting values into it.
    EXPECT_FALSE(std::filesystem::exists(data() / "a.bin"));
}

}  // namespace

namespace {

TEST_F(ProgramTest, OutOfRangeAndUnreadableInputIsRefusedWithExitTwo) {
    std::filesystem::create_directories(dir_.path() / "scripts-dir");
    // An ordinary file stands where a data directory is expected, for both the game and the
    // progress command.
    const std::string plainFile = Script("plain.txt", "x\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Lengths of time are tried in each place that takes one: the command line, wait, hold and the
    // wait-log timeout. 3e38 still fits in a float, so a check for overflow alone would let it
    // pass. "-Infinity" can be read as a number but is not finite. The Script calls write their
    // files while this list is being built.
    const std::vector<Case> cases = {
        {{"--headless", "--seconds", "1e30"}, "--seconds: '1e30' is longer than the most"},
        {{"--headless", "--seconds=3e38"}, "is longer than the most a run takes"},
        {{"--headless", "--script", Script("long.txt", "wait 1e30\n")},
         "long.txt:1: wait: '1e30' is longer than the most"},
        {{"--headless", "--script", Script("hold.txt", "hold Fire1 1e20\n")},
         "hold.txt:1: hold: '1e20' is longer"},
        {{"--headless", "--script", Script("log.txt", "wait-log x 1e30\n")},
         "log.txt:1: wait-log: '1e30' is longer"},
        {{"--headless", "--script", (dir_.path() / "scripts-dir").string()},
         "cannot read script '" + (dir_.path() / "scripts-dir").string() + "': it is a directory"},
        {{"--headless", "--seconds", "0", "--data-dir", plainFile}, "is not a directory"},
        {{"progress", "show", "--data-dir", plainFile}, plainFile + " is not a directory"},
        {{"progress", "set", "MUSIC", "-Infinity", "--data-dir", data().string()},
         "MUSIC takes a finite number, not \"-Infinity\""},
    };
    for (const Case& c : cases) {
        // at(1) requires every case to have at least two arguments; it throws on a shorter one.
        SCOPED_TRACE(c.args.at(1) + " " + c.args.back());
        Outcome o = Run(c.args);
        EXPECT_EQ(o.code, 2);
        EXPECT_THAT(o.err, HasSubstr(c.message));
        EXPECT_THAT(o.out, Not(HasSubstr("frames:")));
    }
    // The last case names this data directory, so the refused MUSIC value must not have led to a
    // saved record.
    EXPECT_FALSE(std::filesystem::exists(data() / "a.bin"));
}

TEST_F(ProgramTest, ALevelTooLargeToNavigateIsReportedAndTheRunGoesOn) {
    const std::filesystem::path assets = dir_.path() / "assets";
    std::filesystem::create_directories(assets / "levels");
    std::string layout =
        ReadFile(std::filesystem::path(SCRAPLINE_ASSET_DIR) / "levels" / "proving_ground.json");
    // The floor's first size component becomes 1e30.
    const std::size_t size = layout.find("\"size\"", layout.find("\"Floor\""));
    // This also catches a layout without "Floor": the inner find then gives npos, and a search
    // from there finds nothing either.
    ASSERT_NE(size, std::string::npos);
    const std::size_t first = layout.find_first_of("0123456789", size);
    // Only the digits up to the next comma, space or line feed are replaced, so "[40, 1, 40]"
    // would become "[1e30, 1, 40]" and the layout remains valid JSON.
    layout.replace(first, layout.find_first_of(",\n ", first) - first, "1e30");
    std::ofstream(assets / "levels" / "proving_ground.json") << layout;

    // The environment variable points the program at the altered copy and leaves the real assets
    // untouched.
    Outcome o = Run({"--headless", "--scene", "ProvingGround", "--seconds", "0.5", "--data-dir",
                     data().string()},
                    {"SCRAPLINE_ASSET_DIR=" + assets.string()});
    // A level that cannot be loaded is reported in the output and does not fail the run.
    EXPECT_EQ(o.code, 0) << o.err;
    // The map loader refuses it before Recast sees it.
    EXPECT_THAT(o.out, HasSubstr("geometry[0].size[0]: expected a number above 0 and at most 2000, "
                                 "got 1e+30"));
    // 0.5 s at the default 60 frames a second are 30 frames, so the run lasted its full length
    // after the refusal.
    EXPECT_THAT(o.out, HasSubstr("frames: 30\n"));
}

}  // namespace
