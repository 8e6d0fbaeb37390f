// End to end: the tutorial of a first start, the story scene driven to its task point, and the
// analytics start-up event of the first scene, run headless by scripts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/program_runner.h"

namespace {

using ::testing::HasSubstr;
using testing_support::ProgramOutcome;
using testing_support::ReadWholeFile;

// Plays whole scenes by running the program headless on a script, then checks its output and what
// it stored. Conditions inside a script count through the exit code, so a test that expects 0 also
// expects its `expect-no-log` lines to hold. Later runs in a test use the same sandbox, which is
// how `progress show` and a second start see what the first one saved.
class UtilitiesPlayTest : public ::testing::Test {
  protected:
    testing_support::ProgramSandbox sandbox;
};

// Each control in the order the pointers show them: aim, move, scope, fire, switch, move.
constexpr const char* kTutorialScript = R"(wait-log currrrrrrrrrrrrr0
tap Aim
wait 2 frames
axis Vertical 1 0.1
wait 2 frames
tap Fire2
wait 2 frames
tap Fire1
wait 2 frames
tap CycleWeapons
wait 2 frames
axis Horizontal 1 0.1
wait-log "Tutorial watched" 2
expect-no-log "[error]"
)";

// Steps 0 to 5 match the script's six inputs, from `tap Aim` to the Horizontal axis.
TEST_F(UtilitiesPlayTest, AFirstStartPlaysTheTutorialStepsInOrderAndStoresItAsWatched) {
    ProgramOutcome run = sandbox.Run({"--headless", "--scene", "ProvingGround", "--dump",
                                      "--script", sandbox.Script(kTutorialScript)});
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    std::size_t at = 0;
    for (int step = 0; step <= 5; ++step) {
        // Searches on from the previous match, so a step logged too early isn't found and the
        // order is checked too.
        at = run.out.find("[info] Tutorial step " + std::to_string(step) + " done", at);
        ASSERT_NE(at, std::string::npos) << "step " << step << "\n" << run.out;
    }
    EXPECT_THAT(run.out, HasSubstr("AimPointer (inactive)"));  // hidden once watched
    EXPECT_THAT(sandbox.Run({"progress", "show"}).out, HasSubstr("isTutorialWatched = True\n"));

    // The next start shows no pointer and advances nothing.
    ProgramOutcome again =
        sandbox.Run({"--headless", "--scene", "ProvingGround", "--script",
                     sandbox.Script("wait-log currrrrrrrrrrrrr0\ntap Aim\nwait 0.2\n"
                                    "expect-no-log \"Tutorial step\"\n")});
    EXPECT_EQ(again.code, 0) << again.out;
}

// The dump shows the end state on screen; the separate `progress show` run proves that it was also
// saved.
TEST_F(UtilitiesPlayTest, DrivingTheJeepToTheTaskPointCompletesTheStory) {
    ProgramOutcome run = sandbox.Run({"--headless", "--scene", "StoryScene", "--dump", "--script",
                                      sandbox.Script(R"(wait 3 frames
axis Vertical 1 5
wait-log "Story complete" 3
expect-no-log "[error]"
expect-no-log "[warning]"
)")});
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("TaskHUD (inactive)"));
    EXPECT_THAT(run.out, HasSubstr("StoryCompleteTitle: \"Story Complete\""));
    EXPECT_THAT(sandbox.Run({"progress", "show"}).out, HasSubstr("CutSceneShown = True\n"));
}

TEST_F(UtilitiesPlayTest, TheFirstSceneWritesTheAnalyticsStartUpEvent) {
    // Without `--scene` the program starts in its first scene.
    ProgramOutcome run = sandbox.Run({"--headless", "--seconds", "0.5"});
    EXPECT_EQ(run.code, 0) << run.err;
    std::string events = ReadWholeFile(sandbox.data() / "analytics.jsonl");
    EXPECT_THAT(events, HasSubstr("\"event_id\":\"GameStart\""));
    EXPECT_THAT(events, HasSubstr("\"value\":24.0"));
}

TEST_F(UtilitiesPlayTest, TheTestScenesComeUpCleanAndQuitOnTheQuitButton) {
    for (const char* scene : {"corridors", "SkySphere"}) {
        ProgramOutcome run =
            sandbox.Run({"--headless", "--scene", scene, "--seconds", "5", "--script",
                         sandbox.Script("wait 1\nexpect-no-log \"[error]\"\n"
                                        "expect-no-log \"[warning]\"\ntap Quit\nwait 1\n")});
        EXPECT_EQ(run.code, 0) << scene << "\n" << run.out;
        // A prefix, so it matches 60 to 69 frames. At 60 frames a second, a run that ignored Quit
        // would reach about 120 after both waits, or 300 at the limit, and neither starts with 6.
        EXPECT_THAT(run.out, HasSubstr("frames: 6")) << scene;  // quit long before 5 s
    }
}

}  // namespace
