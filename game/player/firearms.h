#pragma once
// The player's firearms: the common pattern (poses, zoom, aim, grenade and melee, empty click,
// fire paced by the fire clip, reload from the reserve) in `Firearm`, the clip-fed
// `genericShooter`, the round-by-round `revolver` that tells the enemies it is firing, and the
// weapon holder's spring `gunSpring`.

#include <memory>

#include "engine/animation/animation_clip.h"
#include "engine/core/engine.h"

namespace engine {
class Animation;
class AudioClip;
class AudioSource;
class Camera;
}  // namespace engine

namespace game {

class ScopeView;
class camerarotate;
class playercontroller;
class raycastfire;
class weaponselector;

class Firearm : public engine::Behaviour {
  public:
    using Sound = std::shared_ptr<const engine::AudioClip>;
    using Clip = std::shared_ptr<const engine::AnimationClip>;

    engine::Vector3 normalposition;
    engine::Vector3 aimposition;
    engine::Vector3 retractPos;
    float aimFOV = 45;
    float normalFOV = 65;
    float weaponnormalFOV = 32;
    float weaponaimFOV = 20;
    float speed = 1;
    engine::Ref<engine::AudioSource> myAudioSource;    // ready, reload and empty sounds
    engine::Ref<engine::AudioSource> fireAudioSource;  // shot sound
    Sound emptySound, fireSound, readySound;
    int projectilecount = 1;
    float inaccuracy = 0.02f;
    float spreadNormal = 0.08f;
    float spreadAim = 0.02f;
    float force = 500;
    float damage = 50;
    float range = 100;
    float recoil = 0;  // 0.5, or 0.2 while aiming, set every frame
    Clip fireAnim;     // its length / fireAnimSpeed is the time between shots
    float fireAnimSpeed = 1.1f;
    Clip readyAnim, hideAnim;
    engine::Prefab shell;
    engine::Ref<engine::GameObject> shellPos;
    float shellejectdelay = 0;
    int ammo = 200;        // reserve
    int currentammo = 20;  // in the clip
    int clipSize = 20;     // set to currentammo before the first frame
    engine::Ref<engine::GameObject> muzzle;
    engine::Ref<engine::GameObject> muzzlesmoke;
    engine::Ref<engine::Camera> weaponcamera;
    engine::Ref<engine::GameObject> recoilCamera;
    float runXrotation = 20;
    float runYrotation = 0;
    engine::Vector3 runposition;
    float nextField = 0;
    float weaponnextfield = 0;
    engine::Vector3 wantedrotation;
    bool canaim = true;
    bool canfire = true;
    bool canreload = true;
    bool retract = false;
    bool isreloading = false;
    engine::Ref<engine::GameObject> grenadethrower;
    engine::Ref<engine::GameObject> meleeweapon;
    engine::Ref<engine::GameObject> rayfirer;
    engine::Ref<engine::GameObject> player;
    engine::Ref<raycastfire> weaponfirer;
    engine::Ref<playercontroller> playercontrol;
    engine::Ref<weaponselector> inventory;  // taken at the first draw
    engine::Ref<camerarotate> cameracontroller;
    engine::Ref<engine::Animation> myanimation;
    bool isAiming = false;
    engine::Ref<engine::Camera> camera2;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    virtual void fire() = 0;
    virtual void reload() = 0;
    // The draw; also run on every "doNormal".
    void onstart();
    void doRetract();
    void doNormal() { onstart(); }
    void pickAmmo(int n);

    engine::Routine flashthemuzzle();
    engine::Routine setThrowGrenade();
    engine::Routine setMelee();

    MESSAGE_TABLE(Firearm, engine::Behaviour, Receiver("doRetract", &Firearm::doRetract),
                  Receiver("doNormal", &Firearm::doNormal),
                  Receiver("pickAmmo", &Firearm::pickAmmo))

