#include "game/scenes/player_rig.h"

#include "game/scenes/scene_kit.h"

#include <memory>
#include <string>

#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/audio/audio_clip_bank.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/level/hud_menu_controller.h"
#include "game/player/explosions.h"
#include "game/player/firearm_members.h"
#include "game/player/firearms.h"
#include "game/player/look.h"
#include "game/player/player_controller.h"
#include "game/player/projectiles.h"
#include "game/player/ray_firer.h"
#include "game/player/weapon_inventory.h"

namespace game {

using namespace engine;

namespace {

// The inventory's slots: three per kind, pistols, shotguns, launchers.
constexpr int kSlotCount = 9;
constexpr int kPistolSlot = 0;
constexpr int kShotgunSlot = 3;

using ClipPtr = std::shared_ptr<const AnimationClip>;

const Color kGunMetal(0.16f, 0.17f, 0.19f);
const Color kDarkGrip(0.1f, 0.09f, 0.08f);
const Color kWoodStock(0.42f, 0.26f, 0.14f);
const Color kFlash(1.0f, 0.85f, 0.4f);

GameObject& Piece(Engine& e, PrimitiveType type, const std::string& name, GameObject& parent,
                  Vector3 local, Vector3 scale, Color color, Vector3 euler = {}) {
    auto& go = CreatePrimitive(e, type, name);
    go.transform().SetParent(&parent.transform(), false);
    go.transform().SetLocalPosition(local);
    go.transform().SetLocalRotation(Quaternion::Euler(euler));
    go.transform().SetLocalScale(scale);
    if (auto renderer = go.GetComponent<MeshRenderer>()) {
        renderer->material().color = color;
        renderer->castShadows = false;  // the view model would shade the floor oddly
    }
    return go;
}

// A clip that moves the weapon's "Model" child through `poses` (time, offset, tilt in degrees)
// and back to rest at its end, so the gun visibly draws, kicks and reloads.
struct Pose {
    float time;
    Vector3 offset;
    Vector3 tilt;
};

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

ClipPtr DrawClip(const std::string& name, float length) {
    return ModelClip(name, length, {{0, {0, -0.25f, -0.05f}, {30, 0, 0}}});
}
ClipPtr HideClip(const std::string& name, float length) {
    auto clip = std::make_shared<AnimationClip>(name, length, WrapMode::Once);
    clip->AddPositionKey("Model", 0, Vector3::zero());
    clip->AddRotationKey("Model", 0, Quaternion::identity());
    clip->AddPositionKey("Model", length, {0, -0.25f, -0.05f});
    clip->AddRotationKey("Model", length, Quaternion::Euler(30, 0, 0));
    return clip;
}
ClipPtr KickClip(const std::string& name, float length, float lift) {
    return ModelClip(
        name, length,
        {{0, {0, 0, 0}, {0, 0, 0}}, {length * 0.2f, {0, 0.01f, -0.04f}, {-lift, 0, 0}}});
}
ClipPtr TiltClip(const std::string& name, float length, Vector3 tilt) {
    return ModelClip(name, length,
                     {{0, {0, 0, 0}, {0, 0, 0}},
                      {length * 0.3f, {0, -0.06f, 0}, tilt},
                      {length * 0.7f, {0, -0.06f, 0}, tilt}});
}

// A small grey puff where a shot lands.
Prefab ImpactPuff(const std::string& name, Color color) {
    return Prefab(name, [name, color](Engine& e) -> GameObject& {
        auto& root = e.CreateGameObject(name);
        auto& particles = root.AddComponent<ParticleSystem>();
        particles.main.startLifetime = 0.35f;
        particles.main.startSpeed = 1.5f;
        particles.main.startSize = 0.08f;
        particles.main.startColor = color;
        particles.main.loop = false;
        particles.emission.enabled = false;
        particles.Emit(8);
        e.Destroy(root, 0.6f);
        return root;
    });
}

// A spent case that tumbles out and is gone soon after.
Prefab SpentCase(const std::string& name, Vector3 size, Color color) {
    return Prefab(name, [name, size, color](Engine& e) -> GameObject& {
        auto& root = CreatePrimitive(e, PrimitiveType::Cube, name);
        root.transform().SetLocalScale(size);
        if (auto renderer = root.GetComponent<MeshRenderer>()) renderer->material().color = color;
        root.SetLayer(kLayerIgnoreRaycast);  // shots pass through the brass
        root.AddComponent<BoxCollider>();
        root.AddComponent<Rigidbody>().mass = 0.02f;
        e.Destroy(root, 2.0f);
        return root;
    });
}

Prefab GrenadeBlast() {
    return Prefab("GrenadeExplosion", [](Engine& e) -> GameObject& {
        auto& root = BuildFireball(e, "GrenadeExplosion");
        auto& blast = root.AddComponent<explosionForce>();
        blast.myaudio = root.AddComponent<AudioSource>();
        blast.myaudio->spatialBlend = 1;
        blast.explodeSounds = AudioClipBank::Shared().Variants("explosion");
        e.Destroy(root, 2.0f);
        return root;
    });
}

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
    GameObject* player;
    GameObject* camera;
    GameObject* rayFirer;
    GameObject* grenadeHand;
    GameObject* meleeHand;
};

void WireFirearm(Engine& e, Firearm& gun, const RigLinks& links) {
    GameObject& go = gun.gameObject();
    gun.player = *links.player;
    gun.recoilCamera = *links.camera;
    gun.rayfirer = *links.rayFirer;
    gun.grenadethrower = *links.grenadeHand;
    gun.meleeweapon = *links.meleeHand;
    gun.myAudioSource = go.AddComponent<AudioSource>();
    gun.myAudioSource->playOnAwake = false;
    gun.fireAudioSource = go.AddComponent<AudioSource>();
    gun.fireAudioSource->playOnAwake = false;
    const AudioClipBank& clips = AudioClipBank::Shared();
    gun.emptySound = clips.Clip("empty_click");
    gun.readySound = clips.Clip("weapon_ready");
    gun.normalFOV = 60;
    gun.aimFOV = 45;
    gun.retractPos = gun.normalposition + Vector3(0, -0.35f, -0.1f);
    gun.runposition = gun.normalposition + Vector3(-0.05f, -0.05f, 0);
    go.transform().SetLocalPosition(gun.normalposition);

    auto& flash =
        Piece(e, PrimitiveType::Sphere, "MuzzleFlash", go, {}, {0.07f, 0.07f, 0.12f}, kFlash);
    flash.SetActive(false);
    gun.muzzle = flash;
    auto& caseExit = e.CreateGameObject("ShellPosition", &go.transform());
    caseExit.transform().SetLocalPosition({0.04f, 0.05f, 0.05f});
    gun.shellPos = caseExit;
}

GameObject& Pistol(Engine& e, GameObject& root, const RigLinks& links) {
    auto& go = e.CreateGameObject("Pistol", &root.transform());
    go.AddComponent<Animation>().playAutomatically = false;
    auto& gun = go.AddComponent<genericShooter>();
    gun.normalposition = {0.2f, -0.2f, 0.45f};
    gun.aimposition = {0, -0.13f, 0.38f};
    auto& model = e.CreateGameObject("Model", &go.transform());
    Piece(e, PrimitiveType::Cube, "PistolSlide", model, {0, 0.02f, 0.02f}, {0.05f, 0.05f, 0.22f},
          kGunMetal);
    Piece(e, PrimitiveType::Cube, "PistolGrip", model, {0, -0.06f, -0.06f}, {0.045f, 0.12f, 0.06f},
          kDarkGrip, {-15, 0, 0});
    auto& magazine = Piece(e, PrimitiveType::Cube, "PistolMagazine", model, {0, -0.12f, -0.07f},
                           {0.035f, 0.03f, 0.045f}, kGunMetal);
    WireFirearm(e, gun, links);
    gun.muzzle->transform().SetLocalPosition({0, 0.02f, 0.15f});
    gun.fireSound = AudioClipBank::Shared().Clip("pistol_shot");
    gun.reloadSound = AudioClipBank::Shared().Clip("reload");
    gun.shell = SpentCase("PistolCase", {0.012f, 0.012f, 0.025f}, Color(0.8f, 0.6f, 0.2f));
    gun.clipShell = magazine;
    gun.currentammo = 12;
    gun.ammo = 60;
    gun.damage = 40;
    gun.force = 300;
    gun.spreadNormal = 0.03f;
    gun.spreadAim = 0.008f;
    gun.inaccuracy = gun.spreadNormal;
    gun.fireAnim = KickClip("PistolFire", 0.28f, 12);
    gun.reloadAnim = TiltClip("PistolReload", 1.4f, {-20, 0, 35});
    gun.readyAnim = DrawClip("PistolDraw", 0.45f);
    gun.hideAnim = HideClip("PistolHide", 0.4f);
    return go;
}

GameObject& Shotgun(Engine& e, GameObject& root, const RigLinks& links) {
    auto& go = e.CreateGameObject("Shotgun", &root.transform());
    go.AddComponent<Animation>().playAutomatically = false;
    auto& gun = go.AddComponent<shotgun>();
    gun.normalposition = {0.2f, -0.17f, 0.42f};
    gun.aimposition = {0, -0.11f, 0.36f};
    auto& model = e.CreateGameObject("Model", &go.transform());
    model.transform().SetLocalScale(
        {0.7f, 0.7f, 0.7f});  // held scale, so it does not fill the view
    Piece(e, PrimitiveType::Cylinder, "ShotgunBarrel", model, {0, 0.03f, 0.12f},
          {0.035f, 0.28f, 0.035f}, kGunMetal, {90, 0, 0});
    Piece(e, PrimitiveType::Cube, "ShotgunReceiver", model, {0, 0.01f, -0.14f},
          {0.06f, 0.08f, 0.16f}, kGunMetal);
    Piece(e, PrimitiveType::Cube, "ShotgunPump", model, {0, -0.02f, 0.12f}, {0.05f, 0.045f, 0.16f},
          kWoodStock);
    Piece(e, PrimitiveType::Cube, "ShotgunStock", model, {0, -0.03f, -0.32f}, {0.05f, 0.09f, 0.22f},
          kWoodStock, {-8, 0, 0});
    auto& handShell =
        Piece(e, PrimitiveType::Cylinder, "ShotgunHandShell", model, {0.05f, -0.06f, -0.1f},
              {0.02f, 0.03f, 0.02f}, Color(0.75f, 0.1f, 0.08f), {90, 0, 0});
    handShell.SetActive(false);
    WireFirearm(e, gun, links);
    gun.muzzle->transform().SetLocalPosition({0, 0.02f, 0.29f});
    gun.handshell = handShell;
    const AudioClipBank& clips = AudioClipBank::Shared();
    gun.fireSound = clips.Clip("shotgun_shot");
    gun.reloadonceSound = clips.Clip("reload");
    gun.toreloadSound = clips.Clip("weapon_switch");
    gun.reloadlastSound = clips.Clip("weapon_ready");
    gun.pumpSound = clips.Clip("reload");
    gun.shell = SpentCase("ShotgunShell", {0.02f, 0.02f, 0.05f}, Color(0.75f, 0.1f, 0.08f));
    gun.currentammo = 6;
    gun.ammo = 24;
    gun.projectilecount = 8;
    gun.damage = 20;
    gun.force = 150;
    gun.range = 60;
    gun.spreadNormal = 0.07f;
    gun.spreadAim = 0.025f;
    gun.inaccuracy = gun.spreadNormal;
    gun.fireAnim = KickClip("ShotgunFire", 0.3f, 18);
    gun.pumpAnim = ModelClip("ShotgunPumpAction", 0.45f, {{0.18f, {0, 0, -0.03f}, {-6, 0, 8}}});
    gun.toreloadAnim = TiltClip("ShotgunToReload", 0.4f, {-15, 0, 30});
    gun.reloadonceAnim = ModelClip("ShotgunLoadShell", 0.45f,
                                   {{0, {0, -0.06f, 0}, {-15, 0, 30}},
                                    {0.2f, {0, -0.08f, 0.02f}, {-18, 0, 30}},
                                    {0.45f, {0, -0.06f, 0}, {-15, 0, 30}}});
    gun.reloadlastAnim = ModelClip("ShotgunReloadDone", 0.45f, {{0, {0, -0.06f, 0}, {-15, 0, 30}}});
    gun.readyAnim = DrawClip("ShotgunDraw", 0.55f);
    gun.hideAnim = HideClip("ShotgunHide", 0.4f);
    return go;
}

GameObject& GrenadeHand(Engine& e, GameObject& root, GameObject& player,
                        weaponselector& inventory) {
    auto& hand = e.CreateGameObject("GrenadeThrower", &root.transform());
    hand.transform().SetLocalPosition({-0.15f, -0.2f, 0.45f});
    auto& model = e.CreateGameObject("Model", &hand.transform());
    Piece(e, PrimitiveType::Sphere, "HeldGrenade", model, {}, {0.08f, 0.08f, 0.08f},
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
    thrower.ejectdelay = 0.55f;
    thrower.throwforce = 250;
    thrower.player = player;
    thrower.inventory = inventory;
    thrower.myanimation = animation;
    thrower.myAudioSource = hand.AddComponent<AudioSource>();
    thrower.myAudioSource->playOnAwake = false;
    thrower.throwSound = AudioClipBank::Shared().Clip("throw");
    hand.SetActive(false);
    return hand;
}

// The quick strike every gun falls back to: a knife swung across the view.
GameObject& MeleeHand(Engine& e, GameObject& root, GameObject& rayFirer) {
    auto& hand = e.CreateGameObject("MeleeWeapon", &root.transform());
    hand.transform().SetLocalPosition({0.15f, -0.18f, 0.4f});
    auto& model = e.CreateGameObject("Model", &hand.transform());
    Piece(e, PrimitiveType::Cube, "KnifeBlade", model, {0, 0, 0.1f}, {0.01f, 0.03f, 0.16f},
          Color(0.75f, 0.77f, 0.8f));
    Piece(e, PrimitiveType::Cube, "KnifeHandle", model, {0, 0, -0.02f}, {0.025f, 0.035f, 0.09f},
          kDarkGrip);
    auto& animation = hand.AddComponent<Animation>();
    animation.playAutomatically = false;
    auto strike = ModelClip(
        "MeleeStrike", 0.5f,
        {{0, {0.1f, 0.05f, -0.1f}, {0, 50, -30}}, {0.2f, {-0.15f, 0, 0.1f}, {0, -40, 20}}});
    animation.SetClip(strike);
    auto& knife = hand.AddComponent<meleeWeapon>();
    knife.attackAnims = {strike};
    knife.rayfirer = rayFirer;
    knife.firedelay = 0.2f;
    knife.myAudioSource = hand.AddComponent<AudioSource>();
    knife.myAudioSource->playOnAwake = false;
    knife.attackSound = AudioClipBank::Shared().Clip("swing");
    hand.SetActive(false);
    return hand;
}

GameObject* Crosshair(Engine& e, HudMenuController* hud) {
    if (hud == nullptr) return nullptr;
    auto& cross = e.CreateGameObject("Crosshair", &hud->gameObject().transform());
    cross.AddComponent<RectTransform>().Anchor({0.5f, 0.5f}, {0, 0}, {40, 40});
    const Vector2 bars[][2] = {
        {{0, 12}, {3, 12}}, {{0, -12}, {3, 12}}, {{12, 0}, {12, 3}}, {{-12, 0}, {12, 3}}};
    int index = 0;
    for (const auto& bar : bars) {
        auto& piece =
            e.CreateGameObject("CrosshairBar" + std::to_string(index++), &cross.transform());
        piece.AddComponent<RectTransform>().Anchor({0.5f, 0.5f}, bar[0], bar[1]);
        auto& image = piece.AddComponent<Image>();
        image.color = Color(1, 1, 1, 0.85f);
        image.raycastTarget = false;
    }
    cross.SetActive(false);  // the drawn weapon shows it
    return &cross;
}

}  // namespace

weaponselector& BuildPlayerRig(Engine& e, GameObject& player, GameObject& camera,
                               HudMenuController* hud) {
    LayerMask::SetLayerName(kLayerPlayer, "Player");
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
    if (GameObject* cross = Crosshair(e, hud)) inventory.AIM = *cross;

    // On the view axis, so shots go where the crosshair points whatever pose the model is in.
    auto& rayFirer = e.CreateGameObject("RayFirer", &camera.transform());
    rayFirer.transform().SetLocalPosition({0, 0, 0.5f});
    auto& firer = rayFirer.AddComponent<raycastfire>();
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

    auto& root = e.CreateGameObject("WeaponRoot", &camera.transform());
    GameObject& hand = GrenadeHand(e, root, player, inventory);
    GameObject& knife = MeleeHand(e, root, rayFirer);
    const RigLinks links{&player, &camera, &rayFirer, &hand, &knife};
    inventory.Weapons.assign(kSlotCount, Ref<GameObject>());
    inventory.Weapons.at(kPistolSlot) = Pistol(e, root, links);
    inventory.Weapons.at(kShotgunSlot) = Shotgun(e, root, links);

    player.AddComponent<MyWeaponSettings>().Weapons = inventory.Weapons;
    return inventory;
}

}  // namespace game
