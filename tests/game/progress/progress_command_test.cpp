/*
 * Runs the progress command inside the test process, with string streams in place of the terminal,
 * and checks its exit code, its two outputs and the preference file it leaves. Most tests go
 * through Run, which points the command at the fixture's temporary directory; RunExactly passes
 * the arguments untouched where their form or place matters. The tests expect code 0 for success,
 * 2 for a command line that cannot be accepted and 1 for a record that cannot be read. State
 * passes from one run to the next within a test, so a set is checked by a later show.
 */
#include "app/progress_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/progress/data_centre.h"
#include "progress_fixture.h"

namespace {

struct Result {
    // Starts at -1, which none of the tests expects, so a result that was never filled in cannot
    // pass for success.
    int code = -1;
    std::string out;
    std::string err;
};

class ProgressCommandTest : public progress_testing::ProgressTest {
  protected:
    // The directory option goes after the given arguments, so these runs also show that options
    // may follow the command and its values.
    Result Run(std::vector<std::string> args, const std::string& input = "") {
        args.push_back("--data-dir");
        args.push_back(dataDir().string());
        return RunExactly(args, input);
    }
    // With the default empty input the stream is at its end at once, so a command that asks a
    // question gets no answer and does not wait.
    static Result RunExactly(const std::vector<std::string>& args, const std::string& input = "") {
        std::ostringstream out, err;
        std::istringstream in(input);
        Result result;
        result.code = app::RunProgressCommand(args, out, err, in);
        result.out = out.str();
        result.err = err.str();
        return result;
    }
    // getline gives no extra empty line after a final line feed, so the size is the number of
    // printed lines.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);) lines.push_back(line);
        return lines;
    }
    // Compares whole lines: "Coins = 5" is not found in "Coins = 500", as it would be by a plain
    // text search.
    static bool HasLine(const std::string& text, const std::string& line) {
        auto lines = Lines(text);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(ProgressCommandTest, ShowOnAnEmptyDirectoryPrintsTheInitialRecordInSaveOrder) {
    Result r = Run({"show"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    // An array prints one line per element, so the count covers elements and not just names. It is
    // asserted first because the fixed positions below depend on it.
    ASSERT_EQ(lines.size(), 54u);
    EXPECT_EQ(lines.front(), "Coins = 500");
    EXPECT_EQ(lines.at(3), "Diamonds = 10");
    EXPECT_EQ(lines.at(5), "MUSIC = 1");
    EXPECT_EQ(lines.at(13), "Score = 0");
    EXPECT_EQ(lines.at(14), "LastDateAd1 = ");
    EXPECT_EQ(lines.at(22), "UnlockLevels1[0] = True");
    EXPECT_EQ(lines.at(23), "UnlockLevels1[1] = False");
    EXPECT_EQ(lines.back(), "RocketLauncherEquiped[2] = 0");
    EXPECT_TRUE(HasLine(r.out, "UnlockPistol[1] = 0"));
    EXPECT_TRUE(HasLine(r.out, "isTutorialWatched = False"));
    EXPECT_FALSE(std::filesystem::exists(prefPath())) << "show changes nothing";
}

TEST_F(ProgressCommandTest, SetChangesOneFieldAndSaves) {
    Result set = Run({"set", "Coins", "1234"});
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(set.out, "Coins = 1234\n");

    const std::string text = ReadPrefFile();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(text.back(), '\n');
    // A single set saves the whole record, so untouched fields reach the file too. Stored keys
    // join name and element number without brackets: UnlockLevels1[0] becomes UnlockLevels10.
    EXPECT_NE(text.find("Coins : 1234 : System.Int32 ; "), std::string::npos);
    EXPECT_NE(text.find("UnlockLevels10 : True : System.Boolean"), std::string::npos);

    Result show = Run({"show"});
    EXPECT_TRUE(HasLine(show.out, "Coins = 1234"));
    EXPECT_TRUE(HasLine(show.out, "Diamonds = 10"));
}

TEST_F(ProgressCommandTest, SetTakesElementsAndEveryKind) {
    struct Case {
        std::vector<std::string> args;
        std::string shown;
        std::string stored;
    };
    // Each case gives the arguments, the line that show prints and the text in the file, which can
    // differ: UnlockLevels1[9] is stored as UnlockLevels19, "0,25" is taken as 0.25, and the colon
    // in 10:30 is escaped only in the file.
    const std::vector<Case> cases = {
        {{"set", "UnlockPistol[1]", "1"},
         "UnlockPistol[1] = 1",
         "UnlockPistol1 : 1 : System.Int32"},
        {{"set", "UnlockLevels1[9]", "true"},
         "UnlockLevels1[9] = True",
         "UnlockLevels19 : True : System.Boolean"},
        {{"set", "MUSIC", "0,25"}, "MUSIC = 0.25", "MUSIC : 0.25 : System.Single"},
        {{"set", "Score", "-3"}, "Score = -3", "Score : -3 : System.Int32"},
        {{"set", "LastDateAd3", "2024-05-01 10:30"},
         "LastDateAd3 = 2024-05-01 10:30",
         "LastDateAd3 : 2024-05-01 10\\:30 : System.String"},
    };
    for (const Case& c : cases) {
        Result r = Run(c.args);
        ASSERT_EQ(r.code, 0) << c.shown << r.err;
        EXPECT_TRUE(HasLine(Run({"show"}).out, c.shown)) << c.shown;
        EXPECT_NE(ReadPrefFile().find(c.stored), std::string::npos) << c.stored;
    }
    EXPECT_TRUE(HasLine(Run({"show"}).out, "UnlockPistol[1] = 1")) << "earlier changes stay";

    // Uses RunExactly because what follows "--" is taken as plain values, so the directory option
    // must stand before it. Without the "--", "-x" would look like an option.
    Result dashed =
        RunExactly({"--data-dir", dataDir().string(), "set", "--", "LastDateAd2", "-x"});
    EXPECT_EQ(dashed.code, 0) << dashed.err;
    EXPECT_EQ(dashed.out, "LastDateAd2 = -x\n");
}

TEST_F(ProgressCommandTest, BadCommandsPrintAnErrorAndSaveNothing) {
    // Saves a known record first, so that a rejected command which still wrote something would
    // change the text kept in "before".
    ASSERT_EQ(Run({"set", "Coins", "77"}).code, 0);
    const std::string before = ReadPrefFile();
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    // The cases cover unknown names, malformed or out-of-range elements, values of the wrong kind
    // or size, and faulty usage. For example, 99999999999 is made of digits but does not fit a
    // 32-bit integer, and UnlockPistol has elements 0 to 2, so 3 is the first one refused.
    const std::vector<Case> cases = {
        {{"set", "Nope", "1"}, 2, "not a saved field"},
        {{"set", "PistolPrice[0]", "5"}, 2, "not a saved field"},
        {{"set", "CurrentLevel", "5"}, 2, "not a saved field"},
        {{"set", "Coins", "abc"}, 2, "whole number"},
        {{"set", "Coins", "99999999999"}, 2, "whole number"},
        {{"set", "Coins", ""}, 2, "whole number"},
        {{"set", "UnlockPistol", "1"}, 2, "UnlockPistol[0]"},
        {{"set", "UnlockPistol[3]", "1"}, 2, "0 to 2"},
        {{"set", "UnlockPistol[-1]", "1"}, 2, "element number"},
        {{"set", "UnlockPistol[x]", "1"}, 2, "element number"},
        {{"set", "UnlockPistol[1", "1"}, 2, "Name[0]"},
        {{"set", "Coins[0]", "1"}, 2, "single value"},
        {{"set", "UnlockPistol[1]", "2"}, 2, "between 0 and 1"},
        {{"set", "EnvID", "5"}, 2, "between 0 and 4"},
        {{"set", "MUSIC", "1.5"}, 2, "between 0 and 1"},
        {{"set", "MUSIC", "NaN"}, 2, "a finite number"},
        {{"set", "MUSIC", "-Infinity"}, 2, "a finite number, not \"-Infinity\""},
        {{"set", "SOUND", "-inf"}, 2, "a finite number"},
        {{"set", "isTutorialWatched", "maybe"}, 2, "True or False"},
        {{"set", "Coins"}, 2, "usage"},
        {{"show", "extra"}, 2, "usage"},
        {{"frobnicate"}, 2, "unknown progress command"},
        {{}, 2, "no progress command"},
        {{"show", "--bogus"}, 2, "unknown option"},
    };
    for (const Case& c : cases) {
        Result r = Run(c.args);
        // front() and back() must not be called on the empty argument list, so that case gets a
        // fixed label.
        const std::string what = c.args.empty() ? "(none)" : c.args.front() + " " + c.args.back();
        EXPECT_EQ(r.code, c.code) << what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << what << ": " << r.err;
        EXPECT_EQ(ReadPrefFile(), before) << what;
    }
    // The option stands last with no value after it, which Run could not test because it adds a
    // complete option.
    EXPECT_EQ(RunExactly({"show", "--data-dir"}).code, 2);

    // A regular file given as the data directory must be refused by both commands, before show
    // prints a single value.
    const std::filesystem::path file = dataDir() / "not-a-dir";
    std::ofstream(file) << "x";
    for (const char* command : {"show", "set"}) {
        std::vector<std::string> args = {command, "--data-dir", file.string()};
        if (std::string(command) == "set") args.insert(args.end(), {"Coins", "5"});
        Result r = RunExactly(args);
        EXPECT_EQ(r.code, 2) << command;
        EXPECT_NE(r.err.find(file.string() + " is not a directory"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << command;
    }
}

TEST_F(ProgressCommandTest, ResetAsksFirstUnlessToldYes) {
    ASSERT_EQ(Run({"set", "Coins", "9"}).code, 0);

    // Anything short of a yes keeps the file and gives a nonzero code, so a script can tell a
    // declined reset from a completed one.
    Result declined = Run({"reset"}, "n\n");
    EXPECT_NE(declined.out.find("Reset all progress? [y/N]"), std::string::npos);
    EXPECT_NE(declined.code, 0);
    EXPECT_TRUE(std::filesystem::exists(prefPath()));
    EXPECT_NE(Run({"reset"}, "").code, 0) << "no answer means no";
    EXPECT_TRUE(std::filesystem::exists(prefPath()));

    Result accepted = Run({"reset"}, "Y\n");
    EXPECT_EQ(accepted.code, 0);
    EXPECT_FALSE(std::filesystem::exists(prefPath()));
    EXPECT_TRUE(HasLine(Run({"show"}).out, "Coins = 500"));

    // The accepted reset removed the file, so a new one is saved to give the forced reset
    // something to delete.
    ASSERT_EQ(Run({"set", "Coins", "9"}).code, 0);
    Result forced = Run({"reset", "--yes"});
    EXPECT_EQ(forced.code, 0);
    EXPECT_EQ(forced.out.find("Reset all progress?"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(prefPath()));

    EXPECT_EQ(Run({"reset"}).code, 0) << "nothing to reset is no failure";
}

TEST_F(ProgressCommandTest, UsesTheGivenDataDirectory) {
    testing_support::TempDir other;
    // Covers the "--data-dir=path" form placed between the command and its values; the show below
    // uses the two-word form on the same directory.
    Result r = RunExactly({"set", "--data-dir=" + other.path().string(), "Diamonds", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(other.path() / "a.bin"));
    EXPECT_FALSE(std::filesystem::exists(prefPath()));
    EXPECT_TRUE(
        HasLine(RunExactly({"show", "--data-dir", other.path().string()}).out, "Diamonds = 3"));
}

TEST_F(ProgressCommandTest, AnUnreadableRecordIsReportedAsAFailureAndLeftAlone) {
    // A directory in place of "a.bin" makes reading fail whatever rights the user has. Even set
    // must stop at this point, since it would otherwise save start values plus one change over a
    // record it never saw.
    std::filesystem::create_directory(prefPath());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set", "Coins", "5"}, std::vector<std::string>{"show"}}) {
        Result r = Run(args);
        EXPECT_EQ(r.code, 1) << args.front();
        EXPECT_NE(r.err.find("cannot read " + prefPath().string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("it is a directory"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "no made-up values are shown";
        EXPECT_TRUE(std::filesystem::is_directory(prefPath()));
    }
}

TEST_F(ProgressCommandTest, ProblemsInTheFileAreShownAndTheRestStillWorks) {
    // The damaged Coins entry falls back to its start value of 500 while Diamonds still loads as
    // 4. The problem is reported on the error stream and the code stays 0, so the normal output
    // holds just the record.
    WritePrefFile("Coins : 12x : System.Int32 ; Diamonds : 4 : System.Int32\n");
    Result r = Run({"show"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(HasLine(r.out, "Coins = 500"));
    EXPECT_TRUE(HasLine(r.out, "Diamonds = 4"));
    EXPECT_NE(r.err.find("12x"), std::string::npos) << r.err;
}

}  // namespace
