/*
 * Builds environment scenes in a test engine and checks what lands in them. The fixture fills
 * LevelPieces with light callbacks that count players, pickups and doors, so expected numbers can
 * come from the same map file, loaded a second time by the test. The parameterised tests swap
 * those callbacks for the game's standard pieces and let the level run. The chosen environment and
 * level are static DataCentre fields: tests that depend on them set them before Build, and the
 * fixture resets them afterwards.
 */
#include "game/scenes/environment_scene.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/enemies/damage_receivers.h"
#include "game/level/enemy_manager.h"
#include "game/level/game_master.h"
#include "game/progress/data_centre.h"
#include "game/scenes/enemy_templates.h"
#include "game/util/door.h"
#include "support/engine_fixture.h"

namespace {

using engine::Log;
using engine::Prefab;

class EnvironmentSceneTest : public testing_support::EngineTest {
  protected:
    // The callbacks capture this and write to the counters below, so pieces must not be used after
    // the fixture is gone.
    EnvironmentSceneTest() {
        pieces.buildPlayerAndScreens = [this](engine::Engine& e) {
            ++playersBuilt;
            game::LevelPieces::PlayerAndHud rig;
            rig.player = &e.CreateGameObject("Player");
            rig.player->SetTag("Player");
            return rig;
        };
        // Dummies stand in for every kind: what matters here is how many of which come.
        pieces.enemyTemplate = [](const std::string& name) {
            // Any other name yields an empty Prefab, which the scene code treats as a missing
            // template. The tests rely on this for "Soldier" and "Trooper".
            return name == "Robot" || name == "Creeper" ? game::TargetDummyPrefab() : Prefab();
        };
        pieces.buildPickups = [this](engine::Engine&, const std::vector<game::BuiltPickup>& all) {
            pickups += static_cast<int>(all.size());
        };
        pieces.fitDoor = [this](engine::Engine&, const game::BuiltDoor& door) {
            if (door.panel) ++doors;
        };
    }

    ~EnvironmentSceneTest() override { game::DataCentre::ResetToInitialValues(); }

    // Clears the log first, so later log checks see this build and what follows it. The build
    // scope closes on return, before the caller steps any frame.
    void Build(int environment) {
        Log::Clear();
        engine::Engine::BuildScope scope(eng());
        game::BuildEnvironmentScene(eng(), environment, pieces);
    }

