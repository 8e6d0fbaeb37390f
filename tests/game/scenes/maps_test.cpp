/*
 * Checks the four shipped environment maps against what play needs of them: they build without
 * errors, their markers can be reached on foot, their ladder can be climbed and they differ from
 * one another. The suite is parameterised by environment number, and every test runs once for each
 * map. Most tests go through Build, which loads the file and builds it into the engine, then
 * compare the built objects or the navigation mesh with the loaded data. The last test covers the
 * lookup from number to file name, including numbers outside the range.
 */
#include <gtest/gtest.h>

#include "climber.h"
#include "engine/core/log.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/colliders.h"
#include "engine/physics/raycast.h"
#include "engine/render/render_environment.h"
#include "game/enemies/damage_receivers.h"
#include "game/player/ladder.h"
#include "game/scenes/level_map.h"
#include "game/scenes/map_builder.h"
#include "support/engine_fixture.h"

namespace {

using engine::Log;
using engine::NavMesh;
using engine::NavMeshHit;
using engine::NavMeshPath;
using engine::NavMeshPathStatus;
using engine::Vector3;

// How far a marker may lie from the mesh (the surface sits a cell above the floor).
constexpr float kOnMesh = 0.5f;

class MapsTest : public testing_support::EngineTest, public ::testing::WithParamInterface<int> {
  protected:
    // Loads and builds the environment's map; the log is cleared first so it tells only of it.
    game::BuiltMap Build(std::optional<game::LevelMap>& map) {
        Log::Clear();
        map = game::LoadLevelMap(game::EnvironmentMapFile(GetParam()));
        if (!map) return {};
        return game::BuildMap(eng(), *map);
    }

