#pragma once
// The robot's two-state brain (patrol the level's waypoints, then follow and shoot for good) and
// the stand-alone patroller that walks its own waypoint list in order.

#include <vector>

#include "engine/core/engine.h"

namespace engine {
class Animator;
class NavMeshAgent;
}  // namespace engine

namespace game {

class GameMaster;

class FinalAI : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> anim;  // set on the template
    int state = 0;                       // 0 patrolling, 1 following; other values idle
    bool CanShoot = false;
    bool CanWalk = false;  // set once the following robot walks; never reset
    bool CanTurn = false;  // set once the following robot turns; never reset
    float stop_distance = 0;
    float shoot_distance = 0;
    float patrolSpeed = 2;
    float minWaypointDistance = 0.1f;
    bool isFollowingPlayer = false;
    engine::Ref<GameMaster> gameMaster;

    void Awake() override;
    void Start() override;
    void Update() override;

    void Patrol();
    void Shoot();
    void GetHitOn();
    void GetHitOff();
    // A hit wakes the brain as a touch would: a robot shot from behind turns to fight.
    void Damage(float amount);

    int currentWaypoint() const { return curWaypoint; }

    MESSAGE_TABLE(FinalAI, engine::Behaviour, Receiver("GetHitOn", &FinalAI::GetHitOn),
                  Receiver("GetHitOff", &FinalAI::GetHitOff), Receiver("Damage", &FinalAI::Damage))

  private:
    void SetAnimBool(const char* name, bool value);
    int RandomWaypoint() const;

    engine::Ref<engine::NavMeshAgent> nav;
    engine::Ref<engine::GameObject> _player;
    engine::Ref<engine::Transform> _target;
    int curWaypoint = 0;
    // Missing scene data is told once per robot, not every frame.
    bool reportedNoWaypoints_ = false;
    bool reportedNoPlayer_ = false;
    bool reportedNoAgent_ = false;
};

class Patrollingpoints : public engine::Behaviour {
  public:
    float patrolSpeed = 2;
    std::vector<engine::Ref<engine::Transform>> waypoints;
    float minWaypointDistance = 0.1f;

    void Awake() override;
    void Update() override { Patrolling(); }
    void Patrolling();

    int currentWaypoint() const { return curWaypoint; }

  private:
    engine::Ref<engine::NavMeshAgent> nav;
    int curWaypoint = 0;
    int maxWaypoint = -1;
    bool reported_ = false;
};

}  // namespace game