    game::LevelPieces pieces;
    int playersBuilt = 0;
    int pickups = 0;
    int doors = 0;
};

// Level numbers come in two forms here: CurrentLevel and the map's lists count from 0, while the
// spawner's fields and object names count from 1. Level index 3 is therefore SpawnPointsLevel4,
// and SpawnPoint10_0 is the first point of index 9.
TEST_F(EnvironmentSceneTest, TheLevelMasterAndSpawnerGetTheMapsMarkersAndTheLevelsEnemies) {
    game::DataCentre::EnvID = 1;
    game::DataCentre::CurrentLevel = 3;
    Build(1);
    auto map = game::LoadLevelMap(game::EnvironmentMapFile(1));
    ASSERT_TRUE(map.has_value());
    auto master = eng().FindObjectOfType<game::GameMaster>();
    auto spawner = eng().FindObjectOfType<game::EnemyManager>();
    ASSERT_TRUE(master && spawner);
    EXPECT_EQ(playersBuilt, 1);
    EXPECT_EQ(master->PlayerPosition.size(), 10u);
    EXPECT_EQ(master->EnemyWaypoints.size(), map->waypoints.size());
    EXPECT_EQ(spawner->SpawnPointsLevel4.size(), map->spawnPoints.at(3).size());
    EXPECT_EQ(spawner->SpawnPointsLevel10.at(0)->gameObject().name(), "SpawnPoint10_0");
    EXPECT_EQ(pickups, static_cast<int>(map->pickups.size()));
    EXPECT_EQ(doors, static_cast<int>(map->doors.size()));

    // Level 4 of the scrap yard: robots weighted 2 with a soldier, and two creepers about.
    const game::LevelEnemies& level = map->enemies.at(3);
    int robots = 0, creepers = 0;
    // Sums weights, not entries, because the spawner's list repeats a template by its weight: a
    // robot entry of weight 2 fills two places.
    for (const auto& kind : level.spawn) robots += kind.templateName == "Robot" ? kind.weight : 0;
    for (const auto& group : level.wanderers)
        creepers += group.templateName == "Creeper" ? group.count : 0;
    // Without these two checks a map with no robots or creepers would let the comparisons below
    // pass as 0 equals 0.
    ASSERT_GT(robots, 0);
    ASSERT_GT(creepers, 0);
    EXPECT_EQ(spawner->enemy.size(), static_cast<std::size_t>(robots));  // no soldier template
    EXPECT_TRUE(Log::Contains("there is no enemy template \"Soldier\"; it is left out"));
    // Robots and creepers share the same dummy prefab, so the count is taken before any frame is
    // stepped and has to match the wanderers alone.
    EXPECT_EQ(eng().FindObjectsOfType<game::DamageManager>().size(),
              static_cast<std::size_t>(creepers));

    StepFrames(2);
    // The callback created the player without a position, so standing at the marker shows that it
    // was moved there after the build.
    EXPECT_EQ(eng().Find("Player")->transform().position(), map->startMarkers.at(3).position);
    EXPECT_EQ(master->TotalRobotsToSpawn, game::GameMaster::RobotQuota(1, 3));
}

TEST_F(EnvironmentSceneTest, AMapOpenedBeforeAnyWasChosenPlaysItsOwnLevels) {
    game::DataCentre::EnvID = 0;  // a first start that skipped the menus
    game::DataCentre::CurrentLevel = 0;
    Build(3);
    StepFrames(2);
    auto master = eng().FindObjectOfType<game::GameMaster>();
    ASSERT_TRUE(master);
    // Reloading before the checks catches an environment number that was set in memory but would
    // be overwritten by the next load.
    game::DataCentre::Load();  // as the level's screens do when they start
    EXPECT_EQ(game::DataCentre::EnvID, 3);
    EXPECT_EQ(master->TotalRobotsToSpawn, game::GameMaster::RobotQuota(3, 0));
    EXPECT_GT(master->TotalRobotsToSpawn, 0) << "an empty quota is won at once";

    // Only the unset value 0 gives way to the opened map: with 2 already chosen, building
    // environment 3 must leave 2 in place.
    game::DataCentre::EnvID = 2;  // a choice made in the menus stands
    game::DataCentre::Save();
    Build(3);
    EXPECT_EQ(game::DataCentre::EnvID, 2);
}

TEST_F(EnvironmentSceneTest, AnEnvironmentWithoutAMapLeavesOnlyTheManagers) {
    Build(7);
    EXPECT_TRUE(Log::Contains("Environment 7 has no level map"));
    EXPECT_FALSE(eng().FindObjectOfType<game::GameMaster>());
    EXPECT_EQ(playersBuilt, 0);
}

TEST_F(EnvironmentSceneTest, WanderersTakeTheSpawnPointsInTurn) {
    game::LevelEnemies level;
    level.wanderers = {{"Creeper", 3}, {"Trooper", 2}};
    auto& a = eng().CreateGameObject("A");
    a.transform().SetPosition({1, 0, 0});
    auto& b = eng().CreateGameObject("B");
    b.transform().SetPosition({5, 0, 0});
    std::vector<engine::Ref<engine::Transform>> points = {a.transform(), b.transform()};
    Log::Clear();
    // The result counts wanderers actually placed: 3 creepers, without the 2 troopers that have no
    // template. With two points the creepers take A, B and then A again, hence x = 1, 5, 1.
    EXPECT_EQ(game::PlaceWanderers(level, points, pieces.enemyTemplate), 3);
    EXPECT_TRUE(Log::Contains("no enemy template \"Trooper\"; its wanderers are left out"));
    auto placed = eng().FindObjectsOfType<game::DamageManager>();
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0]->transform().position().x, 1);
    EXPECT_EQ(placed[1]->transform().position().x, 5);
    EXPECT_EQ(placed[2]->transform().position().x, 1);
}

