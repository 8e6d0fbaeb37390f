#pragma once
// Everything hurt through the "Damage" message that is not part of a larger behaviour: the
// enemies' hit-point pool and its per-collider forwarder, destructible props, and companions.

#include "engine/core/engine.h"

namespace engine {
class Animation;
}

namespace game {

// Pushes every rigid body whose colliders overlap the sphere, once per overlapping collider.
void PushRigidbodiesAround(engine::Vector3 centre, float radius, float power);

class DamageManager : public engine::Behaviour {
  public:
    float hitpoints = 100;
    engine::Prefab spawnobject;  // remains, placed with the object's pose
    engine::Prefab explosion;    // placed at the object's position, no rotation
    float radius = 3;
    float power = 100;
    int ab = 1;  // 1: death not yet counted; 2: counted

    void ApplyDamage(float damage) { hitpoints -= damage; }
    void Update() override;
};

// On each hit collider of an enemy: scales hits and hands them to the enemy's pool.
class BodyPartDamage : public engine::Behaviour {
  public:
    engine::Ref<DamageManager> damageManager;
    float partDamage = 0;

    void Damage(float amount);
    float lastScaledDamage() const { return temppp; }

    MESSAGE_TABLE(BodyPartDamage, engine::Behaviour, Receiver("Damage", &BodyPartDamage::Damage))

  private:
    float temppp = 0;
};

class crate : public engine::Behaviour {
  public:
    float hitpoints = 100;
    engine::Prefab spawnobject;
    float radius = 3;
    float power = 100;

    void Damage(float amount) { hitpoints -= amount; }
    void Update() override;

    MESSAGE_TABLE(crate, engine::Behaviour, Receiver("Damage", &crate::Damage))
};

class explosive : public engine::Behaviour {
  public:
    float hitpoints = 100;
    engine::Prefab spawnobject;
    engine::Prefab explosion;
    float radius = 3;
    float power = 100;

    void Damage(float amount) { hitpoints -= amount; }
    void Update() override;

    MESSAGE_TABLE(explosive, engine::Behaviour, Receiver("Damage", &explosive::Damage))
};

class breakablelight : public engine::Behaviour {
  public:
    float hitpoints = 50;
    engine::Prefab brokenobject;

    void Damage(float amount) { hitpoints -= amount; }
    void Update() override;

    MESSAGE_TABLE(breakablelight, engine::Behaviour, Receiver("Damage", &breakablelight::Damage))
};

// Plays "Death" and removes its object 3 s after its first frame.
class DeathAnimation : public engine::Behaviour {
  public:
    engine::Ref<engine::Animation> Anim;
    void Start() override;
};

// Turns its object to face the player, found by tag when not set.
class LookAt : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> player;
    void Update() override;
};

// A placeholder component with no behaviour.
class DeerHealth : public engine::Behaviour {};

}  // namespace game
