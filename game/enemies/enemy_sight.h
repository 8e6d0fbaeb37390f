#pragma once
// The sensors that wake a robot brain: a view cone on a sphere trigger with a line-of-sight ray,
// and a plain trigger volume that wakes it when any body (not a sensor, not the robot itself)
// touches it.

#include "engine/core/engine.h"

namespace engine {
class Animator;
class NavMeshAgent;
class SphereCollider;
}  // namespace engine

namespace game {

class FinalAI;

class EnemySight : public engine::Behaviour {
  public:
    float fieldOfViewAngle = 170;  // full cone in degrees
    float shootingRange = 5;
    bool playerSeen = false;
    bool playerInShootingRange = false;
    bool playerHeard = false;
    engine::Vector3 lastPlayerPosition;

    void Awake() override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

  private:
    // Where the line-of-sight ray aims: the middle of the player's capsule when it has one.
    engine::Vector3 PlayerAimPoint() const;

    engine::Ref<engine::NavMeshAgent> nav;
    engine::Ref<engine::SphereCollider> col;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::GameObject> player;
    engine::Ref<FinalAI> brain_;
    bool reported_ = false;
};

class PlayerDetect : public engine::Behaviour {
  public:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

  private:
    bool HaveBrain();
    // Whether a contact counts: a body that is not part of this robot.
    bool Touches(engine::Collider& other);

    engine::Ref<FinalAI> finalAI;
    bool reported_ = false;
};

}  // namespace game
