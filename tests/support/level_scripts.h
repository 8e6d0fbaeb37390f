#pragma once
// Scenario-script pieces shared by the end-to-end tests that play the proving ground.

#include <string>

namespace testing_support {

// Destroys the quota of environment 1, level index 0 (ten): dummies and robots appear at 0 s,
// 1 s and then every 3 s, so six rounds of shots a little over 3 s apart bring them all down;
// ends once the win ("hellllooooooo") is logged. Starts after the level's start line.
inline std::string KillTheFirstLevelsQuota() {
    std::string script = "wait 1.5\n";
    for (int round = 0; round < 6; ++round) {
        if (round > 0) script += "wait 3.2\n";
        script += "damage DummyBody 1000\ndamage RobotHull 1000\n";
    }
    return script + "wait-log hellllooooooo 10\n";
}

}  // namespace testing_support
