#pragma once
// The moving parts of a robot: the simple chaser, the turret top that tracks the player while the
// brain follows, and the gun that aims at the player and casts its shot ray.

#include <memory>

#include "engine/core/engine.h"
#include "engine/physics/raycast.h"

namespace engine {
class Animator;
class NavMeshAgent;
class AudioClip;
class CharacterController;
class Light;
class ParticleSystem;
}  // namespace engine

namespace game {

class FinalAI;

class Robot_Move : public engine::Behaviour {
  public:
    bool CanShoot = false;
    float stop_distance = 0;
    float shoot_distance = 0;

    void Start() override;
    void Update() override;

  private:
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::GameObject> _player;
    engine::Ref<engine::Transform> _target;
    bool reported_ = false;
};

class Robot_RotateTop : public engine::Behaviour {
  public:
    float RotationSpeedTop = 0;
    engine::Ref<engine::Transform> top;  // set on the template

    void Start() override;
    void Update() override;

  private:
    engine::Ref<engine::Transform> target;
    engine::Ref<FinalAI> finalAI;
    bool reported_ = false;
};

class Robot_Gun : public engine::Behaviour {
  public:
    float RateOfSpeed = 0.5f;
    float _rateofSpeed = 0;
    float timeout = 0.2f;
    float Accuracy = 0.01f;  // half-width of the random spread
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::Transform> spawn;  // the muzzle; set on the template
    float currentdistance = 0;
    std::shared_ptr<const engine::AudioClip> Shoot;
    engine::Ref<engine::ParticleSystem> _MuzzleFlash;
    engine::Ref<engine::Light> _Light;
    engine::Ref<FinalAI> robot_move;
    // A shot that strikes the player hurts it through its "Damage" receiver, at most once per
    // hitInterval seconds of game time per gun, so a robot wears the player down, not at once.
    // Only a robot that fights hurts: one whose brain (robot_move, else the one above the gun)
    // follows the player, or a gun with no brain at all.
    float hitDamage = 30;
    float hitInterval = 1;

    // Whether guns may turn towards the player; every robot brain writes it each frame.
    static inline bool lookcheck = false;

    void Update() override;

  private:
    void HitPlayer(engine::GameObject& struck);
    bool Fighting();
    // False when the shot's line passes clear of the player's capsule, its only collider: such a
    // shot strikes something else, which does nothing, so no ray is cast for it.
    bool MayStrikePlayer(engine::Vector3 from, engine::Vector3 direction);
    engine::Ref<engine::CharacterController> playerCapsule_;
    engine::GameObject* capsuleOf_ = nullptr;  // the player the capsule was looked up on
    bool capsuleIsAllOfPlayer_ = false;

    engine::RaycastHit hit;
    float nextHitTime_ = 0;
    bool reported_ = false;
};

}  // namespace game
