#include "game/player/firearm_members.h"

#include <algorithm>

#include "engine/animation/animation.h"
#include "engine/physics/rigidbody.h"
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
