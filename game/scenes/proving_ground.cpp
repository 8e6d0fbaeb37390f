#include "game/scenes/proving_ground.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio_clip_bank.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/level/enemy_manager.h"
#include "game/level/game_master.h"
#include "game/level/hud_menu_controller.h"
#include "game/player/auto_fire.h"
#include "game/player/ladder.h"
#include "game/player/look.h"
#include "game/player/look_sensitivity.h"
#include "game/player/player_controller.h"
#include "game/player/ray_firer.h"
#include "game/progress/data_centre.h"
#include "game/scenes/ambience.h"
#include "game/scenes/enemy_templates.h"
#include "game/scenes/level_pickups.h"
#include "game/scenes/level_screens.h"
#include "game/scenes/player_rig.h"
#include "game/scenes/scene_kit.h"

namespace game {

using namespace engine;

namespace {

Quaternion Yaw(float degrees) {
    return Quaternion::Euler(0, degrees, 0);
}

}  // namespace

GameObject& BuildPlayer(Engine& e, HudMenuController* hud) {
    auto& player = e.CreateGameObject("playerController");
    player.SetTag("Player");
    auto& controller = player.AddComponent<CharacterController>();
    controller.height = 2;
    controller.radius = 0.4f;
    controller.center = {0, 1, 0};
    player.AddComponent<playerrotate>();

    auto& camera = e.CreateGameObject("Main Camera", &player.transform());
    camera.SetTag("MainCamera");
    camera.transform().SetLocalPosition({0, 1.75f, 0});
    auto& view = camera.AddComponent<Camera>();
    view.fieldOfView = 60;
    view.nearClipPlane = 0.05f;  // the held weapon sits close to the eye
    camera.AddComponent<AudioListener>();
    camera.AddComponent<camerarotate>();

    auto& body = player.AddComponent<playercontroller>();
    body.mycamera = camera;
    body.recoilCamera = camera;
    body.myAudioSource = player.AddComponent<AudioSource>();
    body.myAudioSource->playOnAwake = false;
    body.myAudioSource2 = player.AddComponent<AudioSource>();
    body.myAudioSource2->playOnAwake = false;
    body.hurtsounds = AudioClipBank::Shared().Variants("hurt");
    const AudioClipBank& clips = AudioClipBank::Shared();
    body.walkloop = clips.Clip("walk_loop");
    body.runloop = clips.Clip("run_loop");
    body.crouchloop = clips.Clip("crouch_loop");
    body.climbloop = clips.Clip("ladder_loop");
    body.jumpclip = clips.Clip("jump");
    body.landclip = clips.Clip("land");
    body.mask = kDefaultRaycastLayers;
    player.AddComponent<pushbodies>();
    if (hud != nullptr) {
        if (Transform* pain = hud->transform().Find("PainOverlay"))
            body.painflashtexture = pain->gameObject().GetComponent<RawImage>();
    }
    BuildPlayerRig(e, player, camera, hud);
    // Fires along the rig's view axis, as the shots go.
    if (Transform* firer = camera.transform().Find("RayFirer"))
        player.AddComponent<AutoFire>().rayfirer = firer->gameObject().GetComponent<raycastfire>();
    return player;
}

namespace {

// Wanderers stand in the level from the start; they do not count towards the robot quota.
void PlaceWanderers(const std::vector<LayoutPlacement>& wanderers) {
    const Prefab creepers = CreeperPrefab();
    const Prefab troopers = TrooperPrefab();
    for (const LayoutPlacement& placement : wanderers) {
        const Prefab* prefab = placement.kind == "creeper"   ? &creepers
                               : placement.kind == "trooper" ? &troopers
                                                             : nullptr;
        if (prefab == nullptr) {
            Log::Error("Level layout: no wanderer of kind '" + placement.kind + "'");
            continue;
        }
        Instantiate(*prefab, placement.pose.position, Yaw(placement.pose.yaw));
    }
}

}  // namespace

void BuildProvingGround(Engine& e) {
    BuildPersistentManagers(e);
    // Started directly (tests, the runner) there was no splash to read the record.
    DataCentre::Load();
    LookSensitivitySlider::ApplySaved(e);
    auto layout = LoadLevelLayout(AssetDirectory() / "levels" / "proving_ground.json");
    if (!layout) return;

    BuildStaticBox(e, "Floor", layout->floor, Color(0.32f, 0.34f, 0.3f));
    int wallIndex = 0;
    for (const LayoutBox& wall : layout->walls) {
        BuildStaticBox(e, "Wall" + std::to_string(wallIndex++), wall, Color(0.5f, 0.47f, 0.42f));
    }
    // Before the player and the dummies exist: only the level's scenery is walked on.
    e.System<NavMesh>().BuildFromStaticColliders();

    auto& sun = e.CreateGameObject("Sun");
    sun.transform().SetRotation(Quaternion::Euler(50, -30, 0));
    sun.AddComponent<Light>().type = LightType::Directional;
    sun.GetComponent<Light>()->shadows = true;

    AddMapProps(e, *layout);
    AddBackgroundMusic(e);

    LevelScreens screens = BuildLevelScreens(e);
    GameObject& player = BuildPlayer(e, screens.hud);
    PlacePickups(e, layout->pickups);
    FollowSoundSetting(player);

    auto& masterObject = e.CreateGameObject("GameMaster");
    auto& master = masterObject.AddComponent<GameMaster>();
    master.player = player;
    master._hudmenucontroller = screens.hud;
    for (std::size_t i = 0; i < layout->startMarkers.size(); ++i) {
        auto& marker = e.CreateGameObject("StartMarker" + std::to_string(i));
        marker.transform().SetPositionAndRotation(layout->startMarkers[i].position,
                                                  Yaw(layout->startMarkers[i].yaw));
        marker.SetActive(false);
        master.PlayerPosition.emplace_back(marker);
    }
    for (std::size_t i = 0; i < layout->waypoints.size(); ++i) {
        auto& point = e.CreateGameObject("Waypoint" + std::to_string(i));
        point.transform().SetPosition(layout->waypoints[i]);
        master.EnemyWaypoints.emplace_back(point.transform());
    }

    auto& spawner = masterObject.AddComponent<EnemyManager>();
    spawner.enemy = {TargetDummyPrefab(), RobotPrefab(), SoldierPrefab()};
    std::vector<Ref<Transform>>* lists[] = {
        &spawner.SpawnPointsLevel1, &spawner.SpawnPointsLevel2, &spawner.SpawnPointsLevel3,
        &spawner.SpawnPointsLevel4, &spawner.SpawnPointsLevel5, &spawner.SpawnPointsLevel6,
        &spawner.SpawnPointsLevel7, &spawner.SpawnPointsLevel8, &spawner.SpawnPointsLevel9,
        &spawner.SpawnPointsLevel10};
    for (std::size_t level = 0; level < layout->spawnPoints.size() && level < std::size(lists);
         ++level) {
        int index = 0;
        for (const LayoutPose& pose : layout->spawnPoints[level]) {
            auto& point = e.CreateGameObject("SpawnPoint" + std::to_string(level + 1) + "_" +
                                             std::to_string(index++));
            point.transform().SetPositionAndRotation(pose.position, Yaw(pose.yaw));
            lists[level]->emplace_back(point.transform());
        }
    }

    PlaceWanderers(layout->wanderers);
}

}  // namespace game