TEST_F(EnvironmentSceneTest, PlacedWanderersStandWhereTheMapPutsThem) {
    game::LevelMap map;
    map.placedWanderers = {{"Creeper", {{3, 0, 4}, 90}}, {"Trooper", {{6, 0, 0}, 0}}};
    Log::Clear();
    EXPECT_EQ(game::PlaceMapWanderers(map, pieces.enemyTemplate), 1);
    EXPECT_TRUE(Log::Contains("no enemy template \"Trooper\"; the wanderer is left out"));
    auto placed = eng().FindObjectsOfType<game::DamageManager>();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->transform().position(), engine::Vector3(3, 0, 4));
    // Yaw 90 turns the forward axis from +Z to +X; the tolerance absorbs rounding in the rotation.
    EXPECT_NEAR(placed[0]->transform().forward().x, 1, 1e-4f) << "turned to face +X";
}

// The parameter is an environment number, used both as the saved choice and as the scene to build.
class StandardPiecesTest : public EnvironmentSceneTest,
                           public ::testing::WithParamInterface<int> {};

TEST_P(StandardPiecesTest, TheGamesOwnPiecesMakeALevelOfTheMapThatRunsWithoutErrors) {
    game::DataCentre::EnvID = GetParam();
    game::DataCentre::CurrentLevel = 4;
    // Must come before Build, which hands pieces to the scene builder.
    pieces = game::StandardLevelPieces();
    Build(GetParam());
    StepSeconds(4);
    for (const auto& line : Log::Lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    EXPECT_FALSE(eng().FindObjectsOfType<game::door1>().empty());
    auto player = eng().Find("playerController");
    ASSERT_TRUE(player);
    auto master = eng().FindObjectOfType<game::GameMaster>();
    ASSERT_TRUE(master);
    EXPECT_EQ(master->player.get(), player.get());
    EXPECT_FALSE(eng().FindObjectOfType<game::EnemyManager>()->enemy.empty());
}

TEST_P(StandardPiecesTest, TheActionButtonSlidesADoorOpen) {
    game::DataCentre::EnvID = GetParam();
    pieces = game::StandardLevelPieces();
    Build(GetParam());
    auto map = game::LoadLevelMap(game::EnvironmentMapFile(GetParam()));
    ASSERT_TRUE(map.has_value());
    auto doors = eng().FindObjectsOfType<game::door1>();
    ASSERT_FALSE(doors.empty());
    const game::MapDoor& data = map->doors.at(0);
    game::door1& door = *doors.at(0);
    // The test pairs the first door component with the map's first door, so it stops here if the
    // two orders ever differ.
    ASSERT_EQ(door.gameObject().name(), data.name);
    StepFrames(2);  // the level master has put the player at the start
    // In front of the closed panel, on the ground.
    const engine::Quaternion facing = engine::Quaternion::Euler(0, data.yaw, 0);
    // Steps 1.2 out from the panel along the way it faces: yaw 0 gives an offset of (0, 0, 1.2),
    // yaw 90 gives (1.2, 0, 0). The height is then replaced, since the centre's own height is not
    // where the feet belong.
    engine::Vector3 front = data.center + facing * engine::Vector3(0, 0, 1.2f);
    front.y = 0.05f;
    eng().Find("playerController")->transform().SetPosition(front);
    // Gives the moved player time to settle beside the door before the press; the 3 seconds after
    // it leave time for the slide to finish.
    StepSeconds(0.5);
    input().TapButton("Action");
    StepSeconds(3);
    EXPECT_TRUE(door.isOpening());
    EXPECT_LT(engine::Vector3::Distance(door.door->localPosition(), data.openOffset), 0.05f)
        << door.door->localPosition().x << " " << door.door->localPosition().z;
}

INSTANTIATE_TEST_SUITE_P(Environments, StandardPiecesTest, ::testing::Values(1, 2, 3, 4));

}  // namespace
