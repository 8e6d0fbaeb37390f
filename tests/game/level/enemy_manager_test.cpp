// The spawner: the quota exactly, the level's own spawn points, and no spawns while paused.

#include <set>

#include "level_scene.h"

namespace {

using game::DataCentre;
using level_testing::LevelTest;
using level_testing::SpawnedRobot;

class EnemyManagerTest : public LevelTest {
  protected:
    // Point index of every robot, from its position; -1 for one off the level's list.
    std::set<int> PointsUsed(int level) {
        std::set<int> used;
        for (const auto& robot : eng().FindObjectsOfType<SpawnedRobot>()) {
            const float offset =
                robot->transform().position().x - 100.0f * static_cast<float>(level);
            used.insert(offset >= 0 && offset < 100 ? static_cast<int>(offset) : -1);
        }
        return used;
    }
};

TEST_F(EnemyManagerTest, CreatesExactlyTheQuotaHoweverManyAttemptsRun) {
    DataCentre::EnvID = 1;
    DataCentre::CurrentLevel = 0;
    BuildLevel();
    StepFrames(1);
    for (int i = 0; i < 30; ++i) spawner->EnemySpawn(0.5f * static_cast<float>(i % 4));
    StepSeconds(40);
    EXPECT_EQ(RobotCount(), 10);
    EXPECT_EQ(master->TotalRobotsToSpawned, 10);
    EXPECT_FALSE(eng().HasInvoke(*spawner, "SpawnAttempt"));  // nothing left to schedule

    // A late attempt still draws both indexes and creates nothing.
    spawner->indexRobotSpawnPoint = -1;
    spawner->indexRobots = -1;
    spawner->EnemySpawn(0);
    StepFrames(1);
    EXPECT_GE(spawner->indexRobotSpawnPoint, 0);
    EXPECT_GE(spawner->indexRobots, 0);
    EXPECT_EQ(RobotCount(), 10);
}

TEST_F(EnemyManagerTest, RobotsAppearEveryFewSecondsAfterTheTwoOpeningOnes) {
    DataCentre::EnvID = 1;
    BuildLevel();
    StepFrames(1);
    EXPECT_EQ(RobotCount(), 1);  // the attempt at 0 s
    StepSeconds(1.05);
    EXPECT_EQ(RobotCount(), 2);
    StepSeconds(5);
    EXPECT_GT(RobotCount(), 2);
    EXPECT_LT(RobotCount(), 10);
}

TEST_F(EnemyManagerTest, QuotaZeroSpawnsAndSchedulesNothing) {
    DataCentre::EnvID = 0;  // no map chosen: no quota
    DataCentre::CurrentLevel = 7;
    BuildLevel();
    StepSeconds(1.5);  // past the two opening attempts
    EXPECT_EQ(spawner->spawnInt, 1);
    EXPECT_FALSE(eng().HasInvoke(*spawner, "SpawnAttempt"));
    StepSeconds(5);
    EXPECT_EQ(RobotCount(), 0);
    EXPECT_EQ(master->TotalRobotsToSpawned, 0);
}

TEST_F(EnemyManagerTest, ALevelUsesTheFirstSixPointsOfItsOwnList) {
    DataCentre::EnvID = 1;
    DataCentre::CurrentLevel = 7;  // SpawnPointsLevel8, here with ten points
    BuildLevel(10, 10);
    StepSeconds(120);
    EXPECT_EQ(RobotCount(), 45);
    EXPECT_EQ(PointsUsed(7), (std::set<int>{0, 1, 2, 3, 4, 5}));
    std::set<std::string> templates;
    for (const auto& robot : eng().FindObjectsOfType<SpawnedRobot>())
        templates.insert(robot->gameObject().name());
    EXPECT_EQ(templates, (std::set<std::string>{"RobotA", "RobotB"}));
}

TEST_F(EnemyManagerTest, ALevelIndexOutsideTheListsSpawnsNothing) {
    for (int level : {-1, 10}) {
        DataCentre::EnvID = 1;
        DataCentre::CurrentLevel = level;
        BuildLevel();
        StepFrames(1);
        master->TotalRobotsToSpawn = 5;  // even with a quota
        StepSeconds(5);
        EXPECT_EQ(RobotCount(), 0) << level;
        eng().scenes().LoadNow(0);
    }
}

TEST_F(EnemyManagerTest, NothingSpawnsWhilePausedAndSpawningResumesAfter) {
    DataCentre::EnvID = 1;
    BuildLevel();
    StepSeconds(1.5);
    ASSERT_EQ(RobotCount(), 2);
    engine::Time::SetTimeScale(0);
    StepSeconds(10);
    EXPECT_EQ(RobotCount(), 2);
    engine::Time::SetTimeScale(1);
    StepSeconds(3.5);
    EXPECT_GT(RobotCount(), 2);
}

}  // namespace
