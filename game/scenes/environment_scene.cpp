/*
 * Turns a level map file into a running gameplay scene. BuildEnvironmentScene picks the file for
 * an environment number and hands it to BuildLevelScene, which loads the saved record, builds the
 * map, then the player and screens, and puts a GameMaster and an EnemyManager on one object. The
 * map's markers go to those two, and the current level selects the spawn templates and wanderers.
 * Builders passed in as LevelPieces supply whatever the map does not, and the scene is still
 * assembled when some of them are empty.
 */
#include "game/scenes/environment_scene.h"

#include "engine/audio/audio_clip_bank.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "game/level/enemy_manager.h"
#include "game/level/game_master.h"
#include "game/level/hud_menu_controller.h"
#include "game/player/look_sensitivity.h"
#include "game/progress/data_centre.h"
#include "game/scenes/ambience.h"
#include "game/scenes/enemy_templates.h"
#include "game/scenes/level_pickups.h"
#include "game/scenes/proving_ground.h"
#include "game/scenes/scene_kit.h"
#include "game/util/door.h"

namespace game {

using namespace engine;

void HandMapToLevel(const BuiltMap& built, GameMaster& master, EnemyManager& spawner) {
    master.PlayerPosition = built.startMarkers;
    master.EnemyWaypoints = built.waypoints;
    // In level order, because the position in this array is the level index: entry 0 is
    // SpawnPointsLevel1 and takes built.spawnPoints[0]. Swapping two entries would send one
    // level's enemies to another level's points.
    std::vector<Ref<Transform>>* lists[] = {
        &spawner.SpawnPointsLevel1, &spawner.SpawnPointsLevel2, &spawner.SpawnPointsLevel3,
        &spawner.SpawnPointsLevel4, &spawner.SpawnPointsLevel5, &spawner.SpawnPointsLevel6,
        &spawner.SpawnPointsLevel7, &spawner.SpawnPointsLevel8, &spawner.SpawnPointsLevel9,
        &spawner.SpawnPointsLevel10};
    // Stops the build if kMapLevels changes without the array above following it.
    static_assert(std::size(lists) == kMapLevels);
    for (std::size_t level = 0; level < std::size(lists); ++level)
        *lists[level] = built.spawnPoints.at(level);
}

namespace {

// The template of a kind the map names; empty, and logged with what is left out, when there is
// none.
Prefab TemplateOrNothing(const std::function<Prefab(const std::string&)>& lookup,
                         const std::string& name, const char* leftOut) {
    // Calling an empty std::function throws, so a missing lookup is treated like an unknown name
    // and ends in the same log line.
    Prefab prefab = lookup ? lookup(name) : Prefab();
    if (!prefab) Log::Error("Level map: there is no enemy template \"" + name + "\"; " + leftOut);
    return prefab;
}

}  // namespace

std::vector<Prefab> SpawnTemplates(const LevelEnemies& level,
                                   const std::function<Prefab(const std::string&)>& lookup) {
    std::vector<Prefab> out;
    // SpawnTemplateList repeats a name by its weight, so weights Robot 2 and Creeper 1 give Robot,
    // Robot, Creeper. The lookup runs once per repetition, and an unknown kind of weight 3 is
    // therefore logged three times.
    for (const std::string& name : SpawnTemplateList(level)) {
        Prefab prefab = TemplateOrNothing(lookup, name, "it is left out");
        if (prefab) out.push_back(std::move(prefab));
    }
    return out;
}

int PlaceWanderers(const LevelEnemies& level, const std::vector<Ref<Transform>>& points,
                   const std::function<Prefab(const std::string&)>& lookup) {
    int placed = 0;
    // Shared by all groups, so a later group goes on where the one before stopped. With 4 points
    // and groups of 3 and 2, the first takes points 0, 1, 2 and the second 3 and 0.
    std::size_t next = 0;
    for (const WandererGroup& group : level.wanderers) {
        const Prefab prefab =
            TemplateOrNothing(lookup, group.templateName, "its wanderers are left out");
        if (!prefab) continue;
        // The test for an empty list also keeps the modulo below from dividing by zero.
        for (int i = 0; i < group.count && !points.empty(); ++i) {
            const Ref<Transform>& at = points.at(next++ % points.size());
            // A point that is gone still uses up its turn: that wanderer is neither moved to the
            // next point nor counted.
            if (!at) continue;
            Instantiate(prefab, at->position(), at->rotation());
            ++placed;
        }
    }
    return placed;
}

namespace {

// Exact, case-sensitive names. The map parser accepts only names in kMapEnemyTemplates, so a new
// kind has to be added both there and here; a name unknown here gives an empty prefab, which
// TemplateOrNothing reports.
Prefab EnemyTemplate(const std::string& name) {
    if (name == "Robot") return RobotPrefab();
    if (name == "Soldier") return SoldierPrefab();
    if (name == "Creeper") return CreeperPrefab();
    if (name == "Trooper") return TrooperPrefab();
    if (name == "Dummy") return TargetDummyPrefab();
    return {};
}

// All at once, so that the pickups are numbered through ("AmmoPickup0", "AmmoPickup1", ...).
void BuildPickups(Engine& e, const std::vector<BuiltPickup>& built) {
    std::vector<MapPickup> pickups;
    pickups.reserve(built.size());
    for (const BuiltPickup& b : built) {
        MapPickup pickup = b.pickup;
        // The built place wins over the position read from the file; the latter stays only when
        // the pickup has no place object.
        if (b.place) pickup.position = b.place->position();
        pickups.push_back(pickup);
    }
    PlacePickups(e, pickups);
}

}  // namespace

// Unlike PlaceWanderers this uses neither the selected level nor spawn points: each enemy stands
// at its own position, turned about the vertical axis by its yaw.
int PlaceMapWanderers(const LevelMap& map,
                      const std::function<Prefab(const std::string&)>& lookup) {
    int placed = 0;
    for (const MapPlacedEnemy& enemy : map.placedWanderers) {
        const Prefab prefab =
            TemplateOrNothing(lookup, enemy.templateName, "the wanderer is left out");
        if (!prefab) continue;
        Instantiate(prefab, enemy.pose.position, Quaternion::Euler(0, enemy.pose.yaw, 0));
        ++placed;
    }
    return placed;
}

// The behaviour and both sound sources go on the root while the panel is what it is told to move,
// so a door lacking either object is skipped.
void FitDoor(Engine&, const BuiltDoor& built) {
    if (!built.root || !built.panel) return;
    GameObject& root = *built.root;
    auto& door = root.AddComponent<door1>();
    door.door = built.panel->transform();
    door.moveposition = built.openOffset;
    door.speed = built.speed;
    for (auto* source : {&door.myAudioSource, &door.myAudioSource2}) {
        auto& audio = root.AddComponent<AudioSource>();
        // The sources are created with the scene, so they must not be set to play by themselves
        // before the door is used.
        audio.playOnAwake = false;
        audio.spatialBlend = 1;
        *source = audio;
    }
    door.moveSound = AudioClipBank::Shared().Clip("door_move");
    door.actionsound = AudioClipBank::Shared().Clip("door_action");
    FollowSoundSetting(root);
}

LevelPieces StandardLevelPieces(std::function<HudMenuController*(Engine&)> buildScreens) {
    LevelPieces pieces;
    // Captures the screen builder by value, since the returned pieces outlive this call.
    pieces.buildPlayerAndScreens = [buildScreens](Engine& e) {
        LevelPieces::PlayerAndHud rig;
        // Screens come first because BuildPlayer takes the HUD; without a builder it gets null.
        rig.hud = buildScreens ? buildScreens(e) : nullptr;
        rig.player = &BuildPlayer(e, rig.hud);
        FollowSoundSetting(*rig.player);
        return rig;
    };
    pieces.enemyTemplate = EnemyTemplate;
    pieces.buildPickups = BuildPickups;
    pieces.fitDoor = FitDoor;
    return pieces;
}

void BuildEnvironmentScene(Engine& e, int environment, const LevelPieces& pieces) {
    const auto file = EnvironmentMapFile(environment);
    if (file.empty()) {
        // BuildLevelScene normally creates the managers, but it is not reached on this path.
        BuildPersistentManagers(e);
        Log::Error("Environment " + std::to_string(environment) + " has no level map");
        return;
    }
    BuildLevelScene(e, file, pieces);
    // Opened straight from the command line before any map was chosen: play this map's levels
    // rather than an empty quota, which would be won the moment it starts.
    // Recorded as the map screen records a choice: the screens read the record again as they start.
    if (DataCentre::EnvID == 0) {
        DataCentre::EnvID = environment;
        DataCentre::Save();
    }
}

void BuildLevelScene(Engine& e, const std::filesystem::path& mapFile, const LevelPieces& pieces) {
    BuildPersistentManagers(e);
    // Started directly (tests, the runner) there was no splash to read the record.
    DataCentre::Load();
    LookSensitivitySlider::ApplySaved(e);
    auto map = LoadLevelMap(mapFile);
    // LoadLevelMap has already logged each problem, so nothing is added here and the scene keeps
    // just its managers.
    if (!map) return;
    // The map first: its navigation mesh is built from the static colliders there are so far.
    const BuiltMap built = BuildMap(e, *map);
    AddBackgroundMusic(e);

    // Both pointers start null, so without a player builder the level master is simply left
    // without a player and HUD.
    LevelPieces::PlayerAndHud rig;
    if (pieces.buildPlayerAndScreens) rig = pieces.buildPlayerAndScreens(e);
    auto& masterObject = e.CreateGameObject("GameMaster");
    auto& master = masterObject.AddComponent<GameMaster>();
    if (rig.player != nullptr) master.player = *rig.player;
    if (rig.hud != nullptr) master._hudmenucontroller = *rig.hud;
    auto& spawner = masterObject.AddComponent<EnemyManager>();
    HandMapToLevel(built, master, spawner);

    const int level = DataCentre::CurrentLevel;
    // CurrentLevel counts from 0 and comes from the saved record, so it is checked before it
    // indexes the per-level lists, where at() would throw.
    if (level >= 0 && level < static_cast<int>(map->enemies.size())) {
        const LevelEnemies& enemies = map->enemies.at(static_cast<std::size_t>(level));
        spawner.enemy = SpawnTemplates(enemies, pieces.enemyTemplate);
        PlaceWanderers(enemies, built.spawnPoints.at(static_cast<std::size_t>(level)),
                       pieces.enemyTemplate);
    } else {
        Log::Error("Level " + std::to_string(level) + " is outside the map's ten levels");
    }
    if (pieces.buildPickups) pieces.buildPickups(e, built.pickups);
    if (pieces.fitDoor) {
        for (const BuiltDoor& door : built.doors) pieces.fitDoor(e, door);
    }
    PlaceMapWanderers(*map, pieces.enemyTemplate);
}

}  // namespace game
