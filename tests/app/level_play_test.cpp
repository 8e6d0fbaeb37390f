// End to end: the proving ground played headless by scripts, won by shooting the quota of
// dummies and lost by health, with the results in the progress file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "level_scripts.h"
#include "support/engine_fixture.h"
#include "support/program_runner.h"

namespace {

using ::testing::HasSubstr;
using testing_support::ProgramOutcome;
using testing_support::RunScrapline;

class LevelPlayTest : public ::testing::Test {
  protected:
    ProgramOutcome Run(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", data().string()});
        return RunScrapline(std::move(args), dir_.path());
    }
    std::string Script(const std::string& text) {
        auto path = dir_.path() / "script.txt";
        std::ofstream(path) << text;
        return path.string();
    }
    std::filesystem::path data() const { return dir_.path() / "data"; }

    testing_support::TempDir dir_;
};

// The quota of environment 1, level 0 is ten; dummies, robots and soldiers appear at 0 s, 1 s and
// then every 3 s. The creepers, which count for nothing, are put down first.
const std::string kWinScript = std::string("wait-log currrrrrrrrrrrrr0\n") +
                               testing_support::kKillTheFirstQuota + R"(wait-log Switch 5
wait 3.5
expect-no-log playyyyyyyyyyyyyyyyyyyyyyyyy
)";

TEST_F(LevelPlayTest, KillingTheQuotaWinsAndPaysTheLevelReward) {
    ASSERT_EQ(Run({"progress", "set", "EnvID", "1"}).code, 0);
    ProgramOutcome run =
        Run({"--headless", "--scene", "ProvingGround", "--script", Script(kWinScript)});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.find("[info] hellllooooooo"), run.out.rfind("[info] hellllooooooo"));  // once

    ProgramOutcome record = Run({"progress", "show"});
    EXPECT_THAT(record.out, HasSubstr("Coins = 600\n"));
    EXPECT_THAT(record.out, HasSubstr("Diamonds = 12\n"));
    EXPECT_THAT(record.out, HasSubstr("UnlockLevels1[1] = True\n"));
    EXPECT_THAT(record.out, HasSubstr("RateID = 1\n"));
}

TEST_F(LevelPlayTest, LosingAllHealthEndsOnTheFailedScreenWithTimeStopped) {
    ASSERT_EQ(Run({"progress", "set", "EnvID", "1"}).code, 0);
    ProgramOutcome run = Run(
        {"--headless", "--scene", "ProvingGround", "--script", Script(R"(wait-log currrrrrrrrrrrrr0
wait 0.5
damage playerController 1000
wait-log playyyyyyyyyyyyyyyyyyyyyyyyy 2
wait-log Switch 2
wait 3.5
expect-no-log hellllooooooo
)")});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("time scale: 0"));
    ProgramOutcome record = Run({"progress", "show"});
    EXPECT_THAT(record.out, HasSubstr("Coins = 500\n"));
    EXPECT_THAT(record.out, HasSubstr("UnlockLevels1[1] = False\n"));
}

TEST_F(LevelPlayTest, PauseScreenSetsTheLookSensitivityAndResumeBringsTheHudBack) {
    ASSERT_EQ(Run({"progress", "set", "EnvID", "1"}).code, 0);
    ProgramOutcome paused = Run({"--headless", "--scene", "ProvingGround", "--dump", "--script",
                                 Script(R"(wait-log currrrrrrrrrrrrr0
click PauseButton
wait-active LookSensitivitySlider 5
expect-no-log "[warning]"
slider LookSensitivitySlider 1.46
)")});
    EXPECT_EQ(paused.code, 0) << paused.err;
    EXPECT_THAT(paused.out, HasSubstr("== screens\nPauseMenu [PauseMenuController]\n"
                                      "top of stack: PauseMenu [PauseMenuController]\n"));
    EXPECT_THAT(paused.out, HasSubstr("LookSensitivityText: \"Look sensitivity: 1.5\"\n"));
    EXPECT_THAT(paused.out, HasSubstr("time scale: 0\n"));

    ProgramOutcome resumed = Run({"--headless", "--scene", "ProvingGround", "--dump", "--script",
                                  Script(R"(wait-log currrrrrrrrrrrrr0
click PauseButton
wait-active PauseMenu 5
click ResumeButton
wait-active HUD 5
wait 0.5
)")});
    EXPECT_EQ(resumed.code, 0) << resumed.err;
    EXPECT_THAT(resumed.out, HasSubstr("== screens\nHUD [HudMenuController]\n"
                                       "top of stack: HUD [HudMenuController]\n"));
    EXPECT_THAT(resumed.out, HasSubstr("PauseButtonLabel: \"II\"\n"));
    EXPECT_THAT(resumed.out, ::testing::Not(HasSubstr("LookSensitivityText: ")));
    EXPECT_THAT(resumed.out, HasSubstr("time scale: 1\n"));

    // The setting is kept: a later run's pause screen opens on it.
    ProgramOutcome again =
        Run({"--headless", "--scene", "ProvingGround", "--dump", "--script",
             Script("wait-log currrrrrrrrrrrrr0\nclick PauseButton\nwait-active PauseMenu 5\n")});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_THAT(again.out, HasSubstr("LookSensitivityText: \"Look sensitivity: 1.5\"\n"));
}

// With seed 9 the first dummy stands about 30 m out, 55 degrees to the left of the start; the
// drawn shotgun, turned and aimed at it, brings it down: its remains lie there after.
TEST_F(LevelPlayTest, AimingTheStartingShotgunAtADummyDestroysItAndSpendsShells) {
    ASSERT_EQ(Run({"progress", "set", "EnvID", "1"}).code, 0);
    ProgramOutcome run = Run({"--headless", "--scene", "ProvingGround", "--seed", "9", "--dump",
                              "--script", Script(R"(wait-log currrrrrrrrrrrrr0
axis "Mouse X" -1 1.25
tap Aim
wait 0.4
damage DummyBody 0
hold Fire1 1.8
damage DummyRemains 0
expect-no-log "[warning]"
expect-no-log "[error]"
)")});
    EXPECT_EQ(run.code, 0) << run.err;
    const std::size_t before = run.out.find("damage 0 to 1 objects named DummyBody");
    ASSERT_NE(before, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("damage 0 to 1 objects named DummyRemains", before), std::string::npos)
        << run.out;
    EXPECT_THAT(run.out, ::testing::ContainsRegex("AmmoText: \"[0-5]/24\"\n"));
    EXPECT_THAT(run.out, HasSubstr("GrenadeText: \"10\"\n"));
}

}  // namespace
