/*
 * Gives each weapon its own firing, reloading and per-frame behaviour on top of the shared loop in
 * Firearm::Update. That loop calls AfterTilt, then fire() while the trigger is held and the weapon
 * may shoot, then EndOfFrame. Most fire() bodies first turn away calls while a clip plays, and
 * that gate sets the rate of fire. A shot typically kicks the model, launches rays or a template,
 * plays the fire clip and spends a round. Weapons that run continuously set a flag in fire() and
 * drop it in EndOfFrame.
 */
#include "game/player/firearm_members.h"

#include <algorithm>

#include "engine/animation/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/player/look.h"
#include "game/player/ray_firer.h"
#include "game/player/spawn_template.h"
#include "game/player/weapon_inventory.h"

namespace game {

namespace {
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

// ---- RPG ----

void RPG::fire() {
    if (AnimationPlaying()) return;
    KickAndFlash(-0.05f, -0.01f);
    // Hidden as the shot leaves; ShowMagazine brings it back once setreload has refilled the clip.
    SetShown(rocket, false);
    if (projectilePos) {
        const engine::Transform& at = projectilePos->transform();
        SpawnTemplate(projectile, at.position(), at.rotation(), *this, "projectile");
    } else {
        LogMissing(*this, "projectilePos");
    }
    FinishShot();
}

void RPG::reload() {
    if (!MayReload()) return;
    // Logged here while PlayClip is skipped below, as PlayClip would report the same missing clip
    // a second time.
    if (!reloadAnim) LogMissing(*this, "reloadAnim");
    StartCoroutine(setreload(LengthOf(reloadAnim)));
    PlayOnce(myAudioSource, reloadSound);
    if (reloadAnim) PlayClip(reloadAnim, "reloadAnim");
}

// Refills a fifth of the way in: with a 2 s clip the rocket appears at 0.4 s and the weapon
// unlocks at 2 s. ShowMagazine must follow RefillClip because it reads currentammo.
engine::Routine RPG::setreload(float length) {
    LockForReload();
    co_await engine::Seconds(length * 0.2f);
    RefillClip();
    ShowMagazine();
    co_await engine::Seconds(length * 0.8f);
    UnlockAfterReload();
}

void RPG::ShowMagazine() {
    SetShown(rocket, currentammo >= 1);
}

// ---- shotgun ----

void shotgun::fire() {
    if (AnimationPlaying()) return;
    KickAndFlash(-0.05f, -0.01f);
    if (weaponfirer) {
        weaponfirer->fire();
    } else {
        LogMissing(*this, "weaponfirer");
    }
    PlayShotSoundAndAnimation();
    currentammo -= 1;
    // The last shell goes straight to the reload, whose own clips take the place of the pump.
    if (currentammo < 1) {
        reload();
    } else {
        StartCoroutine(pump());
    }
}

engine::Routine shotgun::pump() {
    return ActionAfterShot(pumpAnim, pumpSound, "pumpAnim");
}

void shotgun::reload() {
    if (!MayReload()) return;
    StartCoroutine(ReloadShellByShell());
}

// Moves one shell per pass from the reserve to the clip, once its clip has run. With 6 of 8 loaded
// and 1 in reserve, one pass gives 7 and 0 and the loop ends. The counts agree at each wait, and
// reloadRefilled_ stays false, so after a cut RecoverCutRoutines starts over for just the shells
// still lacking.
engine::Routine shotgun::ReloadShellByShell() {
    LockForReload();
    SetShown(handshell, true);
    PlayOnce(myAudioSource, toreloadSound);
    PlayClip(toreloadAnim, "toreloadAnim");
    co_await engine::Seconds(LengthOf(toreloadAnim));
    while (currentammo < clipSize && ammo >= 1) {
        PlayOnce(myAudioSource, reloadonceSound);
        PlayClip(reloadonceAnim, "reloadonceAnim");
        co_await engine::Seconds(LengthOf(reloadonceAnim));
        ammo -= 1;
        currentammo += 1;
        if (inventory) inventory->UpdateCurrentWeaponAmmo(ammo);
    }
    SetShown(handshell, false);
    PlayOnce(myAudioSource, reloadlastSound);
    PlayClip(reloadlastAnim, "reloadlastAnim");
    co_await engine::Seconds(LengthOf(reloadlastAnim));
    UnlockAfterReload();
}

// ---- sniper ----

void sniper::fire() {
    if (AnimationPlaying()) return;
    KickAndFlash(-0.05f, -0.01f);
    FireRays();
    PlayShotSoundAndAnimation();
    currentammo -= 1;
    // The bolt comes first; an empty clip reloads once it has been worked.
    StartCoroutine(ActionAfterShot(ejectshellAnim, nullptr, "ejectshellAnim"));
}

// ---- machinegun ----

void machinegun::fire() {
    if (AnimationPlaying() || !nextbullet) return;
    // This range spans zero, so the gun shakes both ways along z instead of being pushed back.
    Shoot(-0.05f, 0.05f);
}

void machinegun::reload() {
    // A run-out belt is fed anew with the second clip and sound.
    if (currentammo < 1 && reload2Anim) {
        Reload(reload2Anim, reload2Sound, "reload2Anim");
    } else {
        Reload(reloadAnim, reloadSound, "reloadAnim");
    }
}

void machinegun::AfterTilt() {
    const engine::Ref<engine::GameObject>* belt[] = {&bullet1, &bullet2, &bullet3, &bullet4,
                                                     &bullet5, &bullet6, &bullet7, &bullet8};
    // With 3 rounds left, bullet1 to bullet3 show; from 8 rounds up the whole belt does.
    for (int i = 0; i < 8; ++i) SetShown(*belt[i], currentammo > i);
}

// ---- akimboShooter ----

void akimboShooter::fire() {
    if (AnimationPlaying()) return;
    // Read once, so that muzzle, smoke, sound, clip and case all belong to the same gun; fireleft
    // flips at the end. With its default of false, the second set fires first.
    const bool left = fireleft;
    KickAndFlash(-0.05f, -0.01f, left ? muzzle1 : muzzle2, left ? muzzlesmoke1 : muzzlesmoke2);
    FireRays();
    const auto& source = left ? fireAudioSource1 : fireAudioSource2;
    if (source && fireSound) {
        source->SetClip(fireSound);
        source->pitch = 0.9f + engine::Random::value() * 0.1f;
        source->Play();
    }
    PlayClip(left ? fireAnim1 : fireAnim2, left ? "fireAnim1" : "fireAnim2", fireAnimSpeed);
    currentammo -= 1;
    StartCoroutine(EjectCaseAfter(shellejectdelay, left ? shellPos1 : shellPos2));
    fireleft = !fireleft;
    if (currentammo < 1) reload();
}

// ---- shield ----

void shield::fire() {
    if (isguarding) return;
    genericShooter::fire();
}

void shield::doguard() {
    // Pose has already toggled isAiming when it calls AimChanged; the comparison keeps a repeated
    // call from replaying the clip.
    if (isguarding == isAiming) return;
    isguarding = isAiming;
    PlayClip(isguarding ? guardAnim : unguardAnim, isguarding ? "guardAnim" : "unguardAnim");
}

// ---- slugger, pulser ----

void ProjectileLauncher::fire() {
    if (AnimationPlaying()) return;
    KickAndFlash(-0.05f, -0.01f);
    // Takes the place of FireRays in what is otherwise the order of genericShooter::Shoot.
    if (projectilePos) {
        const engine::Transform& at = projectilePos->transform();
        SpawnTemplate(projectile, at.position(), at.rotation(), *this, "projectile");
    } else {
        LogMissing(*this, "projectilePos");
    }
    PlayShotSoundAndAnimation();
    currentammo -= 1;
    StartCoroutine(ejectshell(shellejectdelay));
    if (currentammo < 1) reload();
}

// ---- knife, baseballbat, flashlight ----

void MeleeStriker::fire() {
    if (AnimationPlaying()) return;
    PlayShotSoundAndAnimation();
    // The ray is due firedelay after the swing starts, and currentammo is left alone.
    StartCoroutine(StrikeAfterDelay());
}

engine::Routine MeleeStriker::StrikeAfterDelay() {
    co_await engine::Seconds(firedelay);
    if (!weaponfirer) {
        LogMissing(*this, "weaponfirer");
        co_return;
    }
    weaponfirer->fireMelee();
}

// ---- blaster ----

void blaster::fire() {
    if (AnimationPlaying()) return;
    KickAndFlash(-0.05f, -0.01f);
    FireRays();
    PlayShotSoundAndAnimation();
    currentammo -= 1;
    // The false leaves out the case. There is no reload() call here, as in sniper::fire: EmptyClip
    // asks for it from Update.
    StartCoroutine(ActionAfterShot(pumpAnim, pumpSound, "pumpAnim", false));
}

// ---- Thumper ----

void Thumper::fire() {
    if (AnimationPlaying()) return;
    const bool left = fireleft;
    KickAndFlash(-0.05f, -0.01f, left ? muzzleLeft : muzzleRight, muzzlesmoke);
    FireRays();
    PlayShotSoundAndAnimation();
    currentammo -= 1;
    SetShown(left ? clipShellLeft : clipShellRight, false);
    fireleft = !fireleft;
    if (currentammo < 1) reload();
}

void Thumper::reload() {
    // Read before the reload, because RefillClip will overwrite the count.
    const bool bothSpent = currentammo < 1;
    // Reload makes the same test, but without it here a refused reload would still show both
    // shells again.
    if (!MayReload()) return;
    if (bothSpent && reload2Anim) {
        Reload(reload2Anim, reloadSound, "reload2Anim");
    } else {
        Reload(reloadAnim, reloadSound, "reloadAnim");
    }
    SetShown(clipShellLeft, true);
    SetShown(clipShellRight, true);
}

// ---- crossbow, bow ----

void crossbow::LaunchArrow() {
    if (projectilePos) {
        const engine::Transform& at = projectilePos->transform();
        SpawnTemplate(arrow, at.position(), at.rotation(), *this, "arrow");
    } else {
        LogMissing(*this, "projectilePos");
    }
    if (cameracontroller) cameracontroller->dorecoil(recoil);
    currentammo -= 1;
}

void crossbow::fire() {
    if (AnimationPlaying()) return;
    LaunchArrow();
    PlayShotSoundAndAnimation();
    if (currentammo < 1) reload();
}

void bow::fire() {
    // Called in each frame of the hold; doaim lets the first call start the draw and turns away
    // the rest.
    if (doaim) return;
    doaim = true;
    PlayClip(fireAnim, "fireAnim", fireAnimSpeed);
}

void bow::EndOfFrame() {
    // The loop calls fire() while the trigger is held, so the release has to be noticed here.
    if (!doaim || FireHeld()) return;
    doaim = false;
    if (myanimation) myanimation->Stop();
    LaunchArrow();
    if (fireAudioSource && fireSound) {
        fireAudioSource->SetClip(fireSound);
        fireAudioSource->Play();
    }
    if (currentammo < 1) reload();
}

// ---- molotov ----

void molotov::fire() {
    if (AnimationPlaying()) return;
    if (projectilePos) {
        const engine::Transform& at = projectilePos->transform();
        engine::GameObject* bottle =
            SpawnTemplate(projectile, at.position(), at.rotation(), *this, "projectile");
        if (bottle != nullptr) {
            if (auto body = bottle->GetComponent<engine::Rigidbody>()) {
                // The push follows the bottle's own axes: a throwforce of 200 gives 50 along y and
                // 200 along z.
                body->AddRelativeForce(engine::Vector3(0, throwforce * 0.25f, throwforce));
            }
        }
    } else {
        LogMissing(*this, "projectilePos");
    }
    FinishShot();
}

// ---- flamethrower ----

void flamethrower::fire() {
    // Set before the clip gate, as EndOfFrame needs it in each firing frame, while a round is
    // spent once per clip.
    burning_ = true;
    if (flames) {
        if (auto particles = flames->GetComponent<engine::ParticleSystem>();
            particles && !particles->isPlaying()) {
            particles->Play();
        }
    } else {
        LogMissing(*this, "flames");
    }
    if (AnimationPlaying()) return;
    FinishShot();
}

void flamethrower::EndOfFrame() {
    // currentammo is read after fire() has run, so the flames stop in the very frame that spends
    // the last round.
    const bool firing = burning_ && FireHeld() && canfire && !isreloading && currentammo >= 1;
    if (firing) {
        burning_ = false;  // set again by the next frame's fire()
        return;
    }
    burning_ = false;
    if (flames) {
        if (auto particles = flames->GetComponent<engine::ParticleSystem>();
            particles && particles->isPlaying()) {
            particles->Stop();
        }
    }
}

// ---- minigun ----

void minigun::AfterTilt() {
    const bool spinning = FireHeld() && canfire && !isreloading;
    const float rate = engine::Time::deltaTime() * 2;
    // Covers a share of the remaining gap per frame, so the spin rises fast and then flattens. At
    // 0.02 s per frame the share is 0.04: a target of 1000 gives 40, then 78.4, and passes
    // kFireFromSpin after 17 frames, about a third of a second.
    wantedspeed = engine::Mathf::Lerp(wantedspeed, spinning ? barrelsrotatespeed : 0.0f, rate);
    wantedpitch = engine::Mathf::Lerp(wantedpitch, spinning ? pitchspeed : 0.0f, rate);
    if (barrels)
        barrels->transform().Rotate(barrelrotatedirection *
                                    (wantedspeed * engine::Time::deltaTime()));
    if (!servosound) return;
    servosound->pitch = wantedpitch;
    if (wantedspeed >= kServoFromSpin) {
        if (!servosound->isPlaying()) {
            servosound->loop = true;
            servosound->Play();
        }
    } else if (servosound->isPlaying()) {
        servosound->Stop();
    }
}

void minigun::fire() {
    // AfterTilt runs earlier in the frame, so this sees the current spin.
    if (AnimationPlaying() || wantedspeed < kFireFromSpin) return;
    Shoot(-0.05f, -0.01f);
}

// ---- chainsaw ----

void chainsaw::fire() {
    running_ = true;
    if (bladecollider) bladecollider->SetEnabled(true);
    if (blade)
        blade->transform().Rotate(engine::Vector3(bladespeed * engine::Time::deltaTime(), 0, 0));
    // Just the sound and clip wait for the gate; the blade and its collider are driven in each
    // held frame.
    if (!AnimationPlaying()) PlayShotSoundAndAnimation();
}

void chainsaw::EndOfFrame() {
    if (running_ && FireHeld() && canfire) {
        running_ = false;  // set again by the next frame's fire()
        return;
    }
    // Reached in a frame without a fire() call, so the collider stops cutting on release, or when
    // running or retracting withholds canfire.
    running_ = false;
    if (bladecollider) bladecollider->SetEnabled(false);
}

// ---- remoter ----

void remoter::AfterTilt() {
    detonatedThisFrame_ = false;
    // Handled here because fire() is no longer called once clip and reserve are empty, when
    // EmptyClip clears canfire. The press that places a bomb cannot set it off, as this test runs
    // before fire(), while placedbomb is still empty.
    if (!placedbomb || !engine::Input::GetButtonDown("Fire1") || retract || isreloading) return;
    placedbomb->SendMessage("detonate", {}, engine::SendMessageOptions::RequireReceiver);
    placedbomb = engine::Ref<engine::GameObject>();
    // Keeps fire(), later in the same frame, from placing a new bomb on the same press.
    detonatedThisFrame_ = true;
    PlayShotSoundAndAnimation();
}

void remoter::fire() {
    if (AnimationPlaying() || placedbomb || detonatedThisFrame_) return;
    if (!projectilePos) {
        LogMissing(*this, "projectilePos");
        return;
    }
    const engine::Transform& at = projectilePos->transform();
    engine::GameObject* placed = SpawnTemplate(bomb, at.position(), at.rotation(), *this, "bomb");
    // A failed spawn costs no round and leaves placedbomb empty.
    if (placed == nullptr) return;
    placedbomb = *placed;
    PlayOnce(myAudioSource, placeSound);
    PlayClip(placeAnim, "placeAnim");
    currentammo -= 1;
    if (currentammo < 1) reload();
}

}  // namespace game
