// The proving ground's enemy data fits the enemies: enough waypoints for the soldier's first
// draw, and waypoints, spawn points and wanderers clear of the walls and props, so that no patrol
// stalls short of a point it can never reach and nothing spawns with no room to turn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/scenes/level_layout.h"

namespace {

using engine::Vector3;
using game::LayoutBox;

// Plan distance from a point to a box's footprint (0 inside it).
float ClearanceFrom(const LayoutBox& box, Vector3 p) {
    const float dx = std::max(std::fabs(p.x - box.center.x) - box.size.x / 2, 0.0f);
    const float dz = std::max(std::fabs(p.z - box.center.z) - box.size.z / 2, 0.0f);
    return std::hypot(dx, dz);
}

TEST(ProvingGroundLayoutTest, EnemyPointsLieOnTheFloorClearOfEveryWall) {
    auto layout = game::LoadLevelLayout(game::AssetDirectory() / "levels" / "proving_ground.json");
    ASSERT_TRUE(layout);
    EXPECT_GE(layout->waypoints.size(), 23u);  // the soldier's first waypoint is one of 0..22
    ASSERT_EQ(layout->spawnPoints.size(), 10u);
    EXPECT_FALSE(layout->wanderers.empty());

    // Agents keep half a metre from walls; an arrival radius and room to turn come on top.
    constexpr float kRoom = 2.5f;
    // Props stand on the walkable floor, so agents do not steer round them.
    std::vector<LayoutBox> obstacles = layout->walls;
    for (const auto& door : layout->doors) obstacles.push_back(door.panel);
    for (const auto& crate : layout->crates) obstacles.push_back({crate.position, {1, 1, 1}});
    auto check = [&](Vector3 p, const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_LT(std::fabs(p.x - layout->floor.center.x), layout->floor.size.x / 2 - kRoom);
        EXPECT_LT(std::fabs(p.z - layout->floor.center.z), layout->floor.size.z / 2 - kRoom);
        for (const LayoutBox& box : obstacles) EXPECT_GT(ClearanceFrom(box, p), kRoom);
    };
    for (std::size_t i = 0; i < layout->waypoints.size(); ++i)
        check(layout->waypoints[i], "waypoint " + std::to_string(i));
    for (std::size_t level = 0; level < layout->spawnPoints.size(); ++level) {
        EXPECT_GE(layout->spawnPoints[level].size(), 6u);
        for (std::size_t i = 0; i < layout->spawnPoints[level].size(); ++i) {
            const Vector3 p = layout->spawnPoints[level][i].position;
            check(p, "spawn point " + std::to_string(i) + " of level " + std::to_string(level));
            // Nothing spawns on top of the player.
            EXPECT_GT(Vector3::Distance(p, layout->startMarkers.at(level).position), 15.0f);
        }
    }
    for (const auto& wanderer : layout->wanderers) check(wanderer.pose.position, wanderer.kind);
}

}  // namespace
