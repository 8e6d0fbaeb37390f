#pragma once
// Builds a level map (level_map.h) into the current scene: geometry with its materials, lights,
// the sky, ambient light and fog, ladders, sliding-door panels, crates, explosive barrels,
// breakable lamps, decorations and the navigation mesh. It places no player and no enemy: it
// hands back the markers for the gameplay scene's level master, spawner and pickups.

#include <array>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/scenes/level_map.h"

namespace game {

class Ladder;

// A door as built: `root` carries the trigger volume (where the "Action" button works) and is
// where the door behaviour goes; `panel` is the part that slides by `openOffset` (its local
// space) at `speed` metres per second.
struct BuiltDoor {
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::GameObject> panel;
    engine::Vector3 openOffset;
    float speed = 2;
};

// A pickup's place (an empty object named "Pickup<i>") and what it gives.
struct BuiltPickup {
    engine::Ref<engine::Transform> place;
    MapPickup pickup;
};

struct BuiltMap {
    // Inactive marker objects, one per level in level order (GameMaster.PlayerPosition).
    std::vector<engine::Ref<engine::GameObject>> startMarkers;
    // Per level (index = DataCentre.CurrentLevel): EnemyManager.SpawnPointsLevel1 ... 10.
    std::array<std::vector<engine::Ref<engine::Transform>>, kMapLevels> spawnPoints;
    // GameMaster.EnemyWaypoints.
    std::vector<engine::Ref<engine::Transform>> waypoints;
    std::vector<BuiltPickup> pickups;
    std::vector<BuiltDoor> doors;
    std::vector<engine::Ref<Ladder>> ladders;
    // False when the navigation mesh could not be built (the reason is in the log).
    bool navigation = false;
};

// Builds the map. The navigation mesh is built from every static collider in the scene at that
// moment, so call this before anything else with a static collider is created.
BuiltMap BuildMap(engine::Engine& e, const LevelMap& map);

// Object names the builder gives, for scripts and tests.
std::string SpawnPointName(int level, int index);  // "SpawnPoint<level 1-10>_<index>"

}  // namespace game
