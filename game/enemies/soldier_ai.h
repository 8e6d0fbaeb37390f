#pragma once
// The enemy soldier's brain: patrols the level's waypoints, notices the player inside its sphere
// trigger and view cone, runs up and shoots rays from a fixed distance. Hit points and death come
// from the damage receivers on the same object.

#include <memory>

#include "engine/core/engine.h"
#include "engine/physics/raycast.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class NavMeshAgent;
class SphereCollider;
}  // namespace engine

namespace game {

class GameMaster;

// The layer the soldier's sight ray looks for by default.
inline constexpr int kSoldierSightLayer = 10;

class SoldierAI : public engine::Behaviour {
  public:
    enum State { kPatrolling = 1, kRunning = 2, kRunningShooting = 3, kStandShooting = 4 };

    int StateOfSoldier = 0;
    bool isTurnSoldierToPatrolling = false;
    engine::Ref<engine::Animator> animatorController;  // set on the template
    engine::Ref<engine::NavMeshAgent> nav;             // set on the template
    engine::Ref<engine::Transform> head;               // origin of the sight ray
    float patrolSpeed = 2;
    float runningSpeed = 4.5f;
    float fieldOfViewAngle = 210;  // full cone; 220 or 360 after the player's first contact
    float distanceWithPlayer = 0;
    bool PlayerFound = false;
    float DetectRange = 14;
    float FiringRange = 11;
    float stopingRange = 8;
    float RotationSpeedTop = 10;
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::Transform> BulletSpawnPoint;  // the muzzle
    engine::Ref<engine::GameObject> _MuzzleFlash;
    float Accuracy = 0.01f;
    float totalTimeForRayCast = 1;
    int layermask = 1 << kSoldierSightLayer;
    std::shared_ptr<const engine::AudioClip> FireSound;
    engine::Ref<engine::AudioSource> audioSource;
    // Kept on the template for its looks; the soldier's shots are rays.
    engine::Ref<engine::Transform> BulletSpawnPointForRealBullet;
    engine::Prefab Bullet;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    void Patrol();
    void RunningTowardPlayer();
    void RunningShootingTowardPlayer();
    void StandShooting();
    void FiringFromGun();

    int currentWaypoint() const { return curWaypoint; }

    MESSAGE_TABLE(SoldierAI, engine::Behaviour, Receiver("Patrol", &SoldierAI::Patrol),
                  Receiver("RunningTowardPlayer", &SoldierAI::RunningTowardPlayer),
                  Receiver("RunningShootingTowardPlayer", &SoldierAI::RunningShootingTowardPlayer),
                  Receiver("StandShooting", &SoldierAI::StandShooting),
                  Receiver("FiringFromGun", &SoldierAI::FiringFromGun))

  private:
    engine::Routine TurnSoldierToPatrolling();
    void FindLevelMaster();
    void SetAnimBools(bool standPatrol, bool canWalk, bool canTurn);
    void ShowMuzzleFlash(bool shown);
    void HurtPlayer(float amount);

    engine::Ref<GameMaster> gameMaster;
    int curWaypoint = 0;
    float minWaypointDistance = 2;
    engine::Ref<engine::SphereCollider> col;
    engine::RaycastHit hit;
    // Missing scene data is told once per soldier, not every frame.
    bool reportedNoWaypoint_ = false;
    bool reportedNoPlayer_ = false;
    bool reportedNoAgent_ = false;
    bool reportedNoMuzzle_ = false;
};

}  // namespace game