    // Passes when the point lies within kOnMesh of the mesh, the path to it is complete and its
    // last corner ends near the sampled point. An ASSERT in here leaves only this helper, so the
    // caller's loop goes on and reports every bad marker, each under its own name.
    static void ExpectReachable(Vector3 from, Vector3 point, const std::string& what) {
        SCOPED_TRACE(what);
        NavMeshHit hit;
        ASSERT_TRUE(NavMesh::SamplePosition(point, hit, kOnMesh, NavMesh::AllAreas));
        NavMeshPath path;
        ASSERT_TRUE(NavMesh::CalculatePath(from, point, NavMesh::AllAreas, path));
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
        ASSERT_FALSE(path.corners.empty());
        EXPECT_LT(Vector3::Distance(path.corners.back(), hit.position), kOnMesh);
    }
};

TEST_P(MapsTest, TheMapBuildsWithoutAnErrorAndHasWhatALevelNeeds) {
    std::optional<game::LevelMap> map;
    game::BuiltMap built = Build(map);
    ASSERT_TRUE(map.has_value());
    // Going through the lines rather than counting errors puts the text of each one into the
    // failure message.
    for (const auto& line : Log::Lines()) {
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    }
    EXPECT_TRUE(built.navigation);
    EXPECT_EQ(built.startMarkers.size(), 10u);
    for (const auto& list : built.spawnPoints) EXPECT_GE(list.size(), 6u);
    EXPECT_GE(built.waypoints.size(), 23u);
    // Clear of obstacles: nothing solid within reach of a robot standing on a waypoint.
    engine::Physics::SyncTransforms();
    for (const auto& point : built.waypoints) {
        // The sphere spans heights from 0.5 to 1.9 m above the waypoint, so the floor it stands on
        // is not taken for an obstacle.
        for (const auto& collider :
             engine::Physics::OverlapSphere(point->position() + Vector3(0, 1.2f, 0), 0.7f)) {
            // Triggers do not block a robot; the trigger boxes of ladders and doors, for instance,
            // may reach over a waypoint.
            if (collider && !collider->isTrigger)
                ADD_FAILURE() << point->gameObject().name() << " touches "
                              << collider->gameObject().name();
        }
    }
    EXPECT_FALSE(built.ladders.empty());
    EXPECT_FALSE(built.doors.empty());
    EXPECT_FALSE(built.pickups.empty());
    EXPECT_FALSE(eng().FindObjectsOfType<game::crate>().empty());
    EXPECT_FALSE(eng().FindObjectsOfType<game::explosive>().empty());
    EXPECT_FALSE(eng().FindObjectsOfType<game::breakablelight>().empty());
    auto environment = engine::RenderEnvironment::Current();
    ASSERT_TRUE(environment);
    EXPECT_EQ(environment->skyTop, map->sky.top);
    // Cover at several heights: knee-high to over the head.
    float lowest = 100, highest = 0;
    for (const auto& box : map->geometry) {
        if (box.center.y - 0.5f * box.size.y > 0.05f || box.size.y > 6) continue;  // floors, roofs
        lowest = std::min(lowest, box.size.y);
        highest = std::max(highest, box.size.y);
    }
    EXPECT_LE(lowest, 1.1f);
    EXPECT_GE(highest, 2.5f);
}

TEST_P(MapsTest, EveryMarkerLiesOnTheMeshAndCanBeReachedFromTheFirstStart) {
    std::optional<game::LevelMap> map;
    game::BuiltMap built = Build(map);
    ASSERT_TRUE(map.has_value());
    ASSERT_TRUE(built.navigation);
    // One common origin is enough: if every marker can be reached from here, they all lie on
    // connected ground.
    const Vector3 start = map->startMarkers.at(0).position;
    for (std::size_t i = 0; i < map->startMarkers.size(); ++i)
        ExpectReachable(start, map->startMarkers[i].position, "start marker " + std::to_string(i));
    for (std::size_t level = 0; level < map->spawnPoints.size(); ++level) {
        for (std::size_t i = 0; i < map->spawnPoints[level].size(); ++i)
            ExpectReachable(start, map->spawnPoints[level][i].position,
                            game::SpawnPointName(static_cast<int>(level) + 1, static_cast<int>(i)));
    }
    for (std::size_t i = 0; i < map->waypoints.size(); ++i)
        ExpectReachable(start, map->waypoints[i], "waypoint " + std::to_string(i));
    // Something to climb: the top of a ramp is reached on foot.
    bool raised = false;
    // Height alone would not prove a way up, but the loop above has already shown that each
    // waypoint can be reached, so one above 2 m means a walkable climb.
    for (const Vector3& w : map->waypoints) raised |= w.y > 2;
    EXPECT_TRUE(raised);
}

TEST_P(MapsTest, TheLadderCanBeClimbed) {
    std::optional<game::LevelMap> map;
    game::BuiltMap built = Build(map);
    ASSERT_TRUE(map.has_value());
    ASSERT_FALSE(map->ladders.empty());
    const game::MapLadder& ladder = map->ladders.front();
    // Step back from the foot of the ladder, away from where it leans.
    Vector3 away = ladder.bottom - ladder.top;
    away.y = 0;
    // With a foot at (10, 0, 13.55) and a top at (10, 3.3, 12.8), away is (0, 0, 0.75), its unit
    // vector is (0, 0, 1) and the feet start at (10, 0.05, 14.3). The small lift keeps the player
    // from starting inside the floor.
    const Vector3 feet = ladder.bottom + away.normalized() * 0.75f + Vector3(0, 0.05f, 0);
    engine::GameObject& player = testing_support::BuildClimber(eng(), feet, ladder.yaw);
    testing_support::Climb([this](double s) { StepSeconds(s); }, input());
    // Expects the ladder's top to stand 0.3 m above the surface it leads to, so the player ends
    // that much lower.
    EXPECT_NEAR(player.transform().position().y, ladder.top.y - 0.3f, 0.2f);
}

// Only loads the files and builds nothing, as the comparison needs just the data.
TEST_P(MapsTest, TheFourMapsLookDifferent) {
    std::optional<game::LevelMap> map;
    Log::Clear();
    map = game::LoadLevelMap(game::EnvironmentMapFile(GetParam()));
    ASSERT_TRUE(map.has_value());
    for (int other = 1; other <= 4; ++other) {
        // A map would equal itself in every field, so its own number is skipped.
        if (other == GetParam()) continue;
        auto otherMap = game::LoadLevelMap(game::EnvironmentMapFile(other));
        ASSERT_TRUE(otherMap.has_value());
        EXPECT_NE(map->name, otherMap->name);
        EXPECT_NE(map->sky.top, otherMap->sky.top);
        EXPECT_NE(map->geometry.at(0).material, otherMap->geometry.at(0).material);
        EXPECT_NE(map->startMarkers.at(0).position, otherMap->startMarkers.at(0).position);
    }
}

// These numbers must stay in step with the loop over the other maps above and with the range that
// EnvironmentMapFile accepts.
INSTANTIATE_TEST_SUITE_P(Environments, MapsTest, ::testing::Values(1, 2, 3, 4));

TEST(EnvironmentMapFileTest, OnlyEnvironmentsOneToFourHaveAMap) {
    EXPECT_EQ(game::EnvironmentMapFile(1).filename(), "scrapyard.json");
    EXPECT_EQ(game::EnvironmentMapFile(4).filename(), "night_city.json");
    // Numbers just outside the range, on either side, give an empty path rather than some other
    // map's file.
    EXPECT_TRUE(game::EnvironmentMapFile(0).empty());
    EXPECT_TRUE(game::EnvironmentMapFile(5).empty());
}

}  // namespace
