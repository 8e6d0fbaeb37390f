#pragma once
// A level map: everything a gameplay scene's world is made of, read from one JSON file under
// assets/levels/ (the format is described in assets/levels/README.md). The loader checks every
// field and refuses a file with one logged line per problem, naming the file, the field and
// what was expected, so nothing absurd (a size of 1e30, a NaN) ever reaches physics or Recast.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/light.h"

namespace game {

// Levels per map: start markers, spawn lists and enemy mixes come ten to a map.
inline constexpr int kMapLevels = 10;
// The spawner draws from the first six points of a level's list.
inline constexpr int kMinSpawnPointsPerLevel = 6;
// Limits that keep every map well inside what physics and the navigation grid handle.
inline constexpr double kMaxMapCoordinate = 10000;  // |x|, |y|, |z| of any point, metres
inline constexpr double kMaxMapSize = 2000;         // any one size, metres
// The solid parts' box along any axis: the navigation mesh of a map this wide still builds in a
// few seconds (its grid grows with the square of it).
inline constexpr double kMaxMapExtent = 400;
// How far outside that box a marker (start, spawn point, waypoint, pickup) may lie.
inline constexpr double kMaxMarkerOverhang = 5;
inline constexpr std::size_t kMaxMapListLength = 4096;

// The enemy kinds a map may name, as the scene builders know their templates.
inline constexpr const char* kMapEnemyTemplates[] = {"Robot", "Soldier", "Creeper", "Trooper",
                                                     "Dummy"};

struct MapMaterial {
    std::string name;
    engine::Color color;
    std::string surface = "concrete";  // the tag impacts read ("metal", "wood", ...)
};

// A static box of the map's geometry: floors, walls, cover, ramps (tilted boxes), roofs.
struct MapBox {
    std::string name;
    engine::Vector3 center;
    engine::Vector3 size;
    engine::Vector3 rotation;  // Euler degrees
    std::string material;
};

enum class MapShape { Cube, Cylinder, Sphere };

// Scenery that is only looked at, or bumped into when `solid`.
struct MapDecoration {
    std::string name;
    MapShape shape = MapShape::Cube;
    engine::Vector3 center;
    engine::Vector3 size;
    engine::Vector3 rotation;
    std::string material;
    bool solid = false;
};

struct MapLight {
    std::string name;
    engine::LightType type = engine::LightType::Point;
    engine::Vector3 position;
    engine::Vector3 rotation;  // Euler degrees; directional and spot lights shine along forward
    engine::Color color = engine::Color::white();
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;
    bool shadows = false;  // directional lights cast them unless the map says otherwise
};

struct MapPose {
    engine::Vector3 position;  // feet
    float yaw = 0;
};

// A climbable axis from `bottom` to `top`; the climber faces the ladder along `yaw`.
struct MapLadder {
    std::string name;
    engine::Vector3 bottom;
    engine::Vector3 top;
    float yaw = 0;
    float width = 0.8f;
    std::string material;
};

// A sliding door: the panel's closed box and where it slides to, in its own space.
struct MapDoor {
    std::string name;
    engine::Vector3 center;
    engine::Vector3 size;
    float yaw = 0;
    engine::Vector3 openOffset;
    float speed = 2;
    std::string material;
};

struct MapCrate {
    engine::Vector3 position;  // bottom centre
    float size = 1;
    float yaw = 0;
    float hitpoints = 100;
    std::string material;
};

// A crate that is pushed about and knocks when struck, instead of breaking.
struct MapLooseCrate {
    engine::Vector3 position;  // bottom centre
    float yaw = 0;
};

struct MapBarrel {
    engine::Vector3 position;  // bottom centre
    float hitpoints = 100;
};

struct MapBreakableLight {
    engine::Vector3 position;  // the lamp
    engine::Color color = engine::Color::white();
    float intensity = 1.5f;
    float range = 10;
    float hitpoints = 50;
    float pole = 0;  // height of the post it stands on (0: hangs or sits on a wall)
};

// A lamp that only lights and flickers: no collider, nothing to break.
struct MapLamp {
    engine::Vector3 position;
    engine::Color color{1.0f, 0.82f, 0.55f};
    float range = 9;
};

enum class PickupKind { Ammunition, Grenade, Weapon };

struct MapPickup {
    PickupKind kind = PickupKind::Ammunition;
    engine::Vector3 position;
    int weaponNumber = 0;  // inventory slot (ammunition and weapon pickups)
    int ammo = 0;          // rounds (ammunition pickups)
};

// A named place the scene's own code looks up (where the story's vehicles stand); one with a
// size stands for a volume centred on its position (the story's task points).
struct MapMarker {
    std::string name;
    MapPose pose;
    engine::Vector3 size;  // zero: a place, not a volume
};

// An enemy standing in the map from the start of every level, counting for nothing.
struct MapPlacedEnemy {
    std::string templateName;
    MapPose pose;
};

struct MapSky {
    engine::Color top{0.30f, 0.48f, 0.78f};
    engine::Color horizon{0.72f, 0.80f, 0.88f};
};

struct MapFog {
    bool enabled = false;
    engine::Color color{0.7f, 0.7f, 0.7f};
    float start = 30;
    float end = 150;
};

struct EnemyWeight {
    std::string templateName;
    int weight = 1;
};

struct WandererGroup {
    std::string templateName;
    int count = 0;
};

// One level's enemies: the spawner's draw (each kind as often as its weight) and the wandering
// enemies placed at the level's spawn points when it starts.
struct LevelEnemies {
    std::vector<EnemyWeight> spawn;
    std::vector<WandererGroup> wanderers;
};

struct LevelMap {
    std::string name;
    std::filesystem::path file;
    // A map of the game's ten levels (start markers, spawn lists and enemies per level); a map of
    // a scene of its own (the story, the test corridors) has none of those and no navigation.
    bool levels = true;
    MapSky sky;
    MapFog fog;
    engine::Color ambient{0.38f, 0.40f, 0.44f};
    std::vector<MapMaterial> materials;
    std::vector<MapBox> geometry;
    std::vector<MapDecoration> decorations;
    std::vector<MapLight> lights;
    std::vector<MapPose> startMarkers;              // one per level, in level order
    std::vector<std::vector<MapPose>> spawnPoints;  // one list per level
    std::vector<engine::Vector3> waypoints;
    std::vector<MapLadder> ladders;
    std::vector<MapDoor> doors;
    std::vector<MapCrate> crates;
    std::vector<MapBarrel> barrels;
    std::vector<MapBreakableLight> breakableLights;
    std::vector<MapLamp> lamps;
    std::vector<MapLooseCrate> looseCrates;
    std::vector<MapPickup> pickups;
    std::vector<MapMarker> markers;
    std::vector<MapPlacedEnemy> placedWanderers;
    std::vector<LevelEnemies> enemies;  // one per level

    // The named material, or null.
    const MapMaterial* FindMaterial(const std::string& materialName) const;
    // The named marker, or null.
    const MapMarker* FindMarker(const std::string& markerName) const;
};

// Reads and checks a map file. Every problem is logged as an error; any problem refuses the file.
std::optional<LevelMap> LoadLevelMap(const std::filesystem::path& file);

// The same checks on text already in memory; `file` names the source in the messages. The
// problems are returned as the lines LoadLevelMap logs.
std::optional<LevelMap> ParseLevelMap(const std::string& text, const std::filesystem::path& file,
                                      std::vector<std::string>& problems);

// The spawner's template list for one level: each kind repeated as often as its weight, so a
// uniform draw from the list follows the weights.
std::vector<std::string> SpawnTemplateList(const LevelEnemies& level);

// The map file of environment 1 to 4 (empty for any other).
std::filesystem::path EnvironmentMapFile(int environment);

// A map file under assets/levels/ by its file name.
std::filesystem::path MapFile(const std::string& fileName);

}  // namespace game
