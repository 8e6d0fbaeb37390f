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
#include "game/enemies/damage_receivers.h"
#include "game/enemies/enemy_sight.h"
#include "game/enemies/robot_brain.h"
#include "game/enemies/robot_destroy.h"
#include "game/enemies/robot_parts.h"
#include "game/level/enemy_manager.h"
#include "game/level/game_master.h"
#include "game/level/hud_menu_controller.h"
#include "game/level/level_results.h"
#include "game/player/ladder.h"
#include "game/player/look.h"
#include "game/player/look_sensitivity.h"
#include "game/player/player_controller.h"
#include "game/progress/data_centre.h"
#include "game/scenes/player_rig.h"
#include "game/scenes/scene_kit.h"
#include "game/scenes/screen_layout.h"
#include "game/services/ad_manager.h"
#include "game/services/review.h"

namespace game {

using namespace engine;

namespace {

Quaternion Yaw(float degrees) {
    return Quaternion::Euler(0, degrees, 0);
}

GameObject& Part(Engine& e, PrimitiveType type, const std::string& name, GameObject& parent,
                 Vector3 local, Vector3 scale, Color color) {
    auto& go = CreatePrimitive(e, type, name);
    go.transform().SetParent(&parent.transform(), false);
    go.transform().SetLocalPosition(local);
    go.transform().SetLocalScale(scale);
    if (auto renderer = go.GetComponent<MeshRenderer>()) renderer->material().color = color;
    return go;
}

Prefab RemainsPrefab() {
    return Prefab("DummyRemains", [](Engine& e) -> GameObject& {
        auto& root = e.CreateGameObject("DummyRemains");
        for (int i = 0; i < 4; ++i) {
            auto& piece = Part(e, PrimitiveType::Cube, "Scrap" + std::to_string(i), root,
                               {0.3f * (i % 2) - 0.15f, 0.6f + 0.3f * i, 0.3f * (i / 2) - 0.15f},
                               {0.35f, 0.25f, 0.35f}, Color(0.35f, 0.33f, 0.3f));
            piece.AddComponent<BoxCollider>();
            piece.AddComponent<Rigidbody>().mass = 2;
        }
        e.Destroy(root, 6.0f);
        return root;
    });
}

Prefab ExplosionPrefab() {
    return Prefab("Explosion", [](Engine& e) -> GameObject& {
        auto& root = BuildFireball(e, "Explosion");
        auto& sound = root.AddComponent<AudioSource>();
        sound.SetClip(AudioClipBank::Shared().Clip("explosion_1"));
        sound.spatialBlend = 1;
        e.Destroy(root, 2.0f);
        return root;
    });
}

std::shared_ptr<const AnimatorController> RobotAnimatorController() {
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>("Robot");
        c->AddBool("StandPatrol").AddBool("CanWalk").AddBool("CanTurn").AddBool("GetHit");
        c->AddState("Patrol", 1.2f);
        c->AddState("Walk", 0.8f);
        c->AddState("Turn", 1.0f);
        c->AddState("Hit", 0.5f, false);
        c->AddAnyStateTransition("Hit").If("GetHit").Duration(0.1f);
        c->AddAnyStateTransition("Patrol").If("StandPatrol").IfNot("GetHit");
        c->AddAnyStateTransition("Walk").If("CanWalk").IfNot("StandPatrol").IfNot("GetHit");
        c->AddAnyStateTransition("Turn").If("CanTurn").IfNot("StandPatrol").IfNot("GetHit");
        return std::shared_ptr<const AnimatorController>(std::move(c));
    }();
    return controller;
}

// The robot's hull pieces, named like the robot's so that the death pose carries over.
Prefab RobotRagdollPrefab() {
    return Prefab("RobotRagdoll", [](Engine& e) -> GameObject& {
        auto& root = e.CreateGameObject("RobotRagdoll");
        Color steel(0.3f, 0.3f, 0.33f);
        auto& hull = Part(e, PrimitiveType::Cube, "RobotHull", root, {0, 0.55f, 0},
                          {0.9f, 0.9f, 0.9f}, steel);
        hull.AddComponent<BoxCollider>();
        hull.AddComponent<Rigidbody>().mass = 8;
        auto& turret = e.CreateGameObject("Turret", &root.transform());
        turret.transform().SetLocalPosition({0, 1.25f, 0});
        auto& head =
            Part(e, PrimitiveType::Sphere, "TurretHead", turret, {}, {0.5f, 0.5f, 0.5f}, steel);
        head.AddComponent<SphereCollider>();
        head.AddComponent<Rigidbody>().mass = 3;
        root.AddComponent<RobotDeadScript>().destroytime = 6;
        return root;
    });
}

// A patrolling robot: walks the level's waypoints until it sees the player, then follows and
// aims. Shots reach its DamageManager through the hull and head; fire and knife contacts wear
// down its own health.
Prefab RobotPrefab() {
    return Prefab("Robot", [](Engine& e) -> GameObject& {
        auto& root = e.CreateGameObject("Robot");
        root.SetLayer(kLayerIgnoreRaycast);  // the sight sphere lives here; shots pass through it
        root.AddComponent<Rigidbody>().isKinematic = true;  // trigger contacts with static volumes
        auto& agent = root.AddComponent<NavMeshAgent>();
        agent.speed = 2;
        agent.radius = 0.5f;
        agent.height = 1.5f;
        auto& animator = root.AddComponent<Animator>();
        animator.SetController(RobotAnimatorController());

        auto& pool = root.AddComponent<DamageManager>();
        pool.spawnobject = RobotRagdollPrefab();
        pool.explosion = ExplosionPrefab();

        Color steel(0.42f, 0.45f, 0.5f);
        auto& hull = Part(e, PrimitiveType::Cube, "RobotHull", root, {0, 0.55f, 0},
                          {0.9f, 0.9f, 0.9f}, steel);
        hull.AddComponent<BoxCollider>();
        auto& hullPart = hull.AddComponent<BodyPartDamage>();
        hullPart.damageManager = pool;
        hullPart.partDamage = 1;
        auto& turret = e.CreateGameObject("Turret", &root.transform());
        turret.transform().SetLocalPosition({0, 1.25f, 0});
        auto& head = Part(e, PrimitiveType::Sphere, "TurretHead", turret, {}, {0.5f, 0.5f, 0.5f},
                          Color(0.8f, 0.25f, 0.1f));
        head.AddComponent<SphereCollider>();
        auto& headPart = head.AddComponent<BodyPartDamage>();
        headPart.damageManager = pool;
        headPart.partDamage = 2;
        auto& gun = Part(e, PrimitiveType::Cube, "Gun", turret, {0, 0, 0.35f}, {0.1f, 0.1f, 0.5f},
                         Color(0.15f, 0.15f, 0.15f));
        auto& muzzle = e.CreateGameObject("Muzzle", &gun.transform());
        muzzle.transform().SetLocalPosition({0, 0, 0.6f});
        auto& aim = gun.AddComponent<Robot_Gun>();
        aim.spawn = muzzle.transform();
        aim.Accuracy = 0.02f;

        auto& label = e.CreateGameObject("HealthText", &root.transform());
        label.transform().SetLocalPosition({0, 1.8f, 0});
        auto& text = label.AddComponent<TextMesh>();
        text.anchor = TextAnchor::MiddleCenter;
        text.alignment = TextAlignment::Center;
        text.characterSize = 0.05f;

        auto& brain = root.AddComponent<FinalAI>();
        brain.anim = animator;
        brain.stop_distance = 5;
        brain.shoot_distance = 12;
        root.AddComponent<SphereCollider>(14.0f).isTrigger = true;
        root.AddComponent<EnemySight>();
        auto& top = root.AddComponent<Robot_RotateTop>();
        top.top = turret.transform();
        top.RotationSpeedTop = 3;
        auto& health = root.AddComponent<Robot_Destroy>();
        health.firedamage = 1;
        health.knifedamage = 25;
        health.ragdoll = RobotRagdollPrefab();
        health.robot_health = text;
        return root;
    });
}

// Screens of the level: HUD, pause, complete and failed, on one canvas, laid out by
// assets/ui/level_screens.json.
struct LevelScreens {
    HudMenuController* hud = nullptr;
    PauseMenuController* pause = nullptr;
    LevelCompleteController* complete = nullptr;
    LevelFailController* failed = nullptr;
};

template <class Screen>
Screen* AttachScreen(const BuiltScreen& built, const std::string& name) {
    Ref<GameObject> go = built.Object(name);
    return go ? &go->AddComponent<Screen>() : nullptr;
}

LevelScreens BuildScreens(Engine& e) {
    auto& canvas = BuildCanvas(e, "LevelCanvas");
    LevelScreens s;
    std::optional<ScreenLayout> layout = LoadUiLayout("level_screens.json");
    if (!layout) return s;
    BuiltScreen built = BuildScreenLayout(e, canvas, *layout);
    s.hud = AttachScreen<HudMenuController>(built, "HUD");
    s.pause = AttachScreen<PauseMenuController>(built, "PauseMenu");
    s.complete = AttachScreen<LevelCompleteController>(built, "LevelComplete");
    s.failed = AttachScreen<LevelFailController>(built, "LevelFailed");
    if (s.hud == nullptr || s.pause == nullptr || s.complete == nullptr || s.failed == nullptr) {
        return {};
    }
    if (Ref<GameObject> completeObject = built.Object("LevelComplete"))
        completeObject->AddComponent<Review>();

    HudMenuController& hud = *s.hud;
    hud.healthBarImage = built.Get<Image>("HealthBar");
    hud.HealthText = built.Get<Text>("HealthText");
    hud.AmmoText = built.Get<Text>("AmmoText");
    hud.grenadeText = built.Get<Text>("GrenadeText");

    Ref<PauseMenuController> pauseRef(*s.pause);
    built.OnClick("ResumeButton", [pauseRef] { pauseRef->Resume(); });
    built.OnClick("RestartButton", [pauseRef] { pauseRef->Restart(); });
    built.OnClick("HomeButton", [pauseRef] { pauseRef->Home(); });
    if (Ref<Slider> sensitivity = built.Get<Slider>("LookSensitivitySlider")) {
        sensitivity->minValue = LookSensitivitySlider::kMinimum;
        sensitivity->maxValue = LookSensitivitySlider::kMaximum;
        sensitivity->SetValueWithoutNotify(LookSensitivitySlider::kDefault);
        auto& control = sensitivity->gameObject().AddComponent<LookSensitivitySlider>();
        control.slider = sensitivity;
        control.label = built.Get<Text>("LookSensitivityText");
        if (control.label)
            control.label->text = LookSensitivitySlider::LabelFor(LookSensitivitySlider::kDefault);
    }

    Ref<HudMenuController> hudRef(hud);
    built.OnClick("PauseButton", [hudRef, pauseRef] {
        hudRef->Pause();
        hudRef->SwitchNextMenu(pauseRef);
    });

    LevelCompleteController& complete = *s.complete;
    complete.Dollars = built.Get<Text>("DollarsText");
    complete.Diamonds = built.Get<Text>("DiamondsText");
    complete.Score = built.Get<Text>("ScoreText");
    Ref<LevelCompleteController> completeRef(complete);
    built.OnClick("CompleteHomeButton", [completeRef] { completeRef->Home(); });
    built.OnClick("CompleteRestartButton", [completeRef] { completeRef->Restart(); });
    built.OnClick("NextButton", [completeRef] { completeRef->Next(); });
    built.OnClick("CompleteFreeCashButton", [completeRef] { completeRef->FreeCash(); });

    Ref<LevelFailController> failedRef(*s.failed);
    built.OnClick("FailedHomeButton", [failedRef] { failedRef->Home(); });
    built.OnClick("FailedRestartButton", [failedRef] { failedRef->Restart(); });
    built.OnClick("FailedFreeCashButton", [failedRef] { failedRef->FreeCash(); });
    built.OnClick("MoreButton", [failedRef] { failedRef->More(); });

    hud.LevelComplete = completeRef;
    hud.LevelFailed = failedRef;
    hud.LegalMenus = {pauseRef, completeRef, failedRef};
    built.CheckAllButtonsWired();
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

GameObject& BuildPlayer(Engine& e, HudMenuController* hud) {
    auto& player = e.CreateGameObject("Player");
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

}  // namespace

Prefab TargetDummyPrefab() {
    return Prefab("TargetDummy", [](Engine& e) -> GameObject& {
        auto& root = e.CreateGameObject("TargetDummy");
        auto& pool = root.AddComponent<DamageManager>();
        pool.spawnobject = RemainsPrefab();
        pool.explosion = ExplosionPrefab();
        auto& body = Part(e, PrimitiveType::Cube, "DummyBody", root, {0, 0.9f, 0},
                          {0.7f, 1.2f, 0.5f}, Color(0.55f, 0.57f, 0.6f));
        body.AddComponent<BoxCollider>();
        auto& bodyPart = body.AddComponent<BodyPartDamage>();
        bodyPart.damageManager = pool;
        bodyPart.partDamage = 1;
        auto& head = Part(e, PrimitiveType::Sphere, "DummyHead", root, {0, 1.8f, 0},
                          {0.45f, 0.45f, 0.45f}, Color(0.9f, 0.35f, 0.1f));
        head.AddComponent<SphereCollider>();
        auto& headPart = head.AddComponent<BodyPartDamage>();
        headPart.damageManager = pool;
        headPart.partDamage = 3;
        return root;
    });
}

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

    LevelScreens screens = BuildScreens(e);
    GameObject& player = BuildPlayer(e, screens.hud);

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
    spawner.enemy = {TargetDummyPrefab(), RobotPrefab()};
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

    if (screens.complete != nullptr) BindRewardToScreen(*screens.complete);
    if (screens.failed != nullptr) BindRewardToScreen(*screens.failed);
}

}  // namespace game
