/*
 * Assembles the first-person weapon rig under the camera: nine guns, a grenade hand, a knife, a
 * ray source and a camera that draws only the weapons. BuildPlayerRig drives it, turning the
 * static design tables into objects and filling the inventory by slot. Each gun passes through
 * GunObject, a model builder, WireFirearm and Configure in that order, since each step reads what
 * an earlier one set. The hands come before the guns, which link to them; layers and scopes come
 * after, since they need the finished tree. Shots, cases and blasts are kept as prefabs whose
 * lambdas own copies of their settings.
 */
#include "game/scenes/player_rig.h"

#include "game/scenes/scene_kit.h"
#include "game/scenes/scope_overlays.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_clip_bank.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/level/hud_menu_controller.h"
#include "game/player/effects.h"
#include "game/player/explosions.h"
#include "game/player/firearm_members.h"
#include "game/player/firearms.h"
#include "game/player/look.h"
#include "game/player/player_controller.h"
#include "game/player/projectiles.h"
#include "game/player/ray_firer.h"
#include "game/player/scope.h"
#include "game/player/weapon_inventory.h"

namespace game {

using namespace engine;

namespace {

// The inventory's slots: three per kind, pistols, shotguns, launchers.
constexpr std::size_t kSlotsPerKind = 3;
// Three kinds of three make nine slots. The bases below are the first slot of each kind: pistols
// take 0 to 2, shotguns 3 to 5 and launchers 6 to 8. BuildPlayerRig and FitScopes both address
// weapons as base plus index, so a change to kSlotsPerKind must be carried into the bases by hand.
constexpr std::size_t kSlotCount = 3 * kSlotsPerKind;
constexpr std::size_t kPistolSlot = 0;
constexpr std::size_t kShotgunSlot = 3;
constexpr std::size_t kLauncherSlot = 6;

using ClipPtr = std::shared_ptr<const AnimationClip>;

// These colours must stay above the weapon tables: kShotguns copies kWoodStock in its own
// initialiser, and objects at namespace scope in one file are initialised from top to bottom.
const Color kGunMetal(0.16f, 0.17f, 0.19f);
const Color kDarkGrip(0.1f, 0.09f, 0.08f);
const Color kWoodStock(0.42f, 0.26f, 0.14f);
const Color kFlash(1.0f, 0.85f, 0.4f);

// A clip that moves the weapon's "Model" child through `poses` (time, offset, tilt in degrees)
// and back to rest at its end, so the gun visibly draws, kicks and reloads.
struct Pose {
    // Seconds from the start of the clip. Offset and tilt are measured from the rest pose, which
    // ModelClip takes to be zero offset and no rotation, so a builder should leave its "Model"
    // object at the gun's origin.
    float time;
    Vector3 offset;
    Vector3 tilt;
};

// The keys address the child by the name "Model", so every gun and hand must have a direct child
// called exactly that. The final keys at `length` are added for the caller, which is why a pose
// list needs no closing rest pose. Scale is not keyed, so a model scaled by its builder keeps its
// size while it moves.
ClipPtr ModelClip(const std::string& name, float length, std::initializer_list<Pose> poses) {
    auto clip = std::make_shared<AnimationClip>(name, length, WrapMode::Once);
    for (const Pose& pose : poses) {
        clip->AddPositionKey("Model", pose.time, pose.offset);
        clip->AddRotationKey("Model", pose.time, Quaternion::Euler(pose.tilt));
    }
    clip->AddPositionKey("Model", length, Vector3::zero());
    clip->AddRotationKey("Model", length, Quaternion::identity());
    return clip;
}

// One pose at time zero is enough: the gun starts 0.25 below rest with its nose tipped down 30
// degrees, and the closing keys of ModelClip bring it up.
ClipPtr DrawClip(const std::string& name, float length) {
    return ModelClip(name, length, {{0, {0, -0.25f, -0.05f}, {30, 0, 0}}});
}
// Written out by hand because ModelClip would add a return to rest at the end, and a gun being put
// away has to finish lowered. The last pose equals the first pose of DrawClip, so keep the two in
// step.
ClipPtr HideClip(const std::string& name, float length) {
    auto clip = std::make_shared<AnimationClip>(name, length, WrapMode::Once);
    clip->AddPositionKey("Model", 0, Vector3::zero());
    clip->AddRotationKey("Model", 0, Quaternion::identity());
    clip->AddPositionKey("Model", length, {0, -0.25f, -0.05f});
    clip->AddRotationKey("Model", length, Quaternion::Euler(30, 0, 0));
    return clip;
}
// The recoil peaks at a fifth of the clip and takes the rest to settle. With length 0.28 and lift
// 12 the gun is 0.04 back and 12 degrees up at 0.056 s, then returns to rest by 0.28 s. The lift
// is negated because a negative turn about x raises the muzzle.
ClipPtr KickClip(const std::string& name, float length, float lift) {
    return ModelClip(
        name, length,
        {{0, {0, 0, 0}, {0, 0, 0}}, {length * 0.2f, {0, 0.01f, -0.04f}, {-lift, 0, 0}}});
}
// Two equal poses at 30% and 70% hold the gun tilted through the middle of the clip. For a 1.4 s
// reload it tips over by 0.42 s, stays there until 0.98 s and is level again at 1.4 s.
ClipPtr TiltClip(const std::string& name, float length, Vector3 tilt) {
    return ModelClip(name, length,
                     {{0, {0, 0, 0}, {0, 0, 0}},
                      {length * 0.3f, {0, -0.06f, 0}, tilt},
                      {length * 0.7f, {0, -0.06f, 0}, tilt}});
}

// A small grey puff where a shot lands.
Prefab ImpactPuff(const std::string& name, Color color) {
    // The name and colour are captured by value because the lambda can run long after this
    // function has returned; a reference would dangle. The same holds for the other prefabs here.
    return Prefab(name, [name, color](Engine& e) -> GameObject& {
        auto& root = e.CreateGameObject(name);
        auto& particles = root.AddComponent<ParticleSystem>();
        particles.main.startLifetime = 0.35f;
        particles.main.startSpeed = 1.5f;
        particles.main.startSize = 0.08f;
        particles.main.startColor = color;
        particles.main.loop = false;
        // Continuous emission is off, so the eight particles emitted by hand are the whole puff.
        particles.emission.enabled = false;
        particles.Emit(8);
        // The delay must exceed the particle lifetime of 0.35 s, or the puff would vanish while
        // still visible.
        e.Destroy(root, 0.6f);
        return root;
    });
}

// A spent case that tumbles out and is gone soon after.
Prefab SpentCase(const std::string& name, Vector3 size, Color color) {
    return Prefab(name, [name, size, color](Engine& e) -> GameObject& {
        auto& root = CreatePrimitive(e, PrimitiveType::Cube, name);
        root.transform().SetLocalScale(size);
        // Only this case's own renderer is tinted, and a primitive without a renderer is simply
        // left uncoloured.
        if (auto renderer = root.GetComponent<MeshRenderer>()) renderer->material().color = color;
        root.SetLayer(kLayerIgnoreRaycast);  // shots pass through the brass
        // The box collider and rigid body let the case fall and bounce off the level; the layer
        // set above affects ray queries, not this.
        root.AddComponent<BoxCollider>();
        root.AddComponent<Rigidbody>().mass = 0.02f;
        e.Destroy(root, 2.0f);
        return root;
    });
}

// A blast blackens the nearest surface; the player's own body is not one.
void AddScorch(GameObject& blast) {
    // Starts from the default ray layers and clears the single player bit, so a blast at the
    // player's feet marks the floor and not the body.
    blast.AddComponent<ScorchMark>().mask = kDefaultRaycastLayers & ~(1 << kLayerPlayer);
}

// Sets no radius, damage or power, so a grenade blast uses the defaults of explosionForce;
// RocketBlast overrides all three. The object is scheduled for removal after two seconds, which
// also bounds how long its sound can play.
Prefab GrenadeBlast() {
    return Prefab("GrenadeExplosion", [](Engine& e) -> GameObject& {
        auto& root = BuildFireball(e, "GrenadeExplosion");
        AddScorch(root);
        auto& blast = root.AddComponent<explosionForce>();
        blast.myaudio = root.AddComponent<AudioSource>();
        blast.myaudio->spatialBlend = 1;
        blast.explodeSounds = AudioClipBank::Shared().Variants("explosion");
        e.Destroy(root, 2.0f);
        return root;
    });
}

// The sphere collider and rigid body make the grenade a physical object that can be pushed by a
// throw force. It carries its blast as another prefab, so the thrower needs to know only about the
// grenade.
Prefab ThrownGrenade() {
    return Prefab("Grenade", [](Engine& e) -> GameObject& {
        auto& root = CreatePrimitive(e, PrimitiveType::Sphere, "Grenade");
        root.transform().SetLocalScale({0.12f, 0.12f, 0.12f});
        if (auto renderer = root.GetComponent<MeshRenderer>())
            renderer->material().color = Color(0.2f, 0.3f, 0.15f);
        root.AddComponent<SphereCollider>();
        root.AddComponent<Rigidbody>().mass = 0.4f;
        root.AddComponent<grenade>().explosion = GrenadeBlast();
        return root;
    });
}

// What both guns share: where they sit, their sounds and the rig's links.
struct RigLinks {
    // All five pointers must be set, because WireFirearm dereferences each without a test. They do
    // not own the objects; the struct is a bundle passed around while the rig is being built.
    GameObject* player;
    GameObject* camera;
    GameObject* rayFirer;
    GameObject* grenadeHand;
    GameObject* meleeHand;
};

// Needs normalposition to be set already, which GunObject does, and creates the muzzle object that
// Configure moves afterwards. Calling it earlier would derive the poses below from a zero
// position, and calling it after Configure would leave Configure with no muzzle.
void WireFirearm(Engine& e, Firearm& gun, const RigLinks& links) {
    GameObject& go = gun.gameObject();
    gun.player = *links.player;
    gun.recoilCamera = *links.camera;
    gun.rayfirer = *links.rayFirer;
    gun.grenadethrower = *links.grenadeHand;
    gun.meleeweapon = *links.meleeHand;
    // Each gun gets two sources of its own, one of them for firing, and neither plays by itself
    // when the gun becomes active.
    gun.myAudioSource = go.AddComponent<AudioSource>();
    gun.myAudioSource->playOnAwake = false;
    gun.fireAudioSource = go.AddComponent<AudioSource>();
    gun.fireAudioSource->playOnAwake = false;
    const AudioClipBank& clips = AudioClipBank::Shared();
    gun.emptySound = clips.Clip("empty_click");
    gun.readySound = clips.Clip("weapon_ready");
    gun.normalFOV = 60;
    gun.aimFOV = 45;
    // Both extra poses are offsets from the hip pose, so moving a gun in its table moves them too.
    // For the pistol at (0.2, -0.2, 0.45), the retracted pose is (0.2, -0.55, 0.35) and the
    // running pose is (0.15, -0.25, 0.45).
    gun.retractPos = gun.normalposition + Vector3(0, -0.35f, -0.1f);
    gun.runposition = gun.normalposition + Vector3(-0.05f, -0.05f, 0);
    go.transform().SetLocalPosition(gun.normalposition);

    auto& flash =
        ModelPiece(e, PrimitiveType::Sphere, "MuzzleFlash", go, {}, {0.07f, 0.07f, 0.12f}, kFlash);
    // The flash is built at the gun's origin and hidden at once. Configure later puts it at the
    // muzzle of the particular model.
    flash.SetActive(false);
    gun.muzzle = flash;
    auto& caseExit = e.CreateGameObject("ShellPosition", &go.transform());
    caseExit.transform().SetLocalPosition({0.04f, 0.05f, 0.05f});
    gun.shellPos = caseExit;
}

// A shot sound of the bank played back faster or slower: each gun of a kind sounds its own.
std::shared_ptr<const AudioClip> Retuned(const std::string& base, float rate) {
    // A missing clip comes back as null and a rate of exactly 1 returns the bank's own clip, so
    // neither reaches the cache.
    auto clip = AudioClipBank::Shared().Clip(base);
    if (!clip || rate == 1) return clip;
    // The cache lives as long as the program, so rebuilding the rig reuses the tuned clips. The
    // rate is part of the key and is compared exactly, which works because the rates are literals
    // in the design tables.
    static std::map<std::pair<std::string, float>, std::shared_ptr<const AudioClip>> cache;
    // Indexing inserts an empty pointer for a new pair, and the reference lets the code below fill
    // that entry in place without a second lookup.
    auto& tuned = cache[{base, rate}];
    if (!tuned) {
        // Keeps the samples and changes only the declared frequency. A 44100 Hz clip at rate 1.25
        // is labelled 55125 Hz, so it plays a quarter faster and higher; at 0.75 it becomes 33075
        // Hz, slower and deeper. The cast drops any fraction of a hertz.
        tuned = std::make_shared<AudioClip>(
            clip->name() + "_x" + std::to_string(rate),
            static_cast<int>(static_cast<float>(clip->frequency()) * rate), clip->channels(),
            clip->data());
    }
    return tuned;
}

// What sets one gun apart from the others of its kind.
struct GunDesign {
    // The tables fill this by member name, and such initialisers must follow the order of
    // declaration, so a new field has to go at the same place in both. Fields left out keep these
    // defaults: the launchers rely on that for damage, force and both spreads, which stay zero.
    const char* name = "";
    int clip = 1;
    int reserve = 0;
    float damage = 0;
    float force = 0;
    float spreadNormal = 0;
    float spreadAim = 0;
    float fireLength =
        0.3f;             // seconds of the fire clip: with fireAnimSpeed, the time between shots
    float kickLift = 10;  // degrees the fire clip tilts the muzzle up
    // Sets the whole reload clip for pistols and launchers, and also lengthens the draw clip
    // slightly for every gun.
    float reloadLength = 1;
    const char* shotSound = "";
    float soundRate = 1;  // playback rate of the shot sound
    Vector3 normalposition;
    Vector3 aimposition;
};

// The parts of a model the firearm drives.
struct ModelParts {
    GameObject* model = nullptr;
    GameObject* magazine = nullptr;  // pistols: hidden during half of a reload
    GameObject* loaded = nullptr;    // launchers: the rocket in the tube; shotguns: the hand shell
    Vector3 muzzle;                  // where the flash shows and shots leave, in the gun's space
};

// Returns the gun component and hands its object back through `go`, since callers need both. `Gun`
// is the concrete firearm type. The two positions are stored here, ahead of everything else,
// because WireFirearm computes other poses from them.
template <class Gun>
Gun& GunObject(Engine& e, GameObject& root, const GunDesign& design, GameObject*& go) {
    go = &e.CreateGameObject(design.name, &root.transform());
    // Automatic play is off, so a gun shows no movement until its component asks for a clip.
    go->AddComponent<Animation>().playAutomatically = false;
    auto& gun = go->AddComponent<Gun>();
    gun.normalposition = design.normalposition;
    gun.aimposition = design.aimposition;
    return gun;
}

// Stats, sounds and clips every gun takes from its design.
void Configure(Firearm& gun, const GunDesign& design, const ModelParts& parts) {
    // The flash hangs under the gun object and not under "Model", so parts.muzzle must already
    // include any scale the model has. This line relies on WireFirearm having run.
    gun.muzzle->transform().SetLocalPosition(parts.muzzle);
    gun.fireSound = Retuned(design.shotSound, design.soundRate);
    // A gun starts with a full clip, and the reserve is counted apart from it: the first pistol
    // has 12 rounds loaded and 60 more.
    gun.currentammo = design.clip;
    gun.ammo = design.reserve;
    gun.damage = design.damage;
    gun.force = design.force;
    gun.spreadNormal = design.spreadNormal;
    gun.spreadAim = design.spreadAim;
    // The current inaccuracy starts at the hip value because a new gun is not being aimed.
    gun.inaccuracy = design.spreadNormal;
    const std::string name = design.name;
    gun.fireAnim = KickClip(name + "Fire", design.fireLength, design.kickLift);
    // A gun that is slow to reload is also a little slower to draw: 0.45 + 1.4 * 0.05 gives 0.52 s
    // for the pistol, and a reload of 2.4 gives 0.57 s for the swarm launcher. Putting away takes
    // 0.4 s for every gun.
    gun.readyAnim = DrawClip(name + "Draw", 0.45f + design.reloadLength * 0.05f);
    gun.hideAnim = HideClip(name + "Hide", 0.4f);
}

// ---- pistols ----

ModelParts PistolModel(Engine& e, GameObject& go) {
    // Every visible part hangs under this one child, so a clip that moves it moves the whole gun
    // while the gun object itself stays free for the hip, aim and run poses.
    auto& model = e.CreateGameObject("Model", &go.transform());
    ModelPiece(e, PrimitiveType::Cube, "PistolSlide", model, {0, 0.02f, 0.02f},
               {0.05f, 0.05f, 0.22f}, kGunMetal);
    ModelPiece(e, PrimitiveType::Cube, "PistolGrip", model, {0, -0.06f, -0.06f},
               {0.045f, 0.12f, 0.06f}, kDarkGrip, {-15, 0, 0});
    auto& magazine = ModelPiece(e, PrimitiveType::Cube, "PistolMagazine", model,
                                {0, -0.12f, -0.07f}, {0.035f, 0.03f, 0.045f}, kGunMetal);
    // The slide is centred at 0.02 and is 0.22 long, so it ends at 0.13, and the flash sits 0.02
    // in front of that. A longer slide needs a new muzzle value.
    return {&model, &magazine, nullptr, {0, 0.02f, 0.15f}};
}

// Long box magazine and a front grip: many light rounds, fast.
ModelParts MachinePistolModel(Engine& e, GameObject& go) {
    auto& model = e.CreateGameObject("Model", &go.transform());
    ModelPiece(e, PrimitiveType::Cube, "MachinePistolBody", model, {0, 0.02f, 0.03f},
               {0.055f, 0.06f, 0.26f}, Color(0.2f, 0.22f, 0.2f));
    // The turn of 90 degrees about x lays the upright cylinder along the gun, so its y scale sets
    // the barrel's length and x and z its thickness. The other barrels and tubes are made the same
    // way.
    ModelPiece(e, PrimitiveType::Cylinder, "MachinePistolBarrel", model, {0, 0.03f, 0.2f},
               {0.025f, 0.05f, 0.025f}, kGunMetal, {90, 0, 0});
    ModelPiece(e, PrimitiveType::Cube, "MachinePistolGrip", model, {0, -0.06f, -0.07f},
               {0.045f, 0.12f, 0.055f}, kDarkGrip, {-10, 0, 0});
    ModelPiece(e, PrimitiveType::Cube, "MachinePistolForegrip", model, {0, -0.05f, 0.12f},
               {0.035f, 0.08f, 0.035f}, kDarkGrip);
    auto& magazine = ModelPiece(e, PrimitiveType::Cube, "MachinePistolMagazine", model,
                                {0, -0.1f, 0.03f}, {0.035f, 0.16f, 0.045f}, kGunMetal);
    // The magazine must not be null in any pistol model, because PistolGun dereferences it without
    // a test.
    return {&model, &magazine, nullptr, {0, 0.03f, 0.26f}};
}

// A heavy long-barrelled pistol in brushed steel: few rounds that hit hard.
ModelParts HandCannonModel(Engine& e, GameObject& go) {
    auto& model = e.CreateGameObject("Model", &go.transform());
    const Color steel(0.55f, 0.56f, 0.6f);
    ModelPiece(e, PrimitiveType::Cube, "HandCannonFrame", model, {0, 0.02f, -0.01f},
               {0.065f, 0.075f, 0.16f}, steel);
    ModelPiece(e, PrimitiveType::Cylinder, "HandCannonBarrel", model, {0, 0.035f, 0.16f},
               {0.04f, 0.11f, 0.04f}, steel, {90, 0, 0});
    ModelPiece(e, PrimitiveType::Cube, "HandCannonRib", model, {0, 0.065f, 0.12f},
               {0.015f, 0.015f, 0.22f}, kGunMetal);
    ModelPiece(e, PrimitiveType::Cube, "HandCannonGrip", model, {0, -0.07f, -0.07f},
               {0.05f, 0.13f, 0.065f}, kWoodStock, {-18, 0, 0});
    auto& magazine = ModelPiece(e, PrimitiveType::Cube, "HandCannonMagazine", model,
                                {0, -0.13f, -0.08f}, {0.04f, 0.03f, 0.05f}, steel);
    return {&model, &magazine, nullptr, {0, 0.035f, 0.28f}};
}

// One builder serves all three pistols: `build` supplies the shape and the design supplies the
// numbers. To add another shape, write a function that creates a "Model" child and returns its
// magazine and muzzle point.
GameObject& PistolGun(Engine& e, GameObject& root, const RigLinks& links, const GunDesign& design,
                      ModelParts (*build)(Engine&, GameObject&), float caseLength) {
    GameObject* go = nullptr;
    auto& gun = GunObject<genericShooter>(e, root, design, go);
    // The model comes before Configure because the muzzle point it returns decides where the flash
    // goes.
    const ModelParts parts = build(e, *go);
    WireFirearm(e, gun, links);
    Configure(gun, design, parts);
    gun.reloadSound = AudioClipBank::Shared().Clip("reload");
    // `caseLength` is the z size, so the case lies along the barrel as it leaves the gun.
    gun.shell = SpentCase(std::string(design.name) + "Case", {0.012f, 0.012f, caseLength},
                          Color(0.8f, 0.6f, 0.2f));
    gun.clipShell = *parts.magazine;
    gun.reloadAnim =
        TiltClip(std::string(design.name) + "Reload", design.reloadLength, {-20, 0, 35});
    return *go;
}

// ---- shotguns ----

struct ShotgunDesign {
    // The pump clip is separate from the fire clip, so a shotgun's handling is tuned by two
    // lengths: 0.3 and 0.45 s for the first one, 0.25 and 0.3 s for the combat one.
    GunDesign gun;
    int pellets = 8;
    float pumpLength = 0.45f;
    float barrelLength = 1;  // scales the model
    Color furniture;
};

// Follows the same sequence as PistolGun but builds its model inline, because the three shotguns
// differ only in barrel length, tube and furniture colour.
GameObject& ShotgunGun(Engine& e, GameObject& root, const RigLinks& links,
                       const ShotgunDesign& design) {
    GameObject* go = nullptr;
    auto& gun = GunObject<shotgun>(e, root, design.gun, go);
    const std::string name = design.gun.name;
    auto& model = e.CreateGameObject("Model", &go->transform());
    model.transform().SetLocalScale(
        {0.7f, 0.7f, 0.7f});  // held scale, so it does not fill the view
    // Stretches the barrel and tube and shifts them and the pump forward. The receiver and stock
    // keep their size and place, so a short barrel does not shrink the rest of the gun.
    const float barrel = design.barrelLength;
    ModelPiece(e, PrimitiveType::Cylinder, name + "Barrel", model, {0, 0.03f, 0.12f * barrel},
               {0.035f, 0.28f * barrel, 0.035f}, kGunMetal, {90, 0, 0});
    ModelPiece(e, PrimitiveType::Cube, name + "Receiver", model, {0, 0.01f, -0.14f},
               {0.06f, 0.08f, 0.16f}, kGunMetal);
    ModelPiece(e, PrimitiveType::Cube, name + "Pump", model, {0, -0.02f, 0.12f * barrel},
               {0.05f, 0.045f, 0.16f}, design.furniture);
    ModelPiece(e, PrimitiveType::Cube, name + "Stock", model, {0, -0.03f, -0.32f},
               {0.05f, 0.09f, 0.22f}, design.furniture, {-8, 0, 0});
    // Capacity decides the look: the combat shotgun with 8 shells gets the tube, while those with
    // 6 and 5 do not.
    if (design.gun.clip > 6) {  // the long tube under the barrel
        ModelPiece(e, PrimitiveType::Cylinder, name + "Tube", model, {0, -0.005f, 0.1f * barrel},
                   {0.025f, 0.24f * barrel, 0.025f}, kGunMetal, {90, 0, 0});
    }
    auto& handShell =
        ModelPiece(e, PrimitiveType::Cylinder, name + "HandShell", model, {0.05f, -0.06f, -0.1f},
                   {0.02f, 0.03f, 0.02f}, Color(0.75f, 0.1f, 0.08f), {90, 0, 0});
    // The loose shell starts hidden, and the gun receives it as `handshell` to show while loading.
    handShell.SetActive(false);
    WireFirearm(e, gun, links);
    // The muzzle is given in the gun's space, so the model's 0.7 scale is worked in by hand. With
    // barrel 1 and a cylinder two units tall, the barrel ends at 0.12 + 0.28 = 0.4, which scales
    // to 0.28, just short of the 0.29 used here. Changing the scale above means changing this too.
    Configure(gun, design.gun, {&model, nullptr, &handShell, {0, 0.02f, 0.29f * barrel}});
    gun.handshell = handShell;
    gun.projectilecount = design.pellets;
    gun.range = 60;
    const AudioClipBank& clips = AudioClipBank::Shared();
    gun.reloadonceSound = clips.Clip("reload");
    gun.toreloadSound = clips.Clip("weapon_switch");
    gun.reloadlastSound = clips.Clip("weapon_ready");
    // The pump reuses the reload sound at the gun's own rate, so a gun with a deeper shot also has
    // a deeper pump.
    gun.pumpSound = Retuned("reload", design.gun.soundRate);
    gun.shell = SpentCase(name + "Shell", {0.02f, 0.02f, 0.05f}, Color(0.75f, 0.1f, 0.08f));
    // The pull back peaks at 40% of the pump, for instance at 0.18 s of 0.45, and leaves the
    // longer part for the return.
    gun.pumpAnim = ModelClip(name + "PumpAction", design.pumpLength,
                             {{0.4f * design.pumpLength, {0, 0, -0.03f}, {-6, 0, 8}}});
    // The tilt here, with the drop of 0.06 that TiltClip adds, is the same pose the loading clip
    // and the finishing clip begin with. Change it in all three together, or the gun will jump
    // between the stages of a reload.
    gun.toreloadAnim = TiltClip(name + "ToReload", 0.4f, {-15, 0, 30});
    const float load = design.gun.reloadLength;
    // Covers a single shell, so it is the repeating part of a reload. The middle pose dips a
    // further 0.02 and pushes forward at 45% of the time, about 0.2 s for a 0.45 s load.
    gun.reloadonceAnim = ModelClip(name + "LoadShell", load,
                                   {{0, {0, -0.06f, 0}, {-15, 0, 30}},
                                    {load * 0.45f, {0, -0.08f, 0.02f}, {-18, 0, 30}},
                                    {load, {0, -0.06f, 0}, {-15, 0, 30}}});
    gun.reloadlastAnim = ModelClip(name + "ReloadDone", 0.45f, {{0, {0, -0.06f, 0}, {-15, 0, 30}}});
    return *go;
}

// ---- rocket launchers ----

struct LauncherDesign {
    // These values end up in three places: `gun` goes to the launcher itself, the blast values to
    // the explosion and rocketSpeed to the rocket in flight. The paint is shared by the tube and
    // the rocket body.
    GunDesign gun;
    float rocketSpeed = 100;  // push along the nose every frame
    float blastRadius = 5;
    float blastDamage = 150;
    float blastPower = 200;
    float tubeLength = 1;
    Color paint;
};

// Takes its name and numbers separately from the launcher's design, so each launcher gets an
// explosion of its own strength. The bazooka's, for example, has radius 6, damage 200 and power
// 300.
Prefab RocketBlast(const std::string& name, float radius, float damage, float power) {
    return Prefab(name, [name, radius, damage, power](Engine& e) -> GameObject& {
        auto& root = BuildFireball(e, name);
        AddScorch(root);
        auto& blast = root.AddComponent<explosionForce>();
        blast.radius = radius;
        blast.damage = damage;
        blast.power = power;
        blast.waitTime = 2;
        blast.myaudio = root.AddComponent<AudioSource>();
        blast.myaudio->spatialBlend = 1;
        blast.explodeSounds = AudioClipBank::Shared().Variants("explosion");
        return root;
    });
}

// Builds the explosion prefab once and stores it in the rocket's closure. Speed and paint are
// copied out first, so the prefab holds nothing that refers back to `design`.
Prefab RocketShot(const LauncherDesign& design) {
    const std::string name = std::string(design.gun.name) + "Rocket";
    const Prefab blast = RocketBlast(std::string(design.gun.name) + "Explosion", design.blastRadius,
                                     design.blastDamage, design.blastPower);
    const float speed = design.rocketSpeed;
    const Color paint = design.paint;
    return Prefab(name, [name, blast, speed, paint](Engine& e) -> GameObject& {
        auto& root = e.CreateGameObject(name);
        ModelPiece(e, PrimitiveType::Cylinder, name + "Body", root, {}, {0.07f, 0.16f, 0.07f},
                   paint, {90, 0, 0});
        ModelPiece(e, PrimitiveType::Sphere, name + "Nose", root, {0, 0, 0.16f},
                   {0.07f, 0.07f, 0.1f}, Color(0.3f, 0.3f, 0.28f));
        auto& exhaust = e.CreateGameObject(name + "Exhaust", &root.transform());
        // Behind the centre of the rocket, since the nose is at positive z, so the smoke trails
        // from the tail.
        exhaust.transform().SetLocalPosition({0, 0, -0.18f});
        auto& trail = exhaust.AddComponent<ParticleSystem>();
        trail.main.startLifetime = 0.3f;
        trail.main.startSpeed = 0.5f;
        trail.main.startSize = 0.1f;
        trail.main.startColor = Color(0.75f, 0.72f, 0.68f, 0.8f);
        // In world space the smoke stays where it was released and forms a trail; in local space
        // it would be carried along with the rocket.
        trail.main.simulationSpace = ParticleSystemSimulationSpace::World;
        trail.emission.rateOverTime = 40;
        root.AddComponent<SphereCollider>(0.08f);
        auto& body = root.AddComponent<Rigidbody>();
        // Without gravity the rocket does not drop, so its path follows the push it gets along its
        // nose.
        body.useGravity = false;
        body.mass = 1;
        auto& flight = root.AddComponent<rocket>();
        flight.speed = speed;
        flight.explosion = blast;
        flight.waitTime = 5;
        return root;
    });
}

// Differs from the other guns in needing two rockets: a model that sits in the tube and a prefab
// that flies. Damage comes from the second one's explosion.
GameObject& LauncherGun(Engine& e, GameObject& root, const RigLinks& links,
                        const LauncherDesign& design) {
    GameObject* go = nullptr;
    auto& gun = GunObject<RPG>(e, root, design.gun, go);
    const std::string name = design.gun.name;
    auto& model = e.CreateGameObject("Model", &go->transform());
    const float tube = design.tubeLength;
    ModelPiece(e, PrimitiveType::Cylinder, name + "Tube", model, {0, 0.02f, 0.05f},
               {0.09f, 0.3f * tube, 0.09f}, design.paint, {90, 0, 0});
    ModelPiece(e, PrimitiveType::Cube, name + "Grip", model, {0, -0.08f, -0.02f},
               {0.04f, 0.12f, 0.05f}, kDarkGrip, {-10, 0, 0});
    ModelPiece(e, PrimitiveType::Cube, name + "Sight", model, {-0.06f, 0.07f, 0.05f},
               {0.03f, 0.05f, 0.08f}, kGunMetal);
    // Centred on the front end of the tube so that its tip shows. For a tube length of 1.3 that is
    // 0.05 + 0.39 = 0.44.
    auto& loaded = ModelPiece(e, PrimitiveType::Sphere, name + "LoadedRocket", model,
                              {0, 0.02f, 0.05f + 0.3f * tube}, {0.08f, 0.08f, 0.14f},
                              Color(0.3f, 0.3f, 0.28f));
    WireFirearm(e, gun, links);
    Configure(gun, design.gun, {&model, nullptr, &loaded, {0, 0.02f, 0.12f + 0.3f * tube}});
    // The launch point has the same coordinates as the muzzle passed to Configure, 0.42 for a tube
    // length of 1 and 0.51 for 1.3. Keep the two expressions equal, or the flash and the rocket
    // will appear at different places. It is an object of its own because the flash is switched
    // off at times.
    auto& mouth = e.CreateGameObject(name + "ProjectilePosition", &go->transform());
    mouth.transform().SetLocalPosition({0, 0.02f, 0.12f + 0.3f * tube});
    gun.projectilePos = mouth;
    // This is the rocket seen in the tube, while `projectile` below is the one that gets launched.
    gun.rocket = loaded;
    gun.projectile = RocketShot(design);
    gun.reloadSound = AudioClipBank::Shared().Clip("reload");
    gun.reloadAnim = TiltClip(name + "Reload", design.gun.reloadLength, {25, 0, -20});
    return *go;
}

// The shop's nine weapons, in slot order; each kind grows dearer and stronger by index.
const GunDesign kPistols[] = {
    {.name = "Pistol",
     .clip = 12,
     .reserve = 60,
     .damage = 40,
     .force = 300,
     .spreadNormal = 0.03f,
     .spreadAim = 0.008f,
     .fireLength = 0.28f,
     .kickLift = 12,
     .reloadLength = 1.4f,
     .shotSound = "pistol_shot",
     .soundRate = 1,
     .normalposition = {0.2f, -0.2f, 0.45f},
     .aimposition = {0, -0.13f, 0.38f}},
    {.name = "MachinePistol",
     .clip = 25,
     .reserve = 125,
     .damage = 24,
     .force = 200,
     .spreadNormal = 0.05f,
     .spreadAim = 0.015f,
     .fireLength = 0.11f,
     .kickLift = 6,
     .reloadLength = 1.6f,
     .shotSound = "rifle_shot",
     .soundRate = 1.25f,
     .normalposition = {0.2f, -0.21f, 0.45f},
     .aimposition = {0, -0.14f, 0.37f}},
    {.name = "HandCannon",
     .clip = 6,
     .reserve = 36,
     .damage = 95,
     .force = 700,
     .spreadNormal = 0.025f,
     .spreadAim = 0.005f,
     .fireLength = 0.5f,
     .kickLift = 24,
     .reloadLength = 1.9f,
     .shotSound = "pistol_shot",
     .soundRate = 0.75f,
     .normalposition = {0.2f, -0.2f, 0.45f},
     .aimposition = {0, -0.13f, 0.38f}},
};
// Parallel to kPistols and kPistolCaseLengths: entry k of each describes the same gun.
// BuildPlayerRig reads all three with one index up to kSlotsPerKind, so a missing entry would be
// read past the end of the array.
constexpr ModelParts (*kPistolModels[])(Engine&, GameObject&) = {PistolModel, MachinePistolModel,
                                                                 HandCannonModel};
constexpr float kPistolCaseLengths[] = {0.025f, 0.02f, 0.035f};

// For shotguns reloadLength is the time to load one shell.
const ShotgunDesign kShotguns[] = {
    {.gun = {.name = "Shotgun",
             .clip = 6,
             .reserve = 24,
             .damage = 20,
             .force = 150,
             .spreadNormal = 0.07f,
             .spreadAim = 0.025f,
             .fireLength = 0.3f,
             .kickLift = 18,
             .reloadLength = 0.45f,
             .shotSound = "shotgun_shot",
             .soundRate = 1,
             .normalposition = {0.2f, -0.17f, 0.42f},
             .aimposition = {0, -0.11f, 0.36f}},
     .pellets = 8,
     .pumpLength = 0.45f,
     .barrelLength = 1,
     .furniture = kWoodStock},
    {.gun = {.name = "CombatShotgun",
             .clip = 8,
             .reserve = 32,
             .damage = 18,
             .force = 150,
             .spreadNormal = 0.06f,
             .spreadAim = 0.02f,
             .fireLength = 0.25f,
             .kickLift = 15,
             .reloadLength = 0.35f,
             .shotSound = "shotgun_shot",
             .soundRate = 1.15f,
             .normalposition = {0.2f, -0.17f, 0.42f},
             .aimposition = {0, -0.11f, 0.36f}},
     .pellets = 7,
     .pumpLength = 0.3f,
     .barrelLength = 1.1f,
     .furniture = Color(0.12f, 0.12f, 0.12f)},
    {.gun = {.name = "HeavyShotgun",
             .clip = 5,
             .reserve = 20,
             .damage = 26,
             .force = 260,
             .spreadNormal = 0.09f,
             .spreadAim = 0.035f,
             .fireLength = 0.38f,
             .kickLift = 24,
             .reloadLength = 0.55f,
             .shotSound = "shotgun_shot",
             .soundRate = 0.8f,
             .normalposition = {0.2f, -0.18f, 0.42f},
             .aimposition = {0, -0.12f, 0.36f}},
     .pellets = 10,
     .pumpLength = 0.6f,
     .barrelLength = 0.85f,
     .furniture = Color(0.3f, 0.2f, 0.12f)},
};

// Launchers fire no rays: the blast does the damage.
const LauncherDesign kLaunchers[] = {
    {.gun = {.name = "RocketLauncher",
             .clip = 1,
             .reserve = 6,
             .fireLength = 0.55f,
             .kickLift = 10,
             .reloadLength = 1.8f,
             .shotSound = "rocket_shot",
             .soundRate = 1,
             .normalposition = {0.22f, -0.2f, 0.4f},
             .aimposition = {0.05f, -0.13f, 0.35f}},
     .rocketSpeed = 100,
     .blastRadius = 5,
     .blastDamage = 150,
     .blastPower = 200,
     .tubeLength = 1,
     .paint = Color(0.28f, 0.35f, 0.22f)},
    {.gun = {.name = "Bazooka",
             .clip = 1,
             .reserve = 8,
             .fireLength = 0.45f,
             .kickLift = 8,
             .reloadLength = 1.5f,
             .shotSound = "rocket_shot",
             .soundRate = 0.85f,
             .normalposition = {0.22f, -0.21f, 0.38f},
             .aimposition = {0.05f, -0.14f, 0.33f}},
     .rocketSpeed = 140,
     .blastRadius = 6,
     .blastDamage = 200,
     .blastPower = 300,
     .tubeLength = 1.3f,
     .paint = Color(0.45f, 0.3f, 0.15f)},
    {.gun = {.name = "SwarmLauncher",
             .clip = 3,
             .reserve = 12,
             .fireLength = 0.35f,
             .kickLift = 6,
             .reloadLength = 2.4f,
             .shotSound = "rocket_shot",
             .soundRate = 1.2f,
             .normalposition = {0.22f, -0.2f, 0.4f},
             .aimposition = {0.05f, -0.13f, 0.35f}},
     .rocketSpeed = 120,
     .blastRadius = 4,
     .blastDamage = 120,
     .blastPower = 180,
     .tubeLength = 1.15f,
     .paint = Color(0.2f, 0.22f, 0.3f)},
};

// Sits on the left of the view, opposite the guns. It takes the inventory as well as the player,
// and so has to be built after the weaponselector exists.
GameObject& GrenadeHand(Engine& e, GameObject& root, GameObject& player,
                        weaponselector& inventory) {
    auto& hand = e.CreateGameObject("GrenadeThrower", &root.transform());
    hand.transform().SetLocalPosition({-0.15f, -0.2f, 0.45f});
    auto& model = e.CreateGameObject("Model", &hand.transform());
    ModelPiece(e, PrimitiveType::Sphere, "HeldGrenade", model, {}, {0.08f, 0.08f, 0.08f},
               Color(0.2f, 0.3f, 0.15f));
    auto& animation = hand.AddComponent<Animation>();
    animation.playAutomatically = false;
    // Wind up and over; the grenade leaves at `ejectdelay`.
    auto throwAnim = ModelClip("throwAnim", 1.0f,
                               {{0, {0, -0.1f, -0.1f}, {40, 0, 0}},
                                {0.45f, {0, 0.05f, -0.2f}, {-60, 0, 0}},
                                {0.6f, {0, 0.1f, 0.15f}, {30, 0, 0}}});
    animation.SetClip(throwAnim);
    animation.AddClip(throwAnim);
    auto& thrower = hand.AddComponent<throwgrenade>();
    thrower.projectile = ThrownGrenade();
    // Falls two thirds of the way between the wind-up key at 0.45 s and the forward key at 0.6 s,
    // so the grenade leaves during the forward swing. Retiming those keys means retiming this
    // delay.
    thrower.ejectdelay = 0.55f;
    thrower.throwforce = 250;
    thrower.player = player;
    thrower.inventory = inventory;
    thrower.myanimation = animation;
    thrower.myAudioSource = hand.AddComponent<AudioSource>();
    thrower.myAudioSource->playOnAwake = false;
    thrower.throwSound = AudioClipBank::Shared().Clip("throw");
    // Hidden until it is needed, as the knife is; otherwise both would be seen next to the gun
    // from the start.
    hand.SetActive(false);
    return hand;
}

// The quick strike every gun falls back to: a knife swung across the view.
GameObject& MeleeHand(Engine& e, GameObject& root, GameObject& rayFirer) {
    // Needs the ray source because the knife hits through the same raycastfire object as the guns.
    auto& hand = e.CreateGameObject("MeleeWeapon", &root.transform());
    hand.transform().SetLocalPosition({0.15f, -0.18f, 0.4f});
    auto& model = e.CreateGameObject("Model", &hand.transform());
    ModelPiece(e, PrimitiveType::Cube, "KnifeBlade", model, {0, 0, 0.1f}, {0.01f, 0.03f, 0.16f},
               Color(0.75f, 0.77f, 0.8f));
    ModelPiece(e, PrimitiveType::Cube, "KnifeHandle", model, {0, 0, -0.02f},
               {0.025f, 0.035f, 0.09f}, kDarkGrip);
    auto& animation = hand.AddComponent<Animation>();
    animation.playAutomatically = false;
    auto strike = ModelClip(
        "MeleeStrike", 0.5f,
        {{0, {0.1f, 0.05f, -0.1f}, {0, 50, -30}}, {0.2f, {-0.15f, 0, 0.1f}, {0, -40, 20}}});
    animation.SetClip(strike);
    auto& knife = hand.AddComponent<meleeWeapon>();
    knife.attackAnims = {strike};
    knife.rayfirer = rayFirer;
    // Equals the time of the second key of the strike, when the blade has crossed the view and is
    // furthest forward, so the hit matches what is seen.
    knife.firedelay = 0.2f;
    knife.myAudioSource = hand.AddComponent<AudioSource>();
    knife.myAudioSource->playOnAwake = false;
    knife.attackSound = AudioClipBank::Shared().Clip("swing");
    hand.SetActive(false);
    return hand;
}

// The HUD's crosshair, laid out with the other screens; the drawn weapon shows it.
GameObject* Crosshair(HudMenuController* hud) {
    // A rig without a HUD is a valid case and returns null quietly. A HUD that lacks the object is
    // logged as an error, yet building goes on, and the caller leaves AIM unset in both cases.
    if (hud == nullptr) return nullptr;
    Transform* cross = hud->gameObject().transform().Find("Crosshair");
    if (cross == nullptr) {
        Log::Error("The HUD has no \"Crosshair\": the weapons aim without one");
        return nullptr;
    }
    return &cross->gameObject();
}

// The second view that draws only the held weapon, after the world and over it: it clears the
// depth the world left, so the gun always stays in front. Its near plane is close to the eye;
// the gun is never further than an arm's length.
GameObject& WeaponCamera(Engine& e, GameObject& camera) {
    // A child of the main camera with no offset, so both views share one eye point and direction.
    auto& go = e.CreateGameObject(kWeaponCameraName, &camera.transform());
    auto& view = go.AddComponent<Camera>();
    view.fieldOfView = 60;
    view.nearClipPlane = 0.01f;
    view.farClipPlane = 5;
    view.clearFlags = CameraClearFlags::Depth;
    // Draws the weapon layer and nothing else, so a part of the rig left off that layer would not
    // appear in this view.
    view.cullingMask = 1 << kLayerWeapon;
    // The main camera gives up the weapon layer, or the gun would be drawn twice, and the depth
    // one higher makes this view render after it. If `camera` has no Camera component, both steps
    // are skipped.
    if (auto world = camera.GetComponent<Camera>()) {
        world->cullingMask &= ~(1 << kLayerWeapon);
        view.depth = world->depth + 1;
    }
    return go;
}

// Recurses because SetLayer changes one object only. It reaches just what exists at the time of
// the call, so anything added under the root later needs its layer set separately.
void SetLayerOfTree(GameObject& root, int layer) {
    root.SetLayer(layer);
    Transform& t = root.transform();
    for (int i = 0; i < t.childCount(); ++i) SetLayerOfTree(t.GetChild(i).gameObject(), layer);
}

// Sights on the long guns, toggled with "Fire2": a rail scope on the hand cannon, the bazooka
// hides itself behind its scope, and the swarm launcher zooms without an overlay (the name-picked
// overlays are for grenade launchers).
void FitScopes(weaponselector& inventory, GameObject& camera, GameObject& weaponCamera,
               const ScopeOverlays& overlays) {
    // Every scope below shares this view. If the camera object has no Camera, the reference is
    // empty and is still passed on.
    const Ref<Camera> view = camera.GetComponent<Camera>();
    // Dereferences the stored reference, so the slots must be filled first; `at` also rejects an
    // index outside the list.
    auto slot = [&](std::size_t index) -> GameObject& { return *inventory.Weapons.at(index); };
    auto overlay = [&](std::size_t style) {
        // A style may be null, for instance when no overlay was built, and then becomes an empty
        // reference instead of being dereferenced. The list itself must still hold three entries,
        // since `at` is called with 0, 1 and 2.
        GameObject* go = overlays.styles.at(style);
        return go != nullptr ? Ref<GameObject>(*go) : Ref<GameObject>();
    };
    // Slot 0 + 2 is the hand cannon. The other two are 6 + 1 = 7 for the bazooka and 6 + 2 = 8 for
    // the swarm launcher, so reordering the tables would move the sights to different guns.
    auto& rail = slot(kPistolSlot + 2).AddComponent<RailScope>();
    rail.mainCamera = view;
    rail.scopeFOV = 20;
    rail.scopeOverlay = overlay(0);
    rail.weaponCamera = weaponCamera;  // the gun would fill the sight
    auto& hiding = slot(kLauncherSlot + 1).AddComponent<ScopeGunHide>();
    hiding.mainCamera = view;
    hiding.scopeFOV = 25;
    hiding.scopeOverlay = overlay(1);
    // Only the "Model" child is handed over, so hiding it leaves the gun object and its components
    // active.
    if (Transform* model = slot(kLauncherSlot + 1).transform().Find("Model"))
        hiding.gunmodel = model->gameObject();
    auto& sight = slot(kLauncherSlot + 2).AddComponent<Scope>();
    sight.mainCamera = view;
    sight.scopeFOV = 30;
    sight.scopeOverlay1 = overlay(0);
    sight.scopeOverlay2 = overlay(1);
    sight.scopeOverlay3 = overlay(2);
    sight.weaponCamera = weaponCamera;
}

}  // namespace

// Adds nothing but the choice of no shadow: parts held in front of the eye would otherwise throw
// shadows into the world. The other arguments go straight through to AddPiece.
GameObject& ModelPiece(Engine& e, PrimitiveType type, const std::string& name, GameObject& parent,
                       Vector3 local, Vector3 scale, Color color, Vector3 euler) {
    return AddPiece(e, type, name, parent, local, scale, color, euler, PieceShadow::None);
}

// The player and camera objects must exist already, and this adds components to the player, so
// call it once for each player. `hud` may be null, which leaves the texts and the crosshair unset.
weaponselector& BuildPlayerRig(Engine& e, GameObject& player, GameObject& camera,
                               HudMenuController* hud) {
    LayerMask::SetLayerName(kLayerPlayer, "Player");
    LayerMask::SetLayerName(kLayerWeapon, kWeaponLayerName);
    // Set before any shot can be fired, because the ray and scorch masks exclude the player by
    // this layer.
    player.SetLayer(kLayerPlayer);

    auto& inventory = player.AddComponent<weaponselector>();
    inventory.myaudioSource = player.AddComponent<AudioSource>();
    inventory.myaudioSource->playOnAwake = false;
    inventory.switchsound = AudioClipBank::Shared().Clip("weapon_switch");
    if (hud != nullptr) {
        inventory.hudMenuController = *hud;
        inventory.ammotext = hud->AmmoText;
        inventory.grenadetext = hud->grenadeText;
    }
    if (GameObject* cross = Crosshair(hud)) inventory.AIM = *cross;

    // On the view axis, so shots go where the crosshair points whatever pose the model is in.
    auto& rayFirer = e.CreateGameObject("RayFirer", &camera.transform());
    rayFirer.transform().SetLocalPosition({0, 0, 0.5f});
    auto& firer = rayFirer.AddComponent<raycastfire>();
    // The ray starts half a unit in front of the eye; without the player bit cleared it could
    // still strike the shooter's own collider.
    firer.mask = kDefaultRaycastLayers & ~(1 << kLayerPlayer);
    const Color dust(0.62f, 0.6f, 0.55f);
    firer.impactnormal = ImpactPuff("ImpactDust", dust);
    firer.impactconcrete = ImpactPuff("ImpactConcrete", dust);
    firer.impactwood = ImpactPuff("ImpactWood", Color(0.5f, 0.35f, 0.2f));
    firer.impactmetal = ImpactPuff("ImpactSparks", Color(1, 0.8f, 0.4f));
    firer.impactglass = ImpactPuff("ImpactGlass", Color(0.8f, 0.9f, 1));
    firer.impactwater = ImpactPuff("ImpactSplash", Color(0.6f, 0.7f, 0.9f));
    firer.impactblood = ImpactPuff("ImpactBlood", Color(0.6f, 0.05f, 0.05f));
    firer.impactmelee = ImpactPuff("ImpactMelee", dust);
    firer.impactnodecal = ImpactPuff("ImpactPuff", dust);
    // Created without a parent, so marks stay in the world and do not follow the camera as the ray
    // source does.
    firer.marks = e.CreateGameObject(ImpactMarks::kObjectName).AddComponent<ImpactMarks>();

    // Everything held hangs from this one object: it follows the camera, and one call below can
    // put the whole set on the weapon layer.
    auto& root = e.CreateGameObject("WeaponRoot", &camera.transform());
    GameObject& hand = GrenadeHand(e, root, player, inventory);
    GameObject& knife = MeleeHand(e, root, rayFirer);
    const RigLinks links{&player, &camera, &rayFirer, &hand, &knife};
    // Filled with nine empty references first because the loop does not go in slot order: its
    // first pass writes 0, 3 and 6, the second 1, 4 and 7. Appending would mix the kinds.
    inventory.Weapons.assign(kSlotCount, Ref<GameObject>());
    for (std::size_t k = 0; k < kSlotsPerKind; ++k) {
        inventory.Weapons.at(kPistolSlot + k) =
            PistolGun(e, root, links, kPistols[k], kPistolModels[k], kPistolCaseLengths[k]);
        inventory.Weapons.at(kShotgunSlot + k) = ShotgunGun(e, root, links, kShotguns[k]);
        inventory.Weapons.at(kLauncherSlot + k) = LauncherGun(e, root, links, kLaunchers[k]);
    }

    // Has to follow the loop so that it covers every gun part, both hands and the hidden flashes.
    // A part left on its old layer would be drawn by the main camera and could sink into walls.
    SetLayerOfTree(root, kLayerWeapon);
    GameObject& weaponCamera = WeaponCamera(e, camera);
    // Needs the filled slots and the weapon camera, which is why it comes after both.
    FitScopes(inventory, camera, weaponCamera, BuildScopeOverlays(e, hud));

    // Assigned last, when the list holds all nine weapons; earlier it would hand over empty slots.
    player.AddComponent<MyWeaponSettings>().Weapons = inventory.Weapons;
    return inventory;
}

}  // namespace game
