/*
 * Runs the frame loop and the shared steps that the weapons build on. Update reads input, eases
 * the views, sets the pose, deals with an empty clip and then calls fire() while the trigger is
 * held. The flags canfire, canaim, isreloading and retract link that loop to the coroutines, which
 * change some of them, wait for a clip and restore them. Rounds move from the reserve ammo to
 * currentammo, and the inventory is told of both counts. Built on this are the genericShooter and
 * revolver patterns; gunSpring stands apart and swings a model in answer to the turning of two
 * other objects.
 */
#include "game/player/firearms.h"

#include <algorithm>
#include <string>

#include "engine/animation/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "game/level/game_master.h"
#include "game/player/look.h"
#include "game/player/player_controller.h"
#include "game/player/ray_firer.h"
#include "game/player/scope.h"
#include "game/player/spawn_template.h"
#include "game/player/weapon_inventory.h"

namespace game {

using engine::Input;
using engine::Mathf;
using engine::Quaternion;
using engine::Random;
using engine::Time;
using engine::Vector3;

namespace {
constexpr float kFireAxisThreshold = 0.1f;
constexpr float kZoomRate = 2;
constexpr float kTiltRate = 3;
constexpr float kRetractRate = 2;
constexpr float kRecoilNormal = 0.5f;
constexpr float kRecoilAim = 0.2f;
constexpr float kGrenadeInterval = 1;
constexpr float kMuzzleFlashTime = 0.05f;
const Vector3 kShellForce{30, 80, 0};
const Vector3 kShellTorque{500, 20, 800};

void ZoomCamera(engine::Camera* camera, float target) {
    if (camera != nullptr) {
        // Covers a share of the remaining gap per frame, so it slows as it nears the target: from
        // 60 to 40 at 0.02 s per frame, the first step is 0.8.
        camera->fieldOfView =
            Mathf::Lerp(camera->fieldOfView, target, Time::deltaTime() * kZoomRate);
    }
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

// ---- the common pattern ----

void Firearm::Awake() {
    if (rayfirer) weaponfirer = rayfirer->GetComponent<raycastfire>();
    if (player) playercontrol = player->GetComponent<playercontroller>();
    myanimation = GetComponent<engine::Animation>();
    scope_ = GetComponent<ScopeView>();
    if (recoilCamera) cameracontroller = recoilCamera->GetComponent<camerarotate>();
}

void Firearm::OnEnable() {
    RecoverCutRoutines();
}

// Deactivation (a pause hides the player, a ladder hides the weapon) stops the routines midway;
// left as they were, the flags they would have restored keep the weapon from ever firing,
// reloading or being switched again.
void Firearm::RecoverCutRoutines() {
    if (retract) {
        // Both helpers are hidden, since retract does not tell whether a throw or a melee strike
        // was cut.
        retract = false;
        canaim = canfire = true;
        SetShown(grenadethrower, false);
        SetShown(meleeweapon, false);
    }
    // FlashMuzzle may have been cut before it hid the flash.
    SetShown(muzzle, false);
    if (isreloading) {
        UnlockAfterReload();
        if (reloadRefilled_) {
            ShowMagazine();  // only the closing half was cut; the reserve is already spent
        } else {
            reload();  // starts over from the current clip and reserve
        }
    }
}

void Firearm::Start() {
    if (!scope_) scope_ = GetComponent<ScopeView>();
    // The count set on the object is taken as a full clip, so currentammo must still hold it here.
    clipSize = currentammo;
    nextField = normalFOV;
    weaponnextfield = weaponnormalFOV;
    if (myanimation) myanimation->Stop();
    onstart();
    GameMaster::isZooming = false;
}

void Firearm::onstart() {
    for (auto* source : {myAudioSource.get(), fireAudioSource.get()}) {
        if (source != nullptr) source->Stop();
    }
    if (!weaponfirer && rayfirer) weaponfirer = rayfirer->GetComponent<raycastfire>();
    if (weaponfirer) {
        // The firer works with this weapon's values; inaccuracy is sent again each frame, as Pose
        // changes it with aiming.
        weaponfirer->inaccuracy = inaccuracy;
        weaponfirer->damage = damage;
        weaponfirer->range = range;
        weaponfirer->force = force;
        weaponfirer->projectilecount = projectilecount;
    }
    // The reserve is announced just when the inventory is first found, so running onstart again
    // does not repeat it.
    if (!inventory) {
        if (player) inventory = player->GetComponent<weaponselector>();
        if (inventory) {
            inventory->InitCurrentWeaponAmmo(ammo);
        } else {
            LogMissing(*this, "player's weaponselector");
        }
    }
    ShowCrosshair(false);
    if (myanimation) myanimation->Stop();
    if (isreloading) {
        reload();
        return;
    }
    ShowMagazine();
    PlayOnce(myAudioSource, readySound);
    PlayClip(readyAnim, "readyAnim");
    canaim = canfire = true;
    ShowCrosshair(true);
}

void Firearm::doRetract() {
    PlayClip(hideAnim, "hideAnim");
}

void Firearm::pickAmmo(int n) {
    // n replaces the reserve; it is not added to it.
    ammo = n;
    // An empty click may have cleared canreload in the frame the ammunition arrived; with a
    // reserve again nothing else would set it, and the weapon would stay dry for good.
    if (ammo > 0) canreload = true;
}

// The order matters: Pose sets canfire afresh, AfterTilt sees that value, EmptyClip may withdraw
// it, and then FireOrHideCrosshair acts on it. EndOfFrame comes last so that a weapon can tell
// whether fire() ran in this frame.
void Firearm::Update() {
    if (Input::GetButton("Reload") && currentammo != clipSize && ammo > 0) reload();
    const float step = speed * Time::deltaTime();
    if (weaponfirer) weaponfirer->inaccuracy = inaccuracy;
    Zoom();
    // Copied ahead of the shot, so a round fired below reaches this copy in the next frame.
    if (inventory) inventory->currentammo = currentammo;
    GrenadeAndMelee();
    Pose(step);
    transform().SetLocalRotation(Quaternion::Slerp(
        transform().localRotation(), Quaternion::Euler(wantedrotation), step * kTiltRate));
    AfterTilt();
    EmptyClip();
    FireOrHideCrosshair();
    EndOfFrame();
}

void Firearm::Zoom() {
    // While a scope holds the narrowed view, easing towards nextField would undo it.
    if (!scope_ || !scope_->HoldsView()) ZoomCamera(engine::Camera::main().get(), nextField);
    ZoomCamera(camera2.get(), nextField);
    ZoomCamera(weaponcamera.get(), weaponnextfield);
}

void Firearm::GrenadeAndMelee() {
    const float now = Time::timeSinceLevelLoad();
    // Pose has not run yet, so canfire is the value left by the previous frame. lastGrenade lives
    // in the inventory, so the pause between throws also holds across weapons that share it.
    if (Input::GetButton("ThrowGrenade") && !AnimationPlaying() && inventory &&
        inventory->grenade > 0 && canfire && now > inventory->lastGrenade + kGrenadeInterval) {
        inventory->lastGrenade = now;
        StartCoroutine(setThrowGrenade());
    }
    if (Input::GetButton("Melee") && !AnimationPlaying() && canfire) StartCoroutine(setMelee());
}

// Handles three cases, the first match winning: retracted, running, ready. MoveTowards shifts the
// model at a steady pace and stops at the goal, which also undoes the kick of a shot.
void Firearm::Pose(float step) {
    engine::Transform& model = transform();
    if (retract) {
        // canaim is not given back in this method; the routine that set retract does that when it
        // ends.
        canaim = canfire = false;
        model.SetLocalPosition(
            Vector3::MoveTowards(model.localPosition(), retractPos, step * kRetractRate));
        nextField = normalFOV;
        weaponnextfield = weaponnormalFOV;
        return;
    }
    if (PlayerRunning()) {
        // The aim state is kept: the next aim press after running clears it.
        canfire = false;
        model.SetLocalPosition(Vector3::MoveTowards(model.localPosition(), runposition, step));
        nextField = normalFOV;
        weaponnextfield = weaponnormalFOV;
        wantedrotation = Vector3(runXrotation, runYrotation, 0);
        return;
    }
    canfire = true;
    wantedrotation = Vector3::zero();
    if (Input::GetButtonDown("Aim") && canaim) {
        isAiming = !isAiming;
        // Flipped alongside isAiming; weapons whose AimTogglesZoom is false leave this shared flag
        // alone.
        if (AimTogglesZoom()) GameMaster::isZooming = !GameMaster::isZooming;
        engine::Log::Info(std::string("aiming :   ") + (isAiming ? "True" : "False"));
        AimChanged();
    }
    // isAiming can be true without the pose: the shield uses it for guarding and keeps the normal
    // position, spread and view.
    const bool aimPose = isAiming && UsesAimPose();
    model.SetLocalPosition(
        Vector3::MoveTowards(model.localPosition(), aimPose ? aimposition : normalposition, step));
    inaccuracy = aimPose ? spreadAim : spreadNormal;
    nextField = aimPose ? aimFOV : normalFOV;
    weaponnextfield = aimPose ? weaponaimFOV : weaponnormalFOV;
    recoil = aimPose ? kRecoilAim : kRecoilNormal;
}

void Firearm::EmptyClip() {
    if (currentammo >= 1) return;
    if (ammo >= 1) {
        // Asked again in each frame with an empty clip, so a reload() must cope with repeats;
        // those that start routines test MayReload first.
        reload();
        return;
    }
    // Takes back the canfire that Pose has just granted, as clip and reserve are both empty.
    canfire = canreload = false;
    // The click waits for the source to fall idle, so a held trigger repeats it instead of
    // restarting it each frame.
    if (FireHeld() && myAudioSource && !myAudioSource->isPlaying()) {
        PlayOnce(myAudioSource, emptySound);
    } else {
        canreload = true;  // ammunition picked up later can be loaded
    }
}

void Firearm::FireOrHideCrosshair() {
    if (isreloading || !canfire) {
        ShowCrosshair(false);
        return;
    }
    // Judged by the target view and not the current one, so the crosshair goes as soon as the zoom
    // begins. If weaponnormalFOV and weaponaimFOV are equal, it stays hidden.
    ShowCrosshair(weaponnextfield != weaponaimFOV);
    if (FireHeld()) fire();
}

bool Firearm::AnimationPlaying() const {
    // actionDue_ covers the gap between the end of the fire clip and the start of the pump or bolt
    // clip, when nothing plays and a held trigger would fire again.
    return actionDue_ || (myanimation && myanimation->isPlaying());
}

bool Firearm::FireHeld() {
    return Input::GetButton("Fire1") || Input::GetAxis("Fire1") > kFireAxisThreshold;
}

bool Firearm::PlayerRunning() const {
    return playercontrol && playercontrol->running;
}

void Firearm::PlayClip(const Clip& clip, const char* field, float playSpeed) {
    if (!clip || !myanimation) {
        LogMissing(*this, clip ? "myanimation" : field);
        return;
    }
    // Clips are registered by name at first use, so a second clip with the same name would not be
    // added and the first would play.
    if (myanimation->FindState(clip->name()) == nullptr) myanimation->AddClip(clip);
    myanimation->State(clip->name()).speed = playSpeed;
    myanimation->Play(clip->name());
}

void Firearm::PlayOnce(const engine::Ref<engine::AudioSource>& source, const Sound& sound) {
    if (!source || !sound) return;
    source->SetClip(sound);
    source->loop = false;
    source->volume = 1;
    source->Play();
}

void Firearm::ShowCrosshair(bool show) {
    if (inventory) inventory->showAIM(show);
}

void Firearm::KickAndFlash(float kickMin, float kickMax) {
    KickAndFlash(kickMin, kickMax, muzzle, muzzlesmoke);
}

void Firearm::KickAndFlash(float kickMin, float kickMax,
                           const engine::Ref<engine::GameObject>& flash,
                           const engine::Ref<engine::GameObject>& smoke) {
    Vector3 local = transform().localPosition();
    // With a range of -0.05 to -0.01, a model at z = 0.30 lands between 0.25 and 0.29; Pose then
    // draws it back over the next frames.
    local.z += Random::Range(kickMin, kickMax);
    transform().SetLocalPosition(local);
    if (cameracontroller) cameracontroller->dorecoil(recoil);
    StartCoroutine(FlashMuzzle(flash, smoke));
}

void Firearm::FireRays() {
    if (!weaponfirer) {
        LogMissing(*this, "weaponfirer");
        return;
    }
    for (int i = 0; i < weaponfirer->projectilecount; ++i) weaponfirer->firebullet();
}

void Firearm::EjectCase(const engine::Ref<engine::GameObject>& at) {
    if (!at) {
        LogMissing(*this, "shellPos");
        return;
    }
    const engine::Transform& pose = at->transform();
    engine::GameObject* ejected =
        SpawnTemplate(shell, pose.position(), pose.rotation(), *this, "shell");
    if (ejected == nullptr) return;
    if (auto body = ejected->GetComponent<engine::Rigidbody>()) {
        body->AddRelativeForce(kShellForce);
        body->AddRelativeTorque(kShellTorque);
    }
}

// The reference is taken by value, so the routine still holds it after the wait, whatever the
// caller has done since.
engine::Routine Firearm::EjectCaseAfter(float delay, engine::Ref<engine::GameObject> at) {
    co_await engine::Seconds(delay);
    EjectCase(at);
}

engine::Routine Firearm::ActionAfterShot(Clip clip, Sound sound, const char* field,
                                         bool ejectCase) {
    actionDue_ = true;
    // Waits out the fire clip at its playing speed: 1 s at speed 2 takes 0.5 s. The floor of 0.01
    // prevents a division by zero.
    co_await engine::Seconds(LengthOf(fireAnim) / std::max(fireAnimSpeed, 0.01f));
    actionDue_ = false;
    PlayOnce(myAudioSource, sound);
    if (clip) {
        PlayClip(clip, field);
    } else {
        LogMissing(*this, field);
    }
    if (!ejectCase) co_return;
    co_await engine::Seconds(shellejectdelay);
    EjectCase(shellPos);
}

void Firearm::FinishShot() {
    PlayShotSoundAndAnimation();
    currentammo -= 1;
    if (currentammo < 1) reload();
}

void Firearm::PlayShotSoundAndAnimation() {
    if (fireAudioSource && fireSound) {
        fireAudioSource->SetClip(fireSound);
        fireAudioSource->pitch = 0.9f + Random::value() * 0.1f;
        fireAudioSource->Play();
    }
    PlayClip(fireAnim, "fireAnim", fireAnimSpeed);
}

// UnlockAfterReload must follow at the end, or climbing, switching, aiming and firing stay
// blocked. Clearing reloadRefilled_ records that a magazine has not yet been taken from the
// reserve.
void Firearm::LockForReload() {
    if (playercontrol) playercontrol->canclimb = false;
    if (inventory) inventory->canswitch = false;
    canaim = false;
    isreloading = true;
    reloadRefilled_ = false;
}

void Firearm::RefillClip() {
    // Rounds still in the clip are dropped with the magazine.
    const int loaded = std::min(clipSize, ammo);
    currentammo = loaded;
    ammo -= loaded;
    if (inventory) inventory->UpdateCurrentWeaponAmmo(ammo);
    // From here on a cut reload must not start over, as that would take a second magazine from the
    // reserve.
    reloadRefilled_ = true;
}

void Firearm::UnlockAfterReload() {
    canaim = true;
    isreloading = false;
    if (inventory) inventory->canswitch = true;
    if (playercontrol) playercontrol->canclimb = true;
}

engine::Routine Firearm::flashthemuzzle() {
    return FlashMuzzle(muzzle, muzzlesmoke);
}

engine::Routine Firearm::FlashMuzzle(engine::Ref<engine::GameObject> flash,
                                     engine::Ref<engine::GameObject> smoke) {
    if (smoke) {
        if (auto particles = smoke->GetComponent<engine::ParticleSystem>()) particles->Emit(1);
    }
    if (!flash) co_return;
    flash->transform().SetLocalRotation(Quaternion::Euler(0, 0, Random::Range(0.0f, 360.0f)));
    flash->SetActive(true);
    co_await engine::Seconds(kMuzzleFlashTime);
    SetShown(flash, false);
}

engine::Routine Firearm::setThrowGrenade() {
    // Pose keeps the weapon drawn back while retract is set. The hold lasts as long as the hand's
    // clip; without one, length stays 0.
    retract = true;
    canfire = false;
    float length = 0;
    if (grenadethrower) {
        grenadethrower->SetActive(true);
        grenadethrower->BroadcastMessage("throwstuff");
        if (auto hand = grenadethrower->GetComponent<engine::Animation>(); hand && hand->clip()) {
            length = hand->clip()->length();
        }
    } else {
        LogMissing(*this, "grenadethrower");
    }
    co_await engine::Seconds(length);
    retract = false;
    canaim = canfire = true;
    SetShown(grenadethrower, false);
}

engine::Routine Firearm::setMelee() {
    if (!meleeweapon) {
        LogMissing(*this, "meleeweapon");
        co_return;
    }
    // The button counts while held, so this routine is started again in later frames. An active
    // meleeweapon means a strike is under way, whose flags must be left alone.
    if (meleeweapon->activeSelf()) co_return;
    canfire = false;
    retract = true;
    meleeweapon->SetActive(true);
    meleeweapon->BroadcastMessage("melee", {}, engine::SendMessageOptions::RequireReceiver);
    float length = 0;
    if (auto strike = meleeweapon->GetComponent<engine::Animation>(); strike && strike->clip()) {
        length = strike->clip()->length();
    }
    co_await engine::Seconds(length);
    retract = false;
    canaim = canfire = true;
    SetShown(meleeweapon, false);
}

// ---- genericShooter ----

void genericShooter::fire() {
    if (AnimationPlaying()) return;
    Shoot(-0.05f, -0.01f);
}

// Leaves the clip gate to the caller, so that machinegun and minigun can add their own conditions
// to it.
void genericShooter::Shoot(float kickMin, float kickMax) {
    KickAndFlash(kickMin, kickMax);
    FireRays();
    PlayShotSoundAndAnimation();
    currentammo -= 1;
    StartCoroutine(ejectshell(shellejectdelay));
    if (currentammo < 1) reload();
}

void genericShooter::reload() {
    Reload(reloadAnim, reloadSound, "reloadAnim");
}

// Runs two routines side by side that both turn at half length: with a 2 s clip, clipShell is
// hidden first, and after 1 s it returns as the new rounds are counted in.
void genericShooter::Reload(const Clip& clip, const Sound& sound, const char* field) {
    if (!MayReload()) return;
    if (!clip) LogMissing(*this, field);
    const float length = LengthOf(clip);
    StartCoroutine(setreload(length));
    StartCoroutine(deactivateShell(length * 0.5f));
    PlayOnce(myAudioSource, sound);
    if (clip) PlayClip(clip, field);
}

engine::Routine genericShooter::setreload(float length) {
    LockForReload();
    co_await engine::Seconds(length * 0.5f);
    RefillClip();
    co_await engine::Seconds(length * 0.5f);
    UnlockAfterReload();
}

engine::Routine genericShooter::deactivateShell(float delay) {
    SetShown(clipShell, false);
    co_await engine::Seconds(delay);
    SetShown(clipShell, true);
}

engine::Routine genericShooter::ejectshell(float delay) {
    co_await engine::Seconds(delay);
    if (!shellPos) {
        LogMissing(*this, "shellPos");
        co_return;
    }
    // Read after the wait, so the case leaves from where the gun is by then.
    const engine::Transform& at = shellPos->transform();
    engine::GameObject* ejected =
        SpawnTemplate(shell, at.position(), at.rotation(), *this, "shell");
    if (ejected == nullptr) co_return;
    if (auto body = ejected->GetComponent<engine::Rigidbody>()) {
        body->AddRelativeForce(kShellForce);
        body->AddRelativeTorque(kShellTorque);
    }
}

void genericShooter::ShowMagazine() {
    // deactivateShell may have been cut while the magazine was hidden.
    SetShown(clipShell, true);
}

// ---- revolver ----

void revolver::fire() {
    if (AnimationPlaying()) return;
    KickAndFlash(-0.05f, -0.01f);
    if (weaponfirer) {
        weaponfirer->fire();
    } else {
        LogMissing(*this, "weaponfirer");
    }
    // No case is thrown per shot; ejectshell drops them together during the reload.
    FinishShot();
}

void revolver::reload() {
    if (!MayReload()) return;
    StartCoroutine(ReloadRoundByRound());
}

const Firearm::Clip& revolver::ChamberAnim(int loaded) const {
    // Static, because a reference to it is returned.
    static const Clip none;
    // The clips follow the chamber order 5, 6, 3, 4, 2, 1, the same order in which kShown reveals
    // the rounds.
    switch (loaded) {
        case 0:
            return reloadB5Anim;
        case 1:
            return reloadB6Anim;
        case 2:
            return reloadB3Anim;
        case 3:
            return reloadB4Anim;
        case 4:
            return reloadB2Anim;
        case 5:
            return reloadB1Anim;
        default:
            return none;
    }
}

engine::Routine revolver::ReloadRoundByRound() {
    LockForReload();
    PlayOnce(myAudioSource, toreloadSound);
    PlayClip(toreloadAnim, "toreloadAnim");
    const float opening = LengthOf(toreloadAnim);
    co_await engine::Seconds(opening * 0.6f);
    StartCoroutine(ejectshell(shellejectdelay));
    // Firing does not lower bulletactivator, so the spent rounds stay visible until this line
    // drops it to those still loaded.
    bulletactivator = currentammo;
    co_await engine::Seconds(opening * 0.4f);
    // With 4 of 6 loaded and 5 in reserve, the B2 and B1 clips play and 3 rounds remain in
    // reserve. bulletactivator rises before the wait, so the round is seen during its clip; the
    // counts change after it, so a cut costs no ammunition.
    while (currentammo < clipSize && ammo >= 1) {
        const Clip& chamber = ChamberAnim(bulletactivator);
        if (chamber) PlayClip(chamber, "chamber reload clip");
        PlayOnce(myAudioSource, reloadonceSound);
        bulletactivator += 1;
        co_await engine::Seconds(LengthOf(chamber));
        ammo -= 1;
        currentammo += 1;
        if (inventory) inventory->UpdateCurrentWeaponAmmo(ammo);
    }
    PlayOnce(myAudioSource, reloadlastSound);
    PlayClip(reloadlastAnim, "reloadlastAnim");
    co_await engine::Seconds(LengthOf(reloadlastAnim));
    UnlockAfterReload();
}

engine::Routine revolver::ejectshell(float delay) {
    co_await engine::Seconds(delay);
    if (!shellPos) {
        LogMissing(*this, "shellPos");
        co_return;
    }
    // One case per empty chamber, counted after the delay: 2 rounds left of 6 drop 4 cases. A
    // failed spawn ends the loop, as the rest would fail and log alike.
    for (int i = currentammo; i < clipSize; ++i) {
        const engine::Transform& at = shellPos->transform();
        if (SpawnTemplate(shell, at.position(), at.rotation(), *this, "shell") == nullptr) break;
    }
}

void revolver::AfterTilt() {
    const engine::Ref<engine::GameObject>* rounds[] = {&bullet1, &bullet2, &bullet3,
                                                       &bullet4, &bullet5, &bullet6};
    // Rounds shown per count, bullet1 first; the cylinder fills from bullet5 and bullet6.
    static constexpr bool kShown[7][6] = {
        {false, false, false, false, false, false}, {false, false, false, false, true, false},
        {false, false, false, false, true, true},   {false, false, true, false, true, true},
        {false, false, true, true, true, true},     {false, true, true, true, true, true},
        {true, true, true, true, true, true},
    };
    // The table has rows for 0 to 6; other values leave the rounds as they are.
    if (bulletactivator < 0 || bulletactivator > 6) return;
    for (int i = 0; i < 6; ++i) SetShown(*rounds[i], kShown[bulletactivator][i]);
}

void revolver::EndOfFrame() {
    if (isreloading || !canfire) {
        GameMaster::isFiring = false;
    } else if (FireHeld()) {
        GameMaster::isFiring = true;
    }
}

// ---- gunSpring ----

void gunSpring::Start() {
    // Update adds the swing to this rest pose and not to the current angles, so no drift builds
    // up.
    startRotation = transform().localEulerAngles();
}

// One step of a damped spring for one axis. The turn since the last frame pushes v, the offset
// pulls back with 1.1 times its size, and 0.8 damps the sum. From rest, a turn of 2 degrees gives
// v a size of 1.6; with speed 5 and 0.02 s that moves position by 0.16, inside the limit of 0.3.
void gunSpring::Spring(float cur, float old, float& velocity, float& v, float& position) const {
    // DeltaAngle takes the short way round, so going from 359 to 1 degree counts as a turn of 2,
    // not 358.
    velocity = Mathf::DeltaAngle(cur, old);
    v = (v - velocity + position * -1.1f) * 0.8f;
    position = Mathf::Clamp(position + speed * Time::deltaTime() * v, -0.3f, 0.3f);
    // Both must be small: at the turning point of a swing v is near zero while position is still
    // large.
    if (Mathf::Abs(v) < VelocityThreshold && Mathf::Abs(position) < PositionThreshold)
        v = position = 0;
}

void gunSpring::Update() {
    if (yrotator) {
        curY = yrotator->transform().localEulerAngles().y;
        Spring(curY, oldY, velocityY, y, yposition);
    }
    if (xrotator) {
        curX = xrotator->transform().localEulerAngles().x;
        Spring(curX, oldX, velocityX, x, xposition);
    }
    transform().SetLocalEulerAngles(startRotation +
                                    Vector3(xposition * rotateamount, yposition * rotateamount, 0));
    // Stored after both springs have run, since each compares the new angle with the previous one.
    oldY = curY;
    oldX = curX;
}

}  // namespace game
