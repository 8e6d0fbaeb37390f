/*
 * Builds two stand-alone test scenes: a walk through corridors read from a map file, and a sky
 * sphere seen by a slowly turning camera. Both put the same read-outs on their canvas. The
 * corridor scene stops before it creates anything if its map does not load, since the doors, the
 * start and the watch camera's place come from that map. The sky scene makes its materials in
 * code, shows the first on the sphere and the globe, then hands the list and both objects to the
 * switcher.
 */
#include "game/scenes/test_scenes.h"

#include <memory>

#include "engine/animation/animation.h"
#include "engine/audio/audio_listener.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/progress/data_centre.h"
#include "game/scenes/ambience.h"
#include "game/scenes/environment_scene.h"
#include "game/scenes/map_builder.h"
#include "game/scenes/proving_ground.h"
#include "game/scenes/scene_kit.h"
#include "game/util/animation_triggers.h"
#include "game/util/empty_behaviours.h"
#include "game/util/frame_rate.h"
#include "game/util/game_control.h"
#include "game/util/simple_motion.h"
#include "game/util/sky_switcher.h"
#include "game/util/ui_camera.h"

namespace game {

using namespace engine;

namespace {

// The read-outs every test scene shows in a corner, and its quit control.
void AddTestOverlay(Engine& e, GameObject& canvas) {
    // The two read-outs are 40 high and placed 40 apart (20 and 60), so the rows meet without
    // overlapping.
    auto& fps = BuildText(e, canvas, "FpsText", "", {0, 0}, {20, 20}, {220, 40}, 22);
    fps.gameObject().AddComponent<FPScount>();
    auto& rate = BuildText(e, canvas, "FrameRateText", "", {0, 0}, {20, 60}, {220, 40}, 22);
    // This counter sits on its own object and is handed its text, while the one above sits on the
    // text's object.
    e.CreateGameObject("FrameRate", &canvas.transform()).AddComponent<FrameRateCount>()._text =
        rate;
    canvas.AddComponent<MyUICameraSettings>();
    e.CreateGameObject("GameControl").AddComponent<gamecontrol1>();
}

// The sky materials the switcher steps through.
std::vector<std::shared_ptr<Material>> SkyMaterials() {
    const std::pair<const char*, Color> skies[] = {
        {"Clear Day", Color(0.45f, 0.65f, 0.95f)}, {"Sunset", Color(0.95f, 0.5f, 0.3f)},
        {"Overcast", Color(0.6f, 0.62f, 0.65f)},   {"Night", Color(0.05f, 0.07f, 0.18f)},
        {"Dawn", Color(0.9f, 0.7f, 0.75f)},        {"Storm", Color(0.25f, 0.28f, 0.3f)}};
    // Keeps the table's order, so element 0, the one BuildSkySphere shows first, is Clear Day.
    std::vector<std::shared_ptr<Material>> materials;
    for (const auto& sky : skies)
        materials.push_back(std::make_shared<Material>(sky.first, sky.second));
    return materials;
}

constexpr float kSkyRadius = 80;
constexpr float kGlobeDistance = 4;   // the preview globe in front of the camera
// At 60 frames a second this makes 3 degrees a second, a full turn in 7200 frames or two minutes;
// a higher frame rate turns faster.
constexpr float kCameraTurn = 0.05f;  // degrees per frame of the slow pan

}  // namespace

// The test scenes carry no managers: no menus to switch and no ads over the overlays.
void BuildCorridors(Engine& e) {
    DataCentre::Load();
    auto map = LoadLevelMap(MapFile("corridors.json"));
    if (!map) return;
    const BuiltMap built = BuildMap(e, *map);
    for (const BuiltDoor& door : built.doors) FitDoor(e, door);
    AddBackgroundMusic(e);

    auto& canvas = BuildCanvas(e, "TestCanvas");
    BuildText(e, canvas, "CorridorsHint", "F opens doors - F10 quits", {0.5f, 1}, {0, -40},
              {700, 40}, 24);
    AddTestOverlay(e, canvas);

    GameObject& player = BuildPlayer(e, nullptr);
    // The loader has checked that there is at least one start marker.
    const MapPose& start = map->startMarkers.at(0);
    // Further start markers in the map are ignored.
    player.transform().SetPositionAndRotation(start.position, Quaternion::Euler(0, start.yaw, 0));

    // A watch camera high on the first corridor's wall follows the player.
    auto& watch = e.CreateGameObject("WatchCamera");
    if (const MapMarker* place = map->FindMarker("WatchCamera")) {
        watch.transform().SetPosition(place->pose.position);
    } else {
        Log::Warning("Corridors map " + map->file.string() +
                     " has no \"WatchCamera\" marker; the camera watches from the middle");
    }
    // Centred half its length forward, so the lens runs from z 0 to 0.4 and shows which way the
    // object faces.
    AddPiece(e, PrimitiveType::Cube, "Lens", watch, {0, 0, 0.2f}, {0.2f, 0.2f, 0.4f},
             Color(0.1f, 0.1f, 0.1f));
    // Needs the player built first, as it follows that transform.
    watch.AddComponent<smoothLookAt>().target = player.transform();
    watch.AddComponent<DrawGizmoz>();
}

void BuildSkySphere(Engine& e) {
    auto& cameraObject = e.CreateGameObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.AddComponent<Camera>().fieldOfView = 60;
    cameraObject.AddComponent<AudioListener>();
    cameraObject.AddComponent<SimpleRotateBy>().rotation = {0, kCameraTurn, 0};
    e.CreateGameObject("Sun").AddComponent<Light>().type = LightType::Directional;

    auto materials = SkyMaterials();
    auto& sky = CreatePrimitive(e, PrimitiveType::Sphere, "SkySphere");
    // Scale sets the diameter, hence twice the radius: 80 gives 160.
    sky.transform().SetLocalScale(Vector3::one() * (kSkyRadius * 2));
    // A child of the camera, so it stays 4 units ahead while the camera pans.
    auto& globe = AddPiece(e, PrimitiveType::Sphere, "SkyGlobe", cameraObject,
                           {0, 0, kGlobeDistance}, Vector3::one(), Color::white());
    // Both models share one material object. This must come before the list is moved into the
    // switcher, after which at(0) would throw.
    for (GameObject* model : {&sky, &globe}) {
        if (auto renderer = model->GetComponent<MeshRenderer>())
            renderer->SetSharedMaterial(materials.at(0));
    }
    auto& canvas = BuildCanvas(e, "TestCanvas");
    AddTestOverlay(e, canvas);
    AddAdTestPanel(e, canvas);
    auto& switcher = e.CreateGameObject("SkyGui").AddComponent<Gui>();
    switcher.mats = std::move(materials);
    switcher.models = {sky, globe};
}

}  // namespace game
