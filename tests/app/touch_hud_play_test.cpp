// End to end: the proving ground played with the phone's on-screen controls by pointer events:
// the stick (with the run button) walks the player into the target dummy ahead, and the fire
// button, or auto fire, destroys it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/engine_fixture.h"
#include "support/program_runner.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::ProgramOutcome;
using testing_support::ProgramSandbox;

// With seed 36 the first enemy is a dummy 22.5 m ahead and 1.5 m to the left of the start. The
// stick pushed up and a little left, with SCOPE (the run button) held, runs the player into it.
constexpr const char* kRunToTheDummy = R"(wait-log currrrrrrrrrrrrr0
pointer-down 200 180
pointer-move 192 300
pointer-down 1065 371 3
wait 3.5
pointer-up 1065 371 3
pointer-up 192 300
wait 0.3
)";
// The right fire button, held for a second and a half.
constexpr const char* kHoldFire = R"(pointer-down 1153 220 2
wait 1.5
pointer-up 1153 220 2
)";
constexpr const char* kEnd = "wait 0.2\nexpect-no-log \"[error]\"\n";

class TouchHudPlayTest : public ::testing::Test {
  protected:
    ProgramOutcome Play(bool autoFire, const std::string& script) {
        EXPECT_EQ(sandbox_.Run({"progress", "set", "EnvID", "1"}).code, 0);
        EXPECT_EQ(sandbox_.Run({"progress", "set", "AUTOFIRING", autoFire ? "True" : "False"}).code,
                  0);
        return sandbox_.Run({"--headless", "--scene", "ProvingGround", "--seed", "36", "--dump",
                             "--script", sandbox_.Script(script)});
    }
    ProgramSandbox sandbox_;
};

TEST_F(TouchHudPlayTest, TheStickAndTheFireButtonDestroyTheDummyAhead) {
    ProgramOutcome fired = Play(false, std::string(kRunToTheDummy) + kHoldFire + kEnd);
    EXPECT_EQ(fired.code, 0) << fired.err;
    EXPECT_THAT(fired.out, HasSubstr("\nDummyRemains []\n"));
    EXPECT_THAT(fired.out, Not(HasSubstr("AmmoText: \"6/24\"\n")));

    // Without the fire button, and with auto fire off, the dummy stands.
    ProgramOutcome held = Play(false, std::string(kRunToTheDummy) + kEnd);
    EXPECT_EQ(held.code, 0) << held.err;
    EXPECT_THAT(held.out, Not(HasSubstr("\nDummyRemains []\n")));
    EXPECT_THAT(held.out, HasSubstr("AmmoText: \"6/24\"\n"));
}

TEST_F(TouchHudPlayTest, AutoFireShootsTheDummyOnceItIsUnderTheCrosshair) {
    ProgramOutcome run = Play(true, std::string(kRunToTheDummy) + kEnd);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("\nDummyRemains []\n"));
    EXPECT_THAT(run.out, Not(HasSubstr("AmmoText: \"6/24\"\n")));
}

}  // namespace
