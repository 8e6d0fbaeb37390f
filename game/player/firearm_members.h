#pragma once
// Members of the firearm family beyond the common pattern: the rocket launcher `RPG`, the
// pump-action `shotgun`, the bolt-action `sniper`, the belt-fed `machinegun`, the two-gun
// `akimboShooter`, the `shield`, the launchers `slugger` and `pulser`, and the melee members
// `knife`, `baseballbat` and `flashlight`, the `blaster`, the `Thumper`, the `bow` and
// `crossbow`, the `molotov`, the `flamethrower`, the `minigun`, the `chainsaw` and the
// bomb-placing `remoter`.

#include "game/player/firearms.h"

namespace engine {
class Collider;
}  // namespace engine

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

// Ray gun that works a pump after each shot; it leaves no cases.
class blaster : public genericShooter {
  public:
    Clip pumpAnim;
    Sound pumpSound;

    void fire() override;

  protected:
    bool AimTogglesZoom() const override { return false; }
};

// Two barrels fired in turn; a run-out pair is reloaded with the second clip.
class Thumper : public genericShooter {
  public:
    engine::Ref<engine::GameObject> muzzleLeft, muzzleRight;
    engine::Ref<engine::GameObject> clipShellLeft, clipShellRight;
    Clip reload2Anim;
    bool fireleft = false;

    void fire() override;
    void reload() override;

  protected:
    bool AimTogglesZoom() const override { return false; }
};

// Shoots `arrow` templates from `projectilePos`.
class crossbow : public genericShooter {
  public:
    engine::Prefab arrow;
    engine::Ref<engine::GameObject> projectilePos;

    void fire() override;

  protected:
    bool AimTogglesZoom() const override { return false; }
    void LaunchArrow();
};

// Draws while "Fire1" is held (`doaim`, the fire clip) and looses the arrow on release.
class bow : public crossbow {
  public:
    bool doaim = false;

    void fire() override;

  protected:
    void EndOfFrame() override;
};

// Throws a burning bottle (`projectile`) with `throwforce`.
class molotov : public genericShooter {
  public:
    engine::Prefab projectile;
    engine::Ref<engine::GameObject> projectilePos;
    float throwforce = 200;

    void fire() override;

  protected:
    bool AimTogglesZoom() const override { return false; }
};

// Emits `flames` while fired; a round of fuel burns per fire clip.
class flamethrower : public genericShooter {
  public:
    engine::Ref<engine::GameObject> flames;  // carries the particle system whose hits burn

    void fire() override;

  protected:
    bool AimTogglesZoom() const override { return false; }
    void EndOfFrame() override;

  private:
    bool burning_ = false;
};

// Spins its barrels up while fired and shoots only once they turn fast enough.
class minigun : public genericShooter {
  public:
    engine::Ref<engine::GameObject> barrels;
    engine::Vector3 barrelrotatedirection{0, 0, 1};
    float barrelsrotatespeed = 1000;  // spin while fired, degrees per second
    float pitchspeed = 1;             // servo pitch while fired
    float wantedspeed = 0;
    float wantedpitch = 0;
    engine::Ref<engine::AudioSource> servosound;  // the servo loop

    void fire() override;

    static constexpr float kServoFromSpin = 0.35f;
    static constexpr float kFireFromSpin = 500;

  protected:
    void AfterTilt() override;
};

// A running blade: the blade turns and its collider cuts while fired.
class chainsaw : public Firearm {
  public:
    engine::Ref<engine::GameObject> blade;
    engine::Ref<engine::Collider> bladecollider;
    float bladespeed = 720;  // degrees per second about the blade's local x

    void fire() override;
    void reload() override {}

  protected:
    bool AimTogglesZoom() const override { return false; }
    void EndOfFrame() override;

  private:
    bool running_ = false;
};

// Places a bomb from `bomb` at `projectilePos`; the next press of "Fire1" detonates it, even
// when no bomb is left to place.
class remoter : public genericShooter {
  public:
    engine::Prefab bomb;
    engine::Ref<engine::GameObject> projectilePos;
    Clip placeAnim;
    Sound placeSound;
    engine::Ref<engine::GameObject> placedbomb;

    void fire() override;

  protected:
    bool AimTogglesZoom() const override { return false; }
    void AfterTilt() override;

  private:
    bool detonatedThisFrame_ = false;
};

}  // namespace game
