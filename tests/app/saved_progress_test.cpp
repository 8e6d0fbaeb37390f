// End to end: the progress command on preference files that earlier builds lost data from.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/program_runner.h"

namespace {

using testing_support::ProgramOutcome;
using testing_support::ReadWholeFile;

constexpr uid_t kNobody = 65534;
constexpr int kCouldNotStart = 127;

// Runs the program as the unprivileged user "nobody" (the caller is root), so that file
// permissions apply. Exit code kCouldNotStart when the program could not be started that way.
ProgramOutcome RunAsNobody(std::vector<std::string> args, const std::filesystem::path& workDir) {
    const std::filesystem::path outFile = workDir / "stdout", errFile = workDir / "stderr";
    args.insert(args.begin(), SCRAPLINE_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(kCouldNotStart);
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            _exit(kCouldNotStart);
        }
        execv(SCRAPLINE_BINARY, argv.data());
        _exit(kCouldNotStart);
    }
    ProgramOutcome o;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        o.code = WEXITSTATUS(status);
    }
    o.out = ReadWholeFile(outFile);
    o.err = ReadWholeFile(errFile);
    return o;
}

class SavedProgressTest : public ::testing::Test {
  protected:
    SavedProgressTest() { std::filesystem::create_directories(data()); }

    ProgramOutcome Progress(std::vector<std::string> args) {
        args.insert(args.begin(), "progress");
        args.insert(args.end(), {"--data-dir", data().string()});
        return testing_support::RunScrapline(std::move(args), dir_.path());
    }
    void WriteRecord(const std::string& bytes) {
        std::ofstream(data() / "a.bin", std::ios::binary | std::ios::trunc) << bytes;
    }
    std::filesystem::path data() const { return dir_.path() / "data"; }

    testing_support::TempDir dir_;
};

TEST_F(SavedProgressTest, AnEntryOfAnUnsupportedKindDoesNotSwallowTheNextOne) {
    WriteRecord("Coins : 900 : System.Int32 ; Extra : v : System.Decimal ;\n");
    ProgramOutcome set = Progress({"set", "RateID", "5"});
    EXPECT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(set.out, "RateID = 5\n");
    ProgramOutcome show = Progress({"show"});
    EXPECT_NE(show.out.find("RateID = 5\n"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("Coins = 900\n"), std::string::npos) << show.out;
}

TEST_F(SavedProgressTest, AByteOrderMarkLosesNothing) {
    WriteRecord(
        "\xEF\xBB\xBF"
        "Coins : 900 : System.Int32 ; Diamonds : 3 : System.Int32\n");
    ProgramOutcome show = Progress({"show"});
    EXPECT_EQ(show.code, 0) << show.err;
    EXPECT_NE(show.out.find("Coins = 900\n"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("Diamonds = 3\n"), std::string::npos) << show.out;
}

// The preference file's own tests cover this with an injected read failure; here the real
// program meets a real unreadable file, which needs a user that permissions apply to.
TEST_F(SavedProgressTest, AFileWithoutReadPermissionIsReportedAndKept) {
    const std::string saved = "Coins : 900 : System.Int32 ; Diamonds : 3 : System.Int32\n";
    WriteRecord(saved);
    const std::filesystem::path file = data() / "a.bin";
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    // The directory stays writable, so only the program's own care keeps the file.
    ASSERT_EQ(::chmod(data().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);

    ProgramOutcome set;
    if (geteuid() == 0) {
        set = RunAsNobody({"progress", "set", "Coins", "7", "--data-dir", data().string()},
                          dir_.path());
        if (set.code == kCouldNotStart) GTEST_SKIP() << "cannot run the program as nobody";
    } else {
        set = Progress({"set", "Coins", "7"});
    }
    EXPECT_EQ(set.code, 1) << set.out << set.err;
    EXPECT_NE(set.err.find("cannot read " + file.string()), std::string::npos) << set.err;
    EXPECT_NE(set.err.find("Permission denied"), std::string::npos) << set.err;
    EXPECT_EQ(set.out, "");
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(ReadWholeFile(file), saved);
}

}  // namespace
