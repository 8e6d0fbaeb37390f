#pragma once
// The gameplay scene of an environment built from its level map: the map (map_builder.h), the
// level master and spawner wired to the map's markers, and the enemy mix of the selected level.
// The player, the screens, the enemy templates, pickups and doors come from the builders that
// own them, handed in as LevelPieces.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/scenes/map_builder.h"

namespace game {

class EnemyManager;
class GameMaster;
class HudMenuController;

struct LevelPieces {
    struct PlayerAndHud {
        engine::GameObject* player = nullptr;
        HudMenuController* hud = nullptr;
    };
    // Builds the screens and the player (the player is placed by the level master).
    std::function<PlayerAndHud(engine::Engine&)> buildPlayerAndScreens;
    // The template of an enemy kind the map names ("Robot", "Soldier", ...); empty if none.
    std::function<engine::Prefab(const std::string&)> enemyTemplate;
    // Optional: builds the pickup at its place, and fits the sliding-door behaviour to a door.
    std::function<void(engine::Engine&, const std::vector<BuiltPickup>&)> buildPickups;
    std::function<void(engine::Engine&, const BuiltDoor&)> fitDoor;
};

// Hands the map's markers to the level master (start markers, waypoints) and the spawner (the
// ten spawn-point lists).
void HandMapToLevel(const BuiltMap& built, GameMaster& master, EnemyManager& spawner);

// The spawner's templates for one level: each kind as often as its weight. A kind without a
// template is logged and left out.
std::vector<engine::Prefab> SpawnTemplates(
    const LevelEnemies& level, const std::function<engine::Prefab(const std::string&)>& lookup);

// Places the level's wandering enemies, one after another at the level's spawn points.
// Returns how many were placed.
int PlaceWanderers(const LevelEnemies& level,
                   const std::vector<engine::Ref<engine::Transform>>& points,
                   const std::function<engine::Prefab(const std::string&)>& lookup);

// Places the wanderers the map stands in every level (`placedWanderers`). Returns how many were
// placed.
int PlaceMapWanderers(const LevelMap& map,
                      const std::function<engine::Prefab(const std::string&)>& lookup);

// Fits the sliding-door behaviour (door1) with its sounds to a door the map builder made.
void FitDoor(engine::Engine& e, const BuiltDoor& built);

// The pieces the game's own builders provide: the armed player (BuildPlayer) under the screens
// `buildScreens` makes (null: a player without a HUD), the enemy templates by name, the pickups
// (PlacePickups) and the sliding door behaviour (door1) with its sounds.
LevelPieces StandardLevelPieces(
    std::function<HudMenuController*(engine::Engine&)> buildScreens = {});

// Builds the scene of environment 1 to 4 for DataCentre.CurrentLevel. A missing or refused map
// file, or an environment without a map, is logged and leaves the scene with its managers only.
void BuildEnvironmentScene(engine::Engine& e, int environment, const LevelPieces& pieces);

// The same for any map of the game's levels (the proving ground's among them).
void BuildLevelScene(engine::Engine& e, const std::filesystem::path& mapFile,
                     const LevelPieces& pieces);

}  // namespace game
