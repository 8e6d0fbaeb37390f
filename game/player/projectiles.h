#pragma once
// What the player throws and shoots as bodies: the grenade thrower and its grenades, the fire
// bottle, rockets and arrows.

#include <memory>

#include "engine/core/engine.h"

namespace engine {
class Animation;
class AudioClip;
class AudioSource;
class Rigidbody;
}  // namespace engine

namespace game {

// The grenade count of the player's inventory, the part the thrower reads and spends. The
// inventory (`weaponselector`) derives from it, so the thrower finds it on the player object.
class GrenadeInventory : public engine::Behaviour {
  public:
    int grenade = 0;
};

// On the grenade-thrower hand: throws `projectile` on the "throwstuff" broadcast.
class throwgrenade : public engine::Behaviour {
  public:
    float throwforce = 200;
    float ejectdelay = 1;
    float lastLaunch = 0;  // kept for scene data; nothing reads it
    engine::Prefab projectile;
    std::shared_ptr<const engine::AudioClip> throwSound;
    engine::Ref<engine::AudioSource> myAudioSource;
    engine::Ref<engine::GameObject> player;      // found by the name "playerController"
    engine::Ref<GrenadeInventory> inventory;     // taken from player
    engine::Ref<engine::Animation> myanimation;  // own animation player when left empty

    void Awake() override;
    void throwstuff();

    MESSAGE_TABLE(throwgrenade, engine::Behaviour,
                  Receiver("throwstuff", &throwgrenade::throwstuff))

  private:
    engine::Routine LaunchAfterDelay();
};

// Explodes `waitTime` after it is created, whatever hits it.
class grenade : public engine::Behaviour {
  public:
    engine::Prefab explosion;
    float waitTime = 2;
    float hitpoints = 50;

    void Start() override;
    void Damage(float amount) { hitpoints -= amount; }

    MESSAGE_TABLE(grenade, engine::Behaviour, Receiver("Damage", &grenade::Damage))

  private:
    engine::Routine ExplodeAfterWait();
};

// Breaks into fire on its first collision.
class molotovcocktail : public engine::Behaviour {
  public:
    engine::Prefab explosion;  // the fire
    float waitTime = 2;        // kept for scene data; nothing reads it
    float hitpoints = 50;
    engine::Prefab brokenmodel;

    void OnCollisionEnter(const engine::Collision& collision) override;
    void Damage(float amount) { hitpoints -= amount; }

    MESSAGE_TABLE(molotovcocktail, engine::Behaviour, Receiver("Damage", &molotovcocktail::Damage))

  private:
    bool broken_ = false;
};

// Accelerates along its nose and explodes on its first contact; gone after `waitTime` anyway.
class rocket : public engine::Behaviour {
  public:
    float speed = 100;
    engine::Prefab explosion;
    float waitTime = 5;

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

  private:
    engine::Ref<engine::Rigidbody> body_;
    bool exploded_ = false;
};

// Flies along its nose, hurts what it strikes and stays stuck in it.
class arrow : public engine::Behaviour {
  public:
    float speed = 100;
    float damage = 50;

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    bool isStuck() const { return stuck_; }

  private:
    engine::Ref<engine::Rigidbody> body_;
    bool stuck_ = false;
};

}  // namespace game
