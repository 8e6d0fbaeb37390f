// End to end: a rocket launcher bought and equipped through the progress record, drawn in the
// proving ground and fired at the far wall and at a robot.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "support/engine_fixture.h"
#include "support/program_runner.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::ProgramOutcome;
using testing_support::RunScrapline;

class ArmouryPlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* field : {"EnvID", "UnlockRocketLauncher[0]", "RocketLauncherEquiped[0]"})
            ASSERT_EQ(Run({"progress", "set", field, "1"}).code, 0) << field;
    }
    ProgramOutcome Run(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", (dir_.path() / "data").string()});
        return RunScrapline(std::move(args), dir_.path());
    }
    ProgramOutcome Play(const std::string& script) {
        auto path = dir_.path() / "script.txt";
        std::ofstream(path) << script;
        return Run({"--headless", "--scene", "ProvingGround", "--dump", "--script", path.string()});
    }

    testing_support::TempDir dir_;
};

// The shotgun is drawn first; after the select interval the next owned slot is the launcher.
constexpr const char* kDrawTheLauncher = R"(wait-log currrrrrrrrrrrrr0
wait 2.1
tap CycleWeapons
wait 1.3
)";

// Straight ahead the rocket flies over the low block to the north wall, 46 m out and a metre
// thick, and is going tens of metres a second by then: it explodes there and does not fly on.
TEST_F(ArmouryPlayTest, ARocketStopsAtTheFarWallAndExplodes) {
    ProgramOutcome run = Play(std::string(kDrawTheLauncher) + R"(hold Fire1 0.1
wait 1.2
expect-no-log "[error]"
)");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("\nRocketLauncherExplosion [ParticleSystem, Light, "
                                   "ScorchMark, explosionForce, AudioSource]\n"));
    // The wall keeps a scorch: the first of the scene's marks is showing.
    EXPECT_THAT(run.out, HasSubstr("\nImpactMark0 [MeshRenderer]\n"));
    EXPECT_THAT(run.out, Not(HasSubstr("RobotRagdoll [")));
    EXPECT_THAT(run.out, HasSubstr("AmmoText: \"1/5\"\n"));  // reloaded from the reserve of 6
}

// With seed 1 a robot has come to within a few metres ahead of the start 6 s after the launcher
// is drawn; a rocket aimed a little down bursts beside it and the blast destroys it. (The enemies
// shoot back by then, so the player's health says nothing about the blast here.)
TEST_F(ArmouryPlayTest, TheRocketsBlastDestroysARobotAhead) {
    ProgramOutcome run = Play(std::string(kDrawTheLauncher) + R"(axis "Mouse Y" -1 0.17
wait 6
hold Fire1 0.1
wait 1
expect-no-log "[error]"
)");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("\nRocketLauncherExplosion ["));
    EXPECT_THAT(run.out, HasSubstr("\nRobotRagdoll [RobotDeadScript]\n"));
}

// The ammunition box 3 m behind the start is for the shotgun drawn at the start.
TEST_F(ArmouryPlayTest, WalkingBackIntoTheAmmunitionBoxFillsTheShotgunsReserve) {
    ProgramOutcome run = Play(R"(wait-log currrrrrrrrrrrrr0
wait 1
axis Vertical -1 2
wait 0.2
expect-no-log "[error]"
)");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("AmmoText: \"6/36\"\n"));
    EXPECT_THAT(run.out, Not(HasSubstr("\nAmmoPickup0 [")));
    EXPECT_THAT(run.out, HasSubstr("\nGrenadePickup3 [BoxCollider, grenadepickup]\n"));
}

}  // namespace
