#include "game/player/firearm_members.h"

#include <algorithm>

#include "engine/animation/animation.h"
#include "engine/physics/rigidbody.h"
#include "game/player/ray_firer.h"
#include "game/player/spawn_template.h"
#include "game/player/weapon_inventory.h"

namespace game {

namespace {
const engine::Vector3 kShellForce{30, 80, 0};
const engine::Vector3 kShellTorque{500, 20, 800};

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

// ---- RPG ----

void RPG::fire() {
    if (AnimationPlaying()) return;
    KickAndFlash(-0.05f, -0.01f);
    SetShown(rocket, false);
    if (projectilePos) {
        const engine::Transform& at = projectilePos->transform();
        SpawnTemplate(projectile, at.position(), at.rotation(), *this, "projectile");
    } else {
        LogMissing(*this, "projectilePos");
    }
    PlayShotSoundAndAnimation();
    currentammo -= 1;
    if (currentammo < 1) reload();
}

void RPG::reload() {
    if (!MayReload()) return;
    if (!reloadAnim) LogMissing(*this, "reloadAnim");
    StartCoroutine(setreload(LengthOf(reloadAnim)));
    PlayOnce(myAudioSource, reloadSound);
    if (reloadAnim) PlayClip(reloadAnim, "reloadAnim");
}

engine::Routine RPG::setreload(float length) {
    LockForReload();
    co_await engine::Seconds(length * 0.2f);
    const int loaded = std::min(clipSize, ammo);
    currentammo = loaded;
    ammo -= loaded;
    if (inventory) inventory->UpdateCurrentWeaponAmmo(ammo);
    ShowMagazine();
    co_await engine::Seconds(length * 0.8f);
    UnlockAfterReload();
}

void RPG::ShowMagazine() {
    SetShown(rocket, currentammo >= 1);
}

// ---- shotgun ----

void shotgun::OnEnable() {
    pumpDue_ = false;
    Firearm::OnEnable();
}

void shotgun::fire() {
    if (AnimationPlaying() || pumpDue_) return;
    KickAndFlash(-0.05f, -0.01f);
    if (weaponfirer) {
        weaponfirer->fire();
    } else {
        LogMissing(*this, "weaponfirer");
    }
    PlayShotSoundAndAnimation();
    currentammo -= 1;
    if (currentammo < 1) {
        reload();
    } else {
        pumpDue_ = true;
        StartCoroutine(pump());
    }
}

// After the shot's clip: pump, and the spent case flies out.
engine::Routine shotgun::pump() {
    co_await engine::Seconds(LengthOf(fireAnim) / std::max(fireAnimSpeed, 0.01f));
    pumpDue_ = false;
    PlayOnce(myAudioSource, pumpSound);
    if (pumpAnim) PlayClip(pumpAnim, "pumpAnim");
    StartCoroutine(ejectshell(shellejectdelay));
}

engine::Routine shotgun::ejectshell(float delay) {
    co_await engine::Seconds(delay);
    if (!shellPos) {
        LogMissing(*this, "shellPos");
        co_return;
    }
    const engine::Transform& at = shellPos->transform();
    engine::GameObject* ejected =
        SpawnTemplate(shell, at.position(), at.rotation(), *this, "shell");
    if (ejected == nullptr) co_return;
    if (auto body = ejected->GetComponent<engine::Rigidbody>()) {
        body->AddRelativeForce(kShellForce);
        body->AddRelativeTorque(kShellTorque);
    }
}

void shotgun::reload() {
    if (!MayReload()) return;
    StartCoroutine(ReloadShellByShell());
}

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

}  // namespace game