  protected:
    // An animation plays, or a shot's follow-up (pump, bolt) is still due.
    bool AnimationPlaying() const;
    static bool FireHeld();
    bool PlayerRunning() const;
    // Plays a clip on the own animation player, adding it first; an unset clip is logged.
    void PlayClip(const Clip& clip, const char* field, float playSpeed = 1);
    // Plays a sound once on a source at full volume; unset parts are skipped.
    static void PlayOnce(const engine::Ref<engine::AudioSource>& source, const Sound& sound);
    static float LengthOf(const Clip& clip) { return clip ? clip->length() : 0; }
    void ShowCrosshair(bool show);
    // The shot's common start: model kick, view kick, muzzle flash.
    void KickAndFlash(float kickMin, float kickMax);
    void KickAndFlash(float kickMin, float kickMax, const engine::Ref<engine::GameObject>& flash,
                      const engine::Ref<engine::GameObject>& smoke);
    engine::Routine FlashMuzzle(engine::Ref<engine::GameObject> flash,
                                engine::Ref<engine::GameObject> smoke);
    // Rays through the firer, projectilecount of them.
    void FireRays();
    // Creates `shell` at a case position and flicks it out.
    void EjectCase(const engine::Ref<engine::GameObject>& at);
    engine::Routine EjectCaseAfter(float delay, engine::Ref<engine::GameObject> at);
    // After the shot's clip: plays a follow-up clip and sound (pump, bolt), then ejects a case.
    engine::Routine ActionAfterShot(Clip clip, Sound sound, const char* field,
                                    bool ejectCase = true);
    void PlayShotSoundAndAnimation();
    // After a shot: its sound and clip, one round spent, and a reload once the clip is empty.
    void FinishShot();
    // Reload guards shared by the family.
    bool MayReload() const { return !AnimationPlaying() && canreload && !isreloading; }
    void LockForReload();
    void UnlockAfterReload();
    // The magazine swap's refill: the clip filled from the reserve, all at once.
    void RefillClip();

    // Hooks for the members' differences.
    virtual bool AimTogglesZoom() const { return true; }  // the aim extension's isZooming
    virtual bool UsesAimPose() const { return true; }
    virtual void AimChanged() {}
    virtual void ShowMagazine() {}
    virtual void AfterTilt() {}
    virtual void EndOfFrame() {}

    bool actionDue_ = false;
    bool reloadRefilled_ = false;   // the running reload has already filled the clip
    engine::Ref<ScopeView> scope_;  // a sight on the same object, which may hold the view

  private:
    void Zoom();
    void GrenadeAndMelee();
    void Pose(float step);
    void EmptyClip();
    void FireOrHideCrosshair();
    void RecoverCutRoutines();
};

// The clip-fed gun of the common case.
class genericShooter : public Firearm {
  public:
    Sound reloadSound;
    Clip reloadAnim;
    engine::Ref<engine::GameObject> clipShell;  // magazine, hidden during half of a reload

    void fire() override;
    void reload() override;
    engine::Routine setreload(float length);
    engine::Routine ejectshell(float delay);
    engine::Routine deactivateShell(float delay);

  protected:
    void ShowMagazine() override;
    // The clip-fed shot: kicks, rays, sound and clip, a case, and a reload when it runs dry.
    void Shoot(float kickMin, float kickMax);
    // The magazine swap paced by `clip`.
    void Reload(const Clip& clip, const Sound& sound, const char* field);
};

// Loads round by round and publishes GameMaster::isFiring to the enemies.
class revolver : public Firearm {
  public:
    Sound toreloadSound, reloadonceSound, reloadlastSound;
    Clip toreloadAnim, reloadonceAnim, reloadlastAnim;
    engine::Ref<engine::GameObject> bullet1, bullet2, bullet3, bullet4, bullet5, bullet6;
    Clip reloadB1Anim, reloadB2Anim, reloadB3Anim, reloadB4Anim, reloadB5Anim, reloadB6Anim;
    int bulletactivator = 6;  // rounds shown in the cylinder

    revolver() { recoil = 0.5f; }

    void fire() override;
    void reload() override;
    engine::Routine ejectshell(float delay);

  protected:
    void AfterTilt() override;
    void EndOfFrame() override;

  private:
    engine::Routine ReloadRoundByRound();
    const Clip& ChamberAnim(int loaded) const;
};

// On the weapon holder: lets the model lag behind fast turns and spring back.
class gunSpring : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> yrotator;
    engine::Ref<engine::GameObject> xrotator;
    float rotateamount = 10;
    engine::Vector3 wantedRotation;
    engine::Vector3 startRotation;
    float speed = 1;
    float curY = 0, curX = 0;
    float yposition = 0, xposition = 0;
    float oldY = 0, oldX = 0;
    float VelocityThreshold = 0.01f;
    float PositionThreshold = 0.01f;
    float y = 0, x = 0;
    float velocityY = 0, velocityX = 0;

    void Start() override;
    void Update() override;

  private:
    void Spring(float cur, float old, float& velocity, float& v, float& position) const;
};

}  // namespace game
