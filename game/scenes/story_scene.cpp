#include "game/scenes/story_scene.h"

#include <optional>

#include "engine/audio/audio_listener.h"
#include "engine/input/touch_controls.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/game_manager.h"
#include "game/level/smooth_follow.h"
#include "game/level/story.h"
#include "game/level/story_pause.h"
#include "game/progress/data_centre.h"
#include "game/scenes/ambience.h"
#include "game/scenes/map_builder.h"
#include "game/scenes/scene_kit.h"
#include "game/scenes/screen_layout.h"
#include "game/util/vehicle_drive.h"

namespace game {

using namespace engine;

namespace {

constexpr int kLevelCount = 10;
constexpr const char* kDriverTag = "Player";

// Raises the level start once everything has woken: the scene's level object begins its story.
class StoryLevelStart : public Behaviour {
  public:
    void Start() override {
        if (auto manager = GameManager::Instance()) manager->LevelStart();
    }
};

// The end of a story: remembers that it has been seen and offers the way home.
class StoryResult : public GameController {
  public:
    Ref<GameObject> panel;

    void OnLevelComplete() override {
        DataCentre::CutSceneShown = true;
        DataCentre::Save();
        Log::Info("Story complete");
        if (panel) panel->SetActive(true);
    }
};

Quaternion Yaw(float degrees) {
    return Quaternion::Euler(0, degrees, 0);
}

// `size` is the box that stops the vehicle at walls; `lengthOffset` moves it along the vehicle
// to where the model's length is.
void Drivable(GameObject& vehicle, Vector3 size, float lengthOffset = 0) {
    vehicle.SetTag(kDriverTag);
    vehicle.AddComponent<Rigidbody>().isKinematic = true;  // reports entering the task point
    vehicle.AddComponent<BoxCollider>(size, Vector3(0, size.y / 2, lengthOffset));
    vehicle.AddComponent<VehicleDrive>();
}

GameObject& BuildJeep(Engine& e, const std::string& name, const MapPose& pose, Transform* parent) {
    auto& jeep = e.CreateGameObject(name, parent);
    jeep.transform().SetPositionAndRotation(pose.position, Yaw(pose.yaw));
    const Color olive(0.35f, 0.4f, 0.22f), tyre(0.08f, 0.08f, 0.08f);
    AddPiece(e, PrimitiveType::Cube, "Body", jeep, {0, 0.8f, 0}, {1.8f, 0.8f, 3.6f}, olive);
    AddPiece(e, PrimitiveType::Cube, "Windscreen", jeep, {0, 1.45f, 0.4f}, {1.7f, 0.5f, 0.08f},
             Color(0.6f, 0.75f, 0.85f, 0.6f));
    for (float x : {-0.9f, 0.9f}) {
        for (float z : {-1.2f, 1.2f}) {
            AddPiece(e, PrimitiveType::Cylinder, "Wheel", jeep, {x, 0.4f, z}, {0.8f, 0.15f, 0.8f},
                     tyre, {0, 0, 90});
        }
    }
    return jeep;
}

GameObject& BuildTruck(Engine& e, const std::string& name, const MapPose& pose, Transform* parent) {
    auto& truck = e.CreateGameObject(name, parent);
    truck.transform().SetPositionAndRotation(pose.position, Yaw(pose.yaw));
    AddPiece(e, PrimitiveType::Cube, "Cab", truck, {0, 1.3f, 3.2f}, {2.4f, 2.2f, 2},
             Color(0.7f, 0.2f, 0.15f));
    AddPiece(e, PrimitiveType::Cube, "Trailer", truck, {0, 1.6f, -1.5f}, {2.5f, 2.6f, 7},
             Color(0.75f, 0.75f, 0.72f));
    return truck;
}

GameObject& BuildTaskPoint(Engine& e, const MapMarker& volume, Transform& parent) {
    auto& point = e.CreateGameObject(volume.name, &parent);
    point.transform().SetPosition(volume.pose.position);
    point.SetLayer(kLayerIgnoreRaycast);
    point.AddComponent<BoxCollider>(volume.size).isTrigger = true;
    point.AddComponent<TaskCompleteBroadCaster>().PlayerTag = kDriverTag;
    AddPiece(e, PrimitiveType::Cube, "Marker", point, {0, -volume.pose.position.y + 0.02f, 0},
             {volume.size.x, 0.04f, volume.size.z}, Color(0.2f, 0.85f, 0.3f, 0.7f));
    return point;
}

// The places the story's code looks up in its map; the task points are volumes.
struct StoryPlaces {
    const MapMarker* jeep = nullptr;
    const MapMarker* truck = nullptr;
    const MapMarker* staticTrailer = nullptr;
    const MapMarker* task1 = nullptr;
    const MapMarker* task2 = nullptr;
};

std::optional<StoryPlaces> FindStoryPlaces(const LevelMap& map) {
    StoryPlaces places;
    bool ok = true;
    const auto find = [&](const char* name, bool volume, const MapMarker*& out) {
        out = map.FindMarker(name);
        if (out == nullptr || (volume && out->size.x <= 0)) {
            Log::Error("Story map " + map.file.string() + " needs the marker \"" + name + "\"" +
                       (volume ? " with a size" : ""));
            ok = false;
        }
    };
    find("Jeep", false, places.jeep);
    find("Truck", false, places.truck);
    find("StaticTrailer", false, places.staticTrailer);
    find("TaskPoint1", true, places.task1);
    find("TaskPoint2", true, places.task2);
    if (!ok) return std::nullopt;
    return places;
}

// The screens of assets/ui/story_screens.json that the stories show; empty when it could not be
// read (logged), and the stories then run without them.
struct StoryScreens {
    Ref<GameObject> taskHud;
    Ref<GameObject> truckHud;  // moves onto the truck story's own canvas
};

StoryScreens BuildStoryScreens(Engine& e) {
    // Above the truck story's canvas, so the pause screen covers its hint.
    auto& canvas = BuildCanvas(e, "StoryCanvas", 1);
    std::optional<ScreenLayout> layout = LoadUiLayout("story_screens.json");
    if (!layout) return {};
    BuiltScreen built = BuildScreenLayout(e, canvas, *layout);
    auto& result = canvas.AddComponent<StoryResult>();
    result.panel = built.Object("StoryComplete");
    auto& pause = canvas.AddComponent<StoryPause>();
    pause.pauseScreen = built.Object("PauseMenu");
    pause.pauseButton = built.Object("PauseButton");
    Ref<StoryPause> pauseRef(pause);
    built.OnClick("PauseButton", [pauseRef] { pauseRef->Pause(); });
    built.OnClick("ResumeButton", [pauseRef] { pauseRef->Resume(); });
    built.OnClick("PauseHomeButton", &StoryPause::Home);
    built.OnClick("HomeButton", &StoryPause::Home);
    // Shown on a touch screen, hidden while a keyboard, mouse or pad drives.
    if (Ref<GameObject> touch = built.Object("TouchControls"))
        touch->AddComponent<TouchControlsGroup>();
    built.CheckAllButtonsWired();
    return {built.Object("TaskHUD"), built.Object("TruckTaskHUD")};
}

}  // namespace

void BuildStoryScene(Engine& e) {
    BuildPersistentManagers(e);
    DataCentre::Load();  // started directly there was no splash to read the record
    auto map = LoadLevelMap(MapFile("story.json"));
    if (!map) return;
    const std::optional<StoryPlaces> places = FindStoryPlaces(*map);
    if (!places) return;
    BuildMap(e, *map);
    AddBackgroundMusic(e);

    auto& cameraObject = e.CreateGameObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    // The loader has checked that there is at least one start marker.
    cameraObject.transform().SetPosition(map->startMarkers.at(0).position + Vector3(0, 5, -10));
    cameraObject.AddComponent<Camera>().fieldOfView = 60;
    cameraObject.AddComponent<AudioListener>();
    cameraObject.AddComponent<SmoothFollow>();

    const StoryScreens screens = BuildStoryScreens(e);

    // Story 1: the jeep, parked out of sight until the story brings it, and a parked truck.
    auto& story1 = e.CreateGameObject("Story1");
    auto& jeep = BuildJeep(e, "Jeep", places->jeep->pose, &story1.transform());
    Drivable(jeep, {1.8f, 1.6f, 3.6f});
    jeep.SetActive(false);
    BuildTruck(e, "ParkedTruck", places->truck->pose, &story1.transform());
    BuildTaskPoint(e, *places->task1, story1.transform());
    auto& first = story1.AddComponent<Level1Story>();
    first.Jeep = jeep;
    first.HUD = screens.taskHud;
    story1.AddComponent<StoryLevel>();
    story1.SetActive(false);

    // Story 2: the jeep rides stowed on the trailer truck the player drives, so the camera
    // that follows the stowed jeep follows the truck.
    auto& story2 = e.CreateGameObject("Story2");
    auto& truck = BuildTruck(e, "TraillerTruck", places->truck->pose, &story2.transform());
    Drivable(truck, {2.5f, 3, 9.2f}, -0.4f);  // from the trailer's tail to the cab's nose
    MapPose stowed{{0, 1.2f, -1.5f}, 0};
    auto& stowedJeep = BuildJeep(e, "StowedJeep", stowed, &truck.transform());
    stowedJeep.transform().SetLocalPosition(stowed.position);
    stowedJeep.transform().SetLocalRotation(Quaternion::identity());
    auto& trailer = e.CreateGameObject("StaticTrailer", &story2.transform());
    trailer.transform().SetPositionAndRotation(places->staticTrailer->pose.position,
                                               Yaw(places->staticTrailer->pose.yaw));
    AddPiece(e, PrimitiveType::Cube, "Trailer", trailer, {0, 1.6f, 0}, {2.5f, 2.6f, 7},
             Color(0.6f, 0.6f, 0.58f))
        .AddComponent<BoxCollider>();
    auto& task2 = BuildTaskPoint(e, *places->task2, story2.transform());
    // Its own hint, shown with the story's root.
    auto& hint = BuildCanvas(e, "TruckTaskCanvas");
    hint.transform().SetParent(&story2.transform(), false);
    if (screens.truckHud) screens.truckHud->transform().SetParent(&hint.transform(), false);
    auto& second = story2.AddComponent<Level2Story>();
    second.Jeep = stowedJeep;
    second.TraillerTruck = truck;
    second.StaticTrailer = trailer;
    second.Task1 = task2;
    story2.AddComponent<StoryLevel>();
    story2.SetActive(false);

    auto& levels = e.CreateGameObject("StoryLevels");
    auto& controller = levels.AddComponent<LevelController>();
    for (int level = 0; level < kLevelCount; ++level) {
        controller.Levels.emplace_back(level % 2 == 0 ? story1 : story2);
    }
    levels.AddComponent<StoryLevelStart>();
}

}  // namespace game
