// A crash leaves a log behind: a child process made to crash writes the signal, a backtrace and
// the last log lines to the data directory, and the next start finds and keeps it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "app/desktop/crash_handler.h"
#include "engine/core/log.h"
#include "support/engine_fixture.h"
#include "support/program_runner.h"

namespace {

using ::testing::HasSubstr;

TEST(CrashHandlerTest, ACrashingChildLeavesItsCrashLogAndTheNextStartTakesIt) {
    testing_support::TempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        app::InstallCrashHandler(dir.path());
        engine::Log::Info("About to fall over");
        raise(SIGSEGV);
        _exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child must still die of its signal";
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const std::string log = testing_support::ReadWholeFile(dir.path() / app::kCrashLogFile);
    EXPECT_THAT(log, HasSubstr("Scrapline crashed: SIGSEGV"));
    EXPECT_THAT(log, HasSubstr("Backtrace:\n"));
    EXPECT_THAT(log, HasSubstr("Last log lines:\n[info] About to fall over\n"));

    const auto taken = app::TakeCrashLogOfLastRun(dir.path());
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, dir.path() / app::kLastCrashLogFile);
    EXPECT_EQ(testing_support::ReadWholeFile(*taken), log);
    EXPECT_FALSE(app::TakeCrashLogOfLastRun(dir.path())) << "said once, not at every start";
}

}  // namespace
