// The proving ground's enemy data fits the enemies: enough waypoints for the soldier's first
// draw, and waypoints, spawn points and wanderers clear of the walls and props, so that no patrol
// stalls short of a point it can never reach and nothing spawns with no room to turn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/scenes/level_map.h"

namespace {

using engine::Vector3;

struct Footprint {
    Vector3 center;
    Vector3 size;
};

// Plan distance from a point to a box's footprint (0 inside it).
float ClearanceFrom(const Footprint& box, Vector3 p) {
    const float dx = std::max(std::fabs(p.x - box.center.x) - box.size.x / 2, 0.0f);
    const float dz = std::max(std::fabs(p.z - box.center.z) - box.size.z / 2, 0.0f);
    return std::hypot(dx, dz);
}

TEST(ProvingGroundLayoutTest, EnemyPointsLieOnTheFloorClearOfEveryWall) {
    auto map = game::LoadLevelMap(game::MapFile("proving_ground.json"));
    ASSERT_TRUE(map);
    EXPECT_GE(map->waypoints.size(), 23u);  // the soldier's first waypoint is one of 0..22
    ASSERT_EQ(map->spawnPoints.size(), 10u);
    EXPECT_FALSE(map->placedWanderers.empty());
    ASSERT_FALSE(map->geometry.empty());
    const game::MapBox& floor = map->geometry.front();
    ASSERT_EQ(floor.name, "Floor");

    // Agents keep half a metre from walls; an arrival radius and room to turn come on top.
    constexpr float kRoom = 2.5f;
    // Props stand on the walkable floor, so agents do not steer round them.
    std::vector<Footprint> obstacles;
    for (std::size_t i = 1; i < map->geometry.size(); ++i)
        obstacles.push_back({map->geometry[i].center, map->geometry[i].size});
    for (const auto& door : map->doors) obstacles.push_back({door.center, door.size});
    for (const auto& crate : map->looseCrates)
        obstacles.push_back({crate.position + Vector3(0, 0.5f, 0), {1, 1, 1}});
    auto check = [&](Vector3 p, const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_LT(std::fabs(p.x - floor.center.x), floor.size.x / 2 - kRoom);
        EXPECT_LT(std::fabs(p.z - floor.center.z), floor.size.z / 2 - kRoom);
        for (const Footprint& box : obstacles) EXPECT_GT(ClearanceFrom(box, p), kRoom);
    };
    for (std::size_t i = 0; i < map->waypoints.size(); ++i)
        check(map->waypoints[i], "waypoint " + std::to_string(i));
    for (std::size_t level = 0; level < map->spawnPoints.size(); ++level) {
        EXPECT_GE(map->spawnPoints[level].size(), 6u);
        for (std::size_t i = 0; i < map->spawnPoints[level].size(); ++i) {
            const Vector3 p = map->spawnPoints[level][i].position;
            check(p, "spawn point " + std::to_string(i) + " of level " + std::to_string(level));
            // Nothing spawns on top of the player.
            EXPECT_GT(Vector3::Distance(p, map->startMarkers.at(level).position), 15.0f);
        }
    }
    for (const auto& wanderer : map->placedWanderers)
        check(wanderer.pose.position, wanderer.templateName);
}

}  // namespace
