#pragma once
// Level layouts (geometry, start markers, spawn points, waypoints, placed wanderers) read from
// assets/levels/*.json.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace game {

struct LayoutBox {
    engine::Vector3 center;
    engine::Vector3 size;
};

struct LayoutPose {
    engine::Vector3 position;
    float yaw = 0;
};

// An enemy placed in the level by kind ("creeper", "trooper") rather than spawned over time.
struct LayoutPlacement {
    std::string kind;
    LayoutPose pose;
};

// Something the player picks up by walking into it: "ammo" (`ammo` rounds for slot
// `weaponNumber`), "grenade", or "weapon" (slot `weaponNumber` becomes owned).
struct LayoutPickup {
    std::string kind;
    engine::Vector3 position;
    int weaponNumber = 0;
    int ammo = 0;
};

// A sliding door: the closed panel and how far it slides open (in the panel's own axes).
struct LayoutDoor {
    LayoutBox panel;
    engine::Vector3 openOffset;
};

struct LevelLayout {
    std::string name;
    LayoutBox floor;
    std::vector<LayoutBox> walls;
    std::vector<LayoutPose> startMarkers;              // one per level
    std::vector<std::vector<LayoutPose>> spawnPoints;  // one list per level
    std::vector<engine::Vector3> waypoints;
    std::vector<LayoutPlacement> wanderers;
    std::vector<LayoutPickup> pickups;
    // Props, all optional: flickering lamps, sliding doors, loose crates that knock when hit,
    // and the story pieces (task trigger volumes, vehicles in the order the story names them).
    std::vector<engine::Vector3> lamps;
    std::vector<LayoutDoor> doors;
    std::vector<LayoutPose> crates;
    std::vector<LayoutBox> taskPoints;
    std::vector<LayoutPose> vehicles;
};

// The folder holding the game's assets: $SCRAPLINE_ASSET_DIR, else the source tree's assets/.
std::filesystem::path AssetDirectory();

// Reads a layout; logs what is wrong and returns nothing when the file is missing or damaged.
std::optional<LevelLayout> LoadLevelLayout(const std::filesystem::path& file);

}  // namespace game
