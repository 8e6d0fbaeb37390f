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
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/level/enemy_manager.h"
#include "game/level/game_master.h"
#include "game/level/hud_menu_controller.h"
#include "game/level/level_results.h"
#include "game/player/ladder.h"
#include "game/player/look.h"
#include "game/player/look_sensitivity.h"
#include "game/player/player_controller.h"
#include "game/progress/data_centre.h"
#include "game/scenes/ambience.h"
#include "game/scenes/enemy_templates.h"
#include "game/scenes/level_pickups.h"
#include "game/scenes/player_rig.h"
#include "game/scenes/scene_kit.h"
#include "game/services/ad_manager.h"
#include "game/services/review.h"

namespace game {

using namespace engine;

namespace {

Quaternion Yaw(float degrees) {
    return Quaternion::Euler(0, degrees, 0);
}

// Screens of the level: HUD, pause, complete and failed, on one canvas.
struct LevelScreens {
    HudMenuController* hud = nullptr;
    PauseMenuController* pause = nullptr;
    LevelCompleteController* complete = nullptr;
    LevelFailController* failed = nullptr;
};

LevelScreens BuildScreens(Engine& e) {
    auto& canvas = BuildCanvas(e, "LevelCanvas");
    LevelScreens s;

    auto& hudPanel = BuildPanel(e, canvas, "HUD");
    auto& hud = hudPanel.AddComponent<HudMenuController>();
    s.hud = &hud;
    auto& barBack = BuildPanel(e, hudPanel, "HealthBarBack", Color(0, 0, 0, 0.5f));
    barBack.GetComponent<RectTransform>()->Anchor({0, 1}, {190, -40}, {320, 28});
    auto& barGo = BuildPanel(e, barBack, "HealthBar", Color(0.85f, 0.15f, 0.12f, 1));
    auto bar = barGo.GetComponent<Image>();
    bar->type = ImageType::Filled;
    hud.healthBarImage = bar;
    hud.HealthText = &BuildText(e, hudPanel, "HealthText", "100", {0, 1}, {515, -40}, {120, 40});
    hud.AmmoText = &BuildText(e, hudPanel, "AmmoText", "", {1, 0}, {-150, 60}, {240, 40});
    hud.grenadeText = &BuildText(e, hudPanel, "GrenadeText", "", {1, 0}, {-150, 110}, {240, 40});

    auto& pausePanel = BuildPanel(e, canvas, "PauseMenu", Color(0, 0, 0, 0.7f));
    auto& pause = pausePanel.AddComponent<PauseMenuController>();
    s.pause = &pause;
    BuildText(e, pausePanel, "PauseTitle", "Paused", {0.5f, 0.5f}, {0, 200}, {500, 80}, 54);
    Ref<PauseMenuController> pauseRef(pause);
    BuildButton(e, pausePanel, "ResumeButton", "Resume", {0.5f, 0.5f}, {0, 60},
                [pauseRef] { pauseRef->Resume(); });
    BuildButton(e, pausePanel, "RestartButton", "Restart", {0.5f, 0.5f}, {0, -30},
                [pauseRef] { pauseRef->Restart(); });
    BuildButton(e, pausePanel, "HomeButton", "Home", {0.5f, 0.5f}, {0, -120},
                [pauseRef] { pauseRef->Home(); });
    auto& sensitivity =
        BuildSlider(e, pausePanel, "LookSensitivitySlider", {0.5f, 0.5f}, {0, -250}, {420, 30},
                    LookSensitivitySlider::kMinimum, LookSensitivitySlider::kMaximum,
                    LookSensitivitySlider::kDefault);
    auto& sensitivityControl = sensitivity.gameObject().AddComponent<LookSensitivitySlider>();
    sensitivityControl.slider = sensitivity;
    sensitivityControl.label =
        &BuildText(e, pausePanel, "LookSensitivityText",
                   LookSensitivitySlider::LabelFor(LookSensitivitySlider::kDefault), {0.5f, 0.5f},
                   {0, -205}, {500, 40});

    Ref<HudMenuController> hudRef(hud);
    BuildButton(e, hudPanel, "PauseButton", "II", {1, 1}, {-60, -50},
                [hudRef, pauseRef] {
                    hudRef->Pause();
                    hudRef->SwitchNextMenu(pauseRef);
                },
                {80, 70});

    auto& completePanel = BuildPanel(e, canvas, "LevelComplete", Color(0.02f, 0.1f, 0.05f, 0.85f));
    auto& complete = completePanel.AddComponent<LevelCompleteController>();
    completePanel.AddComponent<Review>();
    s.complete = &complete;
    BuildText(e, completePanel, "CompleteTitle", "Level Complete", {0.5f, 0.5f}, {0, 240},
              {700, 90}, 60);
    complete.Dollars =
        &BuildText(e, completePanel, "DollarsText", "", {0.5f, 0.5f}, {0, 130}, {700, 50});
    complete.Diamonds =
        &BuildText(e, completePanel, "DiamondsText", "", {0.5f, 0.5f}, {0, 80}, {700, 50});
    complete.Score =
        &BuildText(e, completePanel, "ScoreText", "", {0.5f, 0.5f}, {0, 30}, {700, 50});
    Ref<LevelCompleteController> completeRef(complete);
    BuildButton(e, completePanel, "CompleteHomeButton", "Home", {0.5f, 0.5f}, {-300, -150},
                [completeRef] { completeRef->Home(); });
    BuildButton(e, completePanel, "CompleteRestartButton", "Restart", {0.5f, 0.5f}, {0, -150},
                [completeRef] { completeRef->Restart(); });
    BuildButton(e, completePanel, "NextButton", "Next", {0.5f, 0.5f}, {300, -150},
                [completeRef] { completeRef->Next(); });
    BuildButton(e, completePanel, "CompleteFreeCashButton", "Free Cash", {0.5f, 0.5f}, {0, -250},
                [completeRef] { completeRef->FreeCash(); });

    auto& failedPanel = BuildPanel(e, canvas, "LevelFailed", Color(0.15f, 0.02f, 0.02f, 0.85f));
    auto& failed = failedPanel.AddComponent<LevelFailController>();
    s.failed = &failed;
    BuildText(e, failedPanel, "FailedTitle", "Level Failed", {0.5f, 0.5f}, {0, 220}, {700, 90}, 60);
    Ref<LevelFailController> failedRef(failed);
    BuildButton(e, failedPanel, "FailedHomeButton", "Home", {0.5f, 0.5f}, {-300, -100},
                [failedRef] { failedRef->Home(); });
    BuildButton(e, failedPanel, "FailedRestartButton", "Restart", {0.5f, 0.5f}, {0, -100},
                [failedRef] { failedRef->Restart(); });
    BuildButton(e, failedPanel, "FailedFreeCashButton", "Free Cash", {0.5f, 0.5f}, {300, -100},
                [failedRef] { failedRef->FreeCash(); });
    BuildButton(e, failedPanel, "MoreButton", "More Games", {0.5f, 0.5f}, {0, -200},
                [failedRef] { failedRef->More(); });

    AddTutorialPointers(e, hudPanel);

    hud.LevelComplete = complete;
    hud.LevelFailed = failed;
    hud.LegalMenus = {pauseRef, completeRef, failedRef};

    pausePanel.SetActive(false);
    completePanel.SetActive(false);
    failedPanel.SetActive(false);
    return s;
}

// The rewarded video pays the result screen that is showing.
template <class Screen>
void BindRewardToScreen(Screen& screen) {
    auto ads = AdManager::Instance();
    if (!ads) return;
    Ref<Screen> ref(screen);
    ads->AddRewardListener(screen, [ref] {
        if (ref && ref->gameObject().activeInHierarchy()) ref->onRewardedVideoCompleted();
    });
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
    BuildPlayerRig(e, player, camera, hud);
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

    LevelScreens screens = BuildScreens(e);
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

    BindRewardToScreen(*screens.complete);
    BindRewardToScreen(*screens.failed);
}

}  // namespace game
