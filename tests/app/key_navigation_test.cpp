// The front end worked with the keys alone, headless: the arrows move the selection and Return
// presses it, from the main menu through the level screen into a level.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/program_runner.h"

namespace {

using ::testing::HasSubstr;

TEST(KeyNavigationTest, FromTheMainMenuIntoALevelWithArrowsAndReturn) {
    testing_support::ProgramSandbox sandbox;
    // The first arrow selects the first button (the store link at the top right); left of it
    // lies PLAY. On the level screen the first arrow selects the centred level.
    const std::string script = sandbox.Script(R"(wait-scene MainMenu 10
wait 0.5
key DownArrow
key LeftArrow
key Return
wait-active LevelSelection 5
wait 0.5
key DownArrow
key Return
wait-scene MyGameScene 5
wait-log currrrrrrrrrrrrr0 5
expect-no-log "[error]"
)");
    testing_support::ProgramOutcome run =
        sandbox.Run({"--headless", "--scene", "MainMenu", "--fps", "30", "--script", script});
    EXPECT_EQ(run.code, 0) << run.err << run.out;
    EXPECT_THAT(run.out, HasSubstr("scene: MyGameScene"));
}

}  // namespace
