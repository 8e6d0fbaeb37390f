// End to end: the proving ground fights back. A player who only stands at the start is worn
// down by the robots, soldiers and creepers and loses the level, whatever the seed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/engine_fixture.h"
#include "support/program_runner.h"

namespace {

using ::testing::HasSubstr;
using testing_support::ProgramOutcome;
using testing_support::RunScrapline;

TEST(EnemyFightTest, APlayerWhoStandsStillLosesWithinTwoMinutes) {
    testing_support::TempDir dir;
    const auto script = dir.path() / "stand.txt";
    // Two minutes of game time at most; the failed screen comes up 0.3 s after the loss.
    std::ofstream(script) << "wait-log currrrrrrrrrrrrr0\n"
                             "wait-active LevelFailed 120\n"
                             "expect-no-log \"[error]\"\n";
    for (int seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string data = (dir.path() / ("data" + std::to_string(seed))).string();
        ASSERT_EQ(
            RunScrapline({"progress", "set", "EnvID", "1", "--data-dir", data}, dir.path()).code,
            0);
        ProgramOutcome run =
            RunScrapline({"--headless", "--scene", "ProvingGround", "--seed", std::to_string(seed),
                          "--fps", "20", "--script", script.string(), "--data-dir", data},
                         dir.path());
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_THAT(run.out, HasSubstr("playyyyyyyyyyyyyyyyyyyyyyyyy"));
        EXPECT_THAT(run.out, HasSubstr("hittingggg"));  // shot down, not hurt by the script
        EXPECT_THAT(run.out, ::testing::Not(HasSubstr("hellllooooooo")));
    }
}

}  // namespace
