#pragma once
// Members of the firearm family beyond the common pattern: the rocket launcher `RPG`, the
// pump-action `shotgun`, the bolt-action `sniper`, the belt-fed `machinegun`, the two-gun
// `akimboShooter`, the `shield`, the launchers `slugger` and `pulser`, and the melee members
// `knife`, `baseballbat` and `flashlight`.

#include "game/player/firearms.h"

namespace game {

// Fires a rocket template instead of rays; the loaded rocket model shows while the tube holds one.
class RPG : public Firearm {
  public:
    Sound reloadSound;
    Clip reloadAnim;
    engine::Ref<engine::GameObject> rocket;  // the loaded rocket model
    engine::Prefab projectile;
    engine::Ref<engine::GameObject> projectilePos;
    int ammoToReload = 1;  // kept for scene data; the refill follows the clip size

    void fire() override;
    void reload() override;
    engine::Routine setreload(float length);

  protected:
    void ShowMagazine() override;
};

// Pellets through the ray firer, a pump after each shot, and a shell-by-shell reload.
class shotgun : public Firearm {
  public:
    Sound pumpSound, toreloadSound, reloadonceSound, reloadlastSound;
    Clip pumpAnim, toreloadAnim, reloadonceAnim, reloadlastAnim;
    engine::Ref<engine::GameObject> handshell;  // the shell in the hand while loading

    void fire() override;
    void reload() override;
    engine::Routine pump();

  protected:
    bool AimTogglesZoom() const override { return false; }

  private:
    engine::Routine ReloadShellByShell();
};

// Works the bolt after every shot; aims without zooming the look.
class sniper : public genericShooter {
  public:
    Clip ejectshellAnim;  // the bolt

    void fire() override;

  protected:
    bool AimTogglesZoom() const override { return false; }
};

// Fires only while a round sits in the feed (`nextbullet`); the belt shows the rounds left.
class machinegun : public genericShooter {
  public:
    engine::Ref<engine::GameObject> nextbullet;
    engine::Ref<engine::GameObject> bullet1, bullet2, bullet3, bullet4, bullet5, bullet6, bullet7,
        bullet8;
    Clip reload2Anim;  // used when the belt has run out
    Sound reload2Sound;

    void fire() override;
    void reload() override;

  protected:
    void AfterTilt() override;
};

// Two guns fired in turn, each with its own muzzle, smoke, sound, clip and case position.
class akimboShooter : public genericShooter {
  public:
    engine::Ref<engine::GameObject> muzzle1, muzzle2;
    engine::Ref<engine::GameObject> muzzlesmoke1, muzzlesmoke2;
    engine::Ref<engine::AudioSource> fireAudioSource1, fireAudioSource2;
    Clip fireAnim1, fireAnim2;
    engine::Ref<engine::GameObject> shellPos1, shellPos2;
    bool fireleft = false;

    void fire() override;
};

// "Aim" raises the shield: no aim pose or zoomed view, and no shot while guarding.
class shield : public genericShooter {
  public:
    bool isguarding = false;
    Clip guardAnim, unguardAnim;

    void fire() override;
    void doguard();

  protected:
    bool UsesAimPose() const override { return false; }
    void AimChanged() override { doguard(); }
};

// Clip-fed guns that launch `projectile` at `projectilePos` instead of rays.
class ProjectileLauncher : public genericShooter {
  public:
    engine::Prefab projectile;
    engine::Ref<engine::GameObject> projectilePos;

    void fire() override;

  protected:
    bool AimTogglesZoom() const override { return false; }
};

class slugger : public ProjectileLauncher {};
class pulser : public ProjectileLauncher {};

// Strikes with the fire clip and, `firedelay` later, the firer's melee ray; nothing to reload.
class MeleeStriker : public Firearm {
  public:
    float firedelay = 0.2f;

    void fire() override;
    void reload() override {}

  protected:
    bool AimTogglesZoom() const override { return false; }

  private:
    engine::Routine StrikeAfterDelay();
};

class knife : public MeleeStriker {};
class baseballbat : public MeleeStriker {};
class flashlight : public MeleeStriker {};

}  // namespace game
