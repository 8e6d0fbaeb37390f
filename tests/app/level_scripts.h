#pragma once
// Scenario-script pieces shared by the end-to-end tests that play the proving ground.

namespace testing_support {

// The quota of environment 1, level 0 is ten; dummies, robots and soldiers appear at 0 s, 1 s and
// then every 3 s. The creepers, which count for nothing, are put down first. Ends on the win.
constexpr const char* kKillTheFirstQuota = R"(damage CreeperBody 1000
wait 1.5
damage DummyBody 1000
damage RobotHull 1000
damage SoldierBody 1000
wait 3.2
damage DummyBody 1000
damage RobotHull 1000
damage SoldierBody 1000
wait 3.2
damage DummyBody 1000
damage RobotHull 1000
damage SoldierBody 1000
wait 3.2
damage DummyBody 1000
damage RobotHull 1000
damage SoldierBody 1000
wait 3.2
damage DummyBody 1000
damage RobotHull 1000
damage SoldierBody 1000
wait 3.2
damage DummyBody 1000
damage RobotHull 1000
damage SoldierBody 1000
wait-log hellllooooooo 10
)";

}  // namespace testing_support
