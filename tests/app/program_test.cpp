// End to end: the built program on small scenario scripts.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "support/engine_fixture.h"

extern char** environ;

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProgramTest : public ::testing::Test {
  protected:
    // Runs the program with the arguments; its output goes to files in the temp dir.
    Outcome Run(std::vector<std::string> args, std::vector<std::string> extraEnv = {}) {
        std::filesystem::path outFile = dir_.path() / "stdout", errFile = dir_.path() / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        args.insert(args.begin(), SCRAPLINE_BINARY);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> env;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string_view entry(*e);
            bool replaced = false;
            for (const std::string& x : extraEnv) {
                replaced |= entry.substr(0, x.find('=') + 1) == x.substr(0, x.find('=') + 1);
            }
            if (!replaced) env.push_back(*e);
        }
        for (std::string& e : extraEnv) env.push_back(e.data());
        env.push_back(nullptr);
        pid_t pid = 0;
        Outcome o;
        if (posix_spawn(&pid, SCRAPLINE_BINARY, &actions, nullptr, argv.data(), env.data()) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        o.out = ReadFile(outFile);
        o.err = ReadFile(errFile);
        return o;
    }

    std::string Script(const std::string& name, const std::string& text) {
        std::filesystem::path p = dir_.path() / name;
        std::ofstream(p) << text;
        return p.string();
    }

    // A headless run that keeps its files in the temp dir.
    Outcome Headless(std::vector<std::string> args) {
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
    EXPECT_THAT(help.out, HasSubstr("wait-log TEXT [TIMEOUT]"));
    EXPECT_EQ(help.err, "");

    Outcome version = Run({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("scrapline ") + SCRAPLINE_VERSION + "\n");
}

TEST_F(ProgramTest, BadCommandLinesExitTwoWithUsageOnStderr) {
    const std::vector<std::vector<std::string>> cases = {
        {"--frobnicate"},
        {"--headless", "--fps"},
        {"--headless", "--fps", "0"},
        {"--headless", "--seconds=soon"},
        {"--headless", "--dump=yes"},
        {"--headless", "stray"},
        {"teleport"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        Outcome o = Run(args);
        EXPECT_EQ(o.code, 2);
        EXPECT_THAT(o.err, HasSubstr("scrapline: "));
        EXPECT_THAT(o.err, HasSubstr("usage: scrapline"));
        EXPECT_EQ(o.out, "");
    }
    EXPECT_THAT(Run({"--frobnicate"}).err, HasSubstr("unknown option '--frobnicate'"));
}

TEST_F(ProgramTest, ScriptWaitingForThePlaceholderPasses) {
    Outcome o = Headless({"--script", Script("ok.txt",
                                             "wait-log \"Placeholder scene started\" 2\n"
                                             "expect-no-log \"[error]\"\n")});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_THAT(o.out, HasSubstr("[info] Placeholder scene started\n"));
    EXPECT_THAT(o.out, HasSubstr("scene: Placeholder (index 0)\nframes: 1\n"));
    EXPECT_TRUE(std::filesystem::is_directory(data()));
}

TEST_F(ProgramTest, FailedExpectationExitsOneNamingTheLine) {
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
    EXPECT_THAT(o.out, Not(HasSubstr("Placeholder scene started")));
}

TEST_F(ProgramTest, SecondsAndFpsSetTheFrameCount) {
    Outcome o = Headless({"--seconds", "2.5", "--fps=30", "--seed", "7", "--scene", "Placeholder"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_THAT(o.out, HasSubstr("frames: 75\ntime: 2.5\nunscaled time: 2.5\ntime scale: 1\n"));
    EXPECT_THAT(o.out, HasSubstr("data dir: " + data().string() + "\n"));
}

TEST_F(ProgramTest, DataDirectoryFollowsTheEnvironmentWithoutTheOption) {
    std::filesystem::path fromEnv = dir_.path() / "env-data";
    Outcome o = Run({"--headless", "--seconds", "0"}, {"SCRAPLINE_DATA_DIR=" + fromEnv.string()});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_THAT(o.out, HasSubstr("data dir: " + fromEnv.string() + "\n"));
    EXPECT_TRUE(std::filesystem::is_directory(fromEnv));
}

TEST_F(ProgramTest, WithoutHeadlessItSaysSoAndRunsHeadless) {
    Outcome o = Run({"--data-dir", data().string(), "--seconds", "0.1", "--dump"});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.err, "scrapline: this build has no windowed mode yet; running headless\n");
    EXPECT_THAT(o.out, HasSubstr("frames: 6\n"));
    EXPECT_THAT(o.out, HasSubstr("== objects\nPlaceholder [PlaceholderScene]\n"));
}

}  // namespace

namespace {

TEST(SubcommandRegistry, DispatchesTheFirstWordWithTheRestOfTheArguments) {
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
    EXPECT_EQ(app::RunProgram({"echo-args", "set", "--flag", "x y"}, out, err, in), 0);
    EXPECT_EQ(out.str(), "set;--flag;x y;from stdin");
    EXPECT_EQ(app::RunProgram({"echo-args"}, out, err, in), 3);

    std::ostringstream help;
    EXPECT_EQ(app::RunProgram({"--help"}, help, err, in), 0);
    EXPECT_THAT(help.str(), HasSubstr("Commands:\n  echo-args  prints its arguments\n"));
}

}  // namespace
