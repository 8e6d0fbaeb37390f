#pragma once
// Enemies that wander around where they started, steering off walls with feeler rays: the
// creeper runs at the player it sees and strikes through its attack animation; the trooper
// stops and watches the player along a clear ray. Both take "Damage" with hurt sounds and leave
// remains pushed away from the killing shot.

#include <memory>
#include <vector>

#include "engine/core/engine.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class NavMeshAgent;
}  // namespace engine

namespace game {

// What the creeper and the trooper share: fields, wander step, receivers and death.
class WanderingEnemy : public engine::Behaviour {
  public:
    float wanderRadius = 0;
    float wanderTimer = 0;
    float hitpoints = 100;
    engine::Prefab spawnobject;  // remains
    float walkspeed = 2;
    float runspeed = 5;
    float viewangle = 60;  // half the view cone, degrees
    float viewdistance = 20;
    float attackdistance = 1.5f;
    std::vector<std::shared_ptr<const engine::AudioClip>> hurtSounds;  // slot 0: played last
    int mask = 0;  // layers the wall feelers (and the trooper's sight ray) hit
    float walltreshold = 2;

    // A random point of the navigation mesh near origin (infinite when none is within dist).
    static engine::Vector3 RandomNavSphere(engine::Vector3 origin, float dist, int layermask);

    void Awake() override;
    void Start() override;

    void Damage(float amount);
    void hitvector(engine::Vector3 point) { hitreactionVector = point; }

    engine::Vector3 startPosition() const { return startposition; }
    engine::Vector3 hitReactionPoint() const { return hitreactionVector; }

    MESSAGE_TABLE(WanderingEnemy, engine::Behaviour, Receiver("Damage", &WanderingEnemy::Damage),
                  Receiver("hitvector", &WanderingEnemy::hitvector))

  protected:
    // "gethit" is true for exactly the frame after each change of the hit points.
    void UpdateGetHit();
    // At no hit points: remains, a push away from the last hit point, removal. True when dead.
    bool DieIfOutOfHitPoints(float pushForce);
    // Feelers off walls, then a new random target around the start point when the timer is up.
    void dowander();
    // Turns about the vertical axis towards direction, a little each frame.
    void TurnTowards(engine::Vector3 direction);
    // The player within the cone and range; `toPlayer` is aimed half a unit above its origin.
    bool PlayerInSight(engine::Vector3& toPlayer) const;

    engine::Ref<engine::Transform> target;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::AudioSource> myaudio;
    float timer = 0;
    float oldhitpoints = 0;
    engine::Vector3 hitreactionVector;
    engine::Vector3 startposition;
    bool reportedNoAgent_ = false;

  private:
    void ApplyTurn(float degrees);
};

class creeper : public WanderingEnemy {
  public:
    void Update() override;
    // Called by the attack clip's event at the blow.
    void Attack();

    MESSAGE_TABLE(creeper, WanderingEnemy, Receiver("Attack", &creeper::Attack))
};

class TrooperNPC : public WanderingEnemy {
  public:
    engine::Ref<engine::Transform> lefthandtarget;  // for the hand pose; not used here

    void Update() override;
    // Root motion moves the agent: its velocity becomes the animation's displacement.
    void OnAnimatorMove();
    void OnAnimatorIK(int layer);

    float lookWeight() const { return lookweight; }

    MESSAGE_TABLE(TrooperNPC, WanderingEnemy,
                  Receiver("OnAnimatorMove", &TrooperNPC::OnAnimatorMove),
                  Receiver("OnAnimatorIK", &TrooperNPC::OnAnimatorIK))

  private:
    float lookweight = 0;
    bool reportedNoPlayer_ = false;
};

}  // namespace game
