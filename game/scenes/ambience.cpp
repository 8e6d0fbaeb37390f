/*
 * Builds the extra objects that menu scenes, the HUD and test screens carry, and wires their
 * behaviours together. The builders create objects through the engine they are given, add
 * components, set the fields those components need, and hand back the new root or button; the
 * others add behaviours to a tree that already exists. Those that search a tree, for audio
 * sources, promotion buttons or touch controls, look once at the time of the call, so the tree
 * must be complete by then. Opening the story level goes through the current engine's scene list
 * by name.
 */
#include "game/scenes/ambience.h"

#include <functional>

#include "engine/animation/animation.h"
#include "engine/audio/audio_clip_bank.h"
#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/frontend/loading_script.h"
#include "game/level/tutorial.h"
#include "game/scenes/scene_kit.h"
#include "game/scenes/story_scene.h"
#include "game/services/marketing_icon_script.h"
#include "game/services/metrics_manager.h"
#include "game/services/testing.h"
#include "game/util/animation_triggers.h"
#include "game/util/audio_volume.h"
#include "game/util/leaderboard_sign_in.h"

namespace game {

using namespace engine;

namespace {

const AudioClipBank& Clips() {
    return AudioClipBank::Shared();
}

// ---- menu soldier ----

// The soldier's rig: where the model stands in front of its camera, and the idle's motion.
constexpr float kIdleLength = 2.0f;       // seconds per breath of the idle loop
// Measured from the rig's origin, as is the camera below, so the soldier stands 3.6 across and 6
// ahead, about 31 degrees off the camera's forward axis.
const Vector3 kSoldierPlace(3.6f, 0, 6);  // right of the main menu's buttons
const Vector3 kSoldierCameraPlace(0, 1.4f, 0);

// The curves find their targets by name: "Arm" and "Torso" must match the children AddMenuSoldier
// puts under the soldier, and the torso's resting height of 1.25 repeats its place there. First
// and last keys are equal, so a restart shows no jump.
std::shared_ptr<const AnimationClip> SoldierIdleClip() {
    auto clip =
        std::make_shared<AnimationClip>(SoldierMainMenu::kIdleClip, kIdleLength, WrapMode::Once);
    // The detonator arm rises a little and the chest breathes; the clip is restarted by the
    // soldier whenever it ends.
    clip->AddRotationKey("Arm", 0, Quaternion::Euler(-70, 0, 0));
    // The middle key falls at 1 second of the 2: the arm is 10 degrees from its resting angle and
    // the torso 3 hundredths higher, then both return.
    clip->AddRotationKey("Arm", kIdleLength / 2, Quaternion::Euler(-80, 0, 0));
    clip->AddRotationKey("Arm", kIdleLength, Quaternion::Euler(-70, 0, 0));
    clip->AddPositionKey("Torso", 0, {0, 1.25f, 0});
    clip->AddPositionKey("Torso", kIdleLength / 2, {0, 1.28f, 0});
    clip->AddPositionKey("Torso", kIdleLength, {0, 1.25f, 0});
    return clip;
}

// ---- tutorial pointers ----

// Where each pointer sits on a desktop: its corner at `position` from the anchor corner of the
// HUD. It names the controls holding `inputs`; on a touch screen it moves above `touchControl`
// (a path under the HUD) and says `touchHint`.
struct PointerPlace {
    // Becomes the pointer object's name; its label gets the same name with "Text" added.
    const char* name;
    const char* action;
    std::vector<std::string> inputs;
    // Looked up from the HUD's transform, not from the tutorial panel that holds the pointers.
    const char* touchControl;
    const char* touchHint;
    // {1, 0} is the bottom right corner and {0, 0} the bottom left. With {1, 0}, a position of
    // {-20, 210} lies 20 in from the right edge and 210 up.
    Vector2 anchor;
    Vector2 position;
};

// Pointers on one side are placed 60 apart in height (150, 210, 270 and so on), so a height of 44
// leaves a gap of 16. A taller plate needs wider steps in AddTutorialPointers.
constexpr Vector2 kPointerSize(420, 44);
const Color kPointerColor(0.98f, 0.78f, 0.12f, 0.92f);
const Color kPointerTextColor(0.08f, 0.08f, 0.1f, 1);

// Makes a coloured plate with a centred label, then a TutorialPointer that receives the texts, the
// inputs and the label. The new object hangs under `parent`, while `hud` serves just for finding
// the touch controls.
GameObject& Pointer(Engine& e, GameObject& parent, GameObject& hud, const PointerPlace& place) {
    auto& go = e.CreateGameObject(place.name, &parent.transform());
    go.AddComponent<RectTransform>().Anchor(place.anchor, place.position, kPointerSize);
    auto& back = go.AddComponent<Image>();
    back.color = kPointerColor;
    back.raycastTarget = false;  // the controls under it stay usable
    auto& label = BuildText(e, go, std::string(place.name) + "Text", place.action, {0.5f, 0.5f},
                            {0, 0}, kPointerSize - Vector2(10, 4), 22);
    label.color = kPointerTextColor;
    label.alignment = TextAnchor::MiddleCenter;
    label.raycastTarget = false;
    auto& pointer = go.AddComponent<TutorialPointer>();
    pointer.action = place.action;
    pointer.inputs = place.inputs;
    pointer.touchHint = place.touchHint;
    pointer.label = label;
    // Both lookups happen here, once. A path that is not found leaves its field as it was, so the
    // touch controls have to be built under the HUD before the pointers are.
    if (Transform* control = hud.transform().Find(place.touchControl))
        pointer.touchControl = control->gameObject().GetComponent<RectTransform>();
    if (Transform* controls = hud.transform().Find("TouchControls"))
        pointer.touchControls = controls->gameObject();
    return go;
}

// Every object under root (itself included), depth first.
void ForEachInTree(Transform& root, const std::function<void(GameObject&)>& visit) {
    // The parent is visited before its children. The child list is being walked during the visits,
    // so `visit` may add components but must not add, remove or reparent objects in the tree.
    visit(root.gameObject());
    for (Transform* child : root.children()) ForEachInTree(*child, visit);
}

}  // namespace

GameObject& AddBackgroundMusic(Engine& e) {
    auto& music = e.CreateGameObject("BackgroundMusic");
    auto& source = music.AddComponent<AudioSource>();
    source.SetClip(Clips().Clip("menu_music"));
    source.loop = true;
    source.playOnAwake = true;
    music.AddComponent<BGMUSICScript>();
    return music;
}

// Music is skipped because BGMUSICScript already sets its volume, and a source that has
// SOUNDScript is skipped so that a second call adds nothing twice. Sources created after the call
// are not covered until it is called again.
void FollowSoundSetting(GameObject& root) {
    ForEachInTree(root.transform(), [](GameObject& go) {
        if (!go.GetComponent<AudioSource>() || go.GetComponent<BGMUSICScript>() ||
            go.GetComponent<SOUNDScript>())
            return;
        go.AddComponent<SOUNDScript>();
    });
}

// Camera, light and soldier are children of one rig, so moving or destroying the returned root
// takes the whole display along.
GameObject& AddMenuSoldier(Engine& e) {
    auto& rig = e.CreateGameObject("MenuSoldierRig");
    auto& cameraObject = e.CreateGameObject("MenuSoldierCamera", &rig.transform());
    cameraObject.SetTag("MainCamera");
    cameraObject.transform().SetLocalPosition(kSoldierCameraPlace);
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.fieldOfView = 50;
    camera.depth = -1;
    auto& glow = e.CreateGameObject("MenuSoldierLight", &rig.transform());
    // Comes to (0, 2.4, 2) in the rig, a little under 6 units from the soldier's feet and so well
    // within the range of 12.
    glow.transform().SetLocalPosition(kSoldierCameraPlace + Vector3(0, 1, 2));
    glow.AddComponent<Light>().range = 12;

    auto& soldier = e.CreateGameObject("MenuSoldier", &rig.transform());
    soldier.transform().SetLocalPosition(kSoldierPlace);
    // Looking straight at the camera would take about 211 degrees, so 200 leaves him turned
    // slightly aside.
    soldier.transform().SetLocalRotation(Quaternion::Euler(0, 200, 0));  // facing the camera
    const Color uniform(0.25f, 0.3f, 0.2f), skin(0.85f, 0.68f, 0.55f), dark(0.1f, 0.1f, 0.1f);
    AddPiece(e, PrimitiveType::Capsule, "Legs", soldier, {0, 0.5f, 0}, {0.45f, 0.5f, 0.3f},
             uniform);
    AddPiece(e, PrimitiveType::Cube, "Torso", soldier, {0, 1.25f, 0}, {0.55f, 0.6f, 0.3f}, uniform);
    AddPiece(e, PrimitiveType::Sphere, "Head", soldier, {0, 1.85f, 0}, {0.3f, 0.33f, 0.3f}, skin);
    // An empty pivot at the shoulder. The sleeve is 0.6 long and centred at 0.3, so it starts at
    // the pivot, and the idle's rotation swings sleeve and detonator around the shoulder instead
    // of around their middles.
    auto& arm = e.CreateGameObject("Arm", &soldier.transform());
    arm.transform().SetLocalPosition({0.35f, 1.45f, 0});
    AddPiece(e, PrimitiveType::Cube, "Sleeve", arm, {0, 0, 0.3f}, {0.15f, 0.15f, 0.6f}, uniform);
    auto& detonator = AddPiece(e, PrimitiveType::Cube, "Detonator", arm, {0, 0, 0.65f},
                               {0.12f, 0.2f, 0.08f}, dark);

    auto& animation = soldier.AddComponent<Animation>();
    // Starting the clip is left to SoldierMainMenu, which is given this component below.
    animation.playAutomatically = false;
    animation.AddClip(SoldierIdleClip());
    auto& idle = soldier.AddComponent<SoldierMainMenu>();
    idle.anim = animation;
    idle.weapons = {detonator};
    return rig;
}

void AddLeaderboardSignIn(GameObject& screen) {
    screen.AddComponent<LeaderboardSignIn>();
}

GameObject& AddMetricsManager(Engine& e) {
    auto& go = e.CreateGameObject("MetricsManager");
    go.AddComponent<MetricsManager>();
    return go;
}

// Gathers buttons by exact name from the screen and everything under it, so it must run after the
// buttons are made, and renaming one drops it from the list. Finding none is logged but is no
// error: the script stays on the screen with an empty list.
void AddMarketingIcons(GameObject& screen) {
    auto& icons = screen.AddComponent<MarketingIconScript>();
    ForEachInTree(screen.transform(), [&icons](GameObject& go) {
        if (go.name() == "CrossPromoOne" || go.name() == "CrossPromoTwo")
            icons.marketingICONS.emplace_back(go);
    });
    if (icons.marketingICONS.empty())
        Log::Warning("AddMarketingIcons: no cross-promotion buttons under " + screen.name());
}

GameObject& AddAdTestPanel(Engine& e, GameObject& canvas) {
    auto& panel = e.CreateGameObject("AdTestPanel", &canvas.transform());
    panel.AddComponent<RectTransform>().Anchor({1, 0.5f}, {-110, 0}, {200, 300});
    // Each button's callback keeps its own copy of this reference and of the method pointer, since
    // the table and the loop variables are gone once the function returns.
    Ref<Testing> testing(panel.AddComponent<Testing>());
    const std::pair<const char*, void (Testing::*)()> buttons[] = {{"ShowAd1", &Testing::ShowAd1},
                                                                   {"ShowAd2", &Testing::ShowAd2},
                                                                   {"ShowAd3", &Testing::ShowAd3},
                                                                   {"ShowAd4", &Testing::ShowAd4}};
    // Buttons are centred at 105, 35, -35 and -105. At 60 high they leave gaps of 10 and reach 135
    // from the centre, inside the panel's half height of 150.
    float y = 105;
    for (const auto& button : buttons) {
        auto call = button.second;
        BuildButton(e, panel, button.first, button.first, {0.5f, 0.5f}, {0, y},
                    [testing, call] { ((*testing).*call)(); }, {180, 60});
        y -= 70;
    }
    return panel;
}

GameObject& AddTutorialPointers(Engine& e, GameObject& hud) {
    auto& root = BuildPanel(e, hud, "TutorialHUD");
    root.AddComponent<TutorialHUDScript>();
    // The order of this table matters: the finished pointers are handed to the tutorial by index
    // below. Insert or move an entry and those indexes must change with it.
    const PointerPlace places[] = {
        {"AimPointer", "Aim", {"Aim"}, "TouchControls/TouchAim", "Hold to aim", {1, 0}, {-20, 210}},
        {"ZoomPointer",
         "Scope",
         {"Fire2"},
         "TouchControls/TouchFire2",
         "Tap for the scope",
         {1, 0},
         {-20, 270}},
        {"FirePointerLeft",
         "Fire",
         {"Fire1"},
         "TouchControls/TouchFire1Left",
         "Hold to fire",
         {0, 0},
         {20, 210}},
        {"FirePointerRight",
         "Fire",
         {"Fire1"},
         "TouchControls/TouchFire1Right",
         "Hold to fire",
         {1, 0},
         {-20, 150}},
        {"SwitchWeaponPointer",
         "Switch weapon",
         {"CycleWeapons"},
         "TouchControls/TouchCycleWeapons",
         "Tap to switch weapon",
         {1, 0},
         {-20, 330}},
        {"JoystickPointer",
         "Move",
         {"Vertical+", "Horizontal-", "Vertical-", "Horizontal+"},
         "TouchControls/TouchStick/TouchStickBase",
         "Drag to move",
         {0, 0},
         {20, 150}},
        {"JumpPointer",
         "Jump",
         {"Jump"},
         "TouchControls/TouchJump",
         "Tap to jump",
         {1, 0},
         {-20, 390}},
    };
    std::vector<Ref<GameObject>> pointers;
    for (const PointerPlace& place : places) pointers.emplace_back(Pointer(e, root, hud, place));

    auto& tutorial = root.AddComponent<TutorialScript>();
    tutorial.aimPointer = pointers.at(0);
    tutorial.zoomPointer = pointers.at(1);
    tutorial.firePointerLeft = pointers.at(2);
    tutorial.firePointerRight = pointers.at(3);
    tutorial.switchWeaponPointer = pointers.at(4);
    tutorial.joystickPointer = pointers.at(5);
    tutorial.jumpPointer = pointers.at(6);
    // The rotator sits on the joystick pointer, entry 5, and is also given that same object as
    // `walk`.
    auto& stick = pointers.at(5)->AddComponent<JoystickRotator>();
    stick.walk = pointers.at(5);
    root.AddComponent<TutorialProgress>().tutorial = tutorial;
    root.AddComponent<DoubleClickControl>().delay = 0.3f;
    return root;
}

// Needs a current engine. The loading index is set to 0 before the scene is requested, and the
// scene must be registered under kStorySceneName.
void OpenStoryLevel() {
    LoadingScript::Loading_Index = 0;
    Engine::Current()->scenes().LoadScene(kStorySceneName);
}

Button& AddStoryButton(Engine& e, GameObject& parent, Vector2 anchor, Vector2 position) {
    return BuildButton(e, parent, "StoryButton", "Story", anchor, position,
                       [] { OpenStoryLevel(); });
}

}  // namespace game
