#pragma once
// NavMeshAgent: walks its object along navigation-mesh paths, avoiding the other agents.
// While enabled on an active object it is a member of the scene's crowd (NavMesh); the crowd
// moves it after Update, in game time, and it leaves the crowd when disabled or destroyed.

#include "DetourNavMesh.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class NavMesh;

enum class ObstacleAvoidanceType {
    NoObstacleAvoidance,
    LowQualityObstacleAvoidance,
    MedQualityObstacleAvoidance,
    GoodQualityObstacleAvoidance,
    HighQualityObstacleAvoidance,
};

class NavMeshAgent : public Behaviour {
  public:
    // Tuning, read by the crowd every frame.
    float speed = 3.5f;           // top speed, metres per second
    float acceleration = 8.0f;    // metres per second squared, also used to brake
    float angularSpeed = 120.0f;  // degrees per second of automatic turning
    // The agent brakes so as to stop this far from its destination (along the path).
    float stoppingDistance = 0.0f;
    bool isStopped = false;      // brakes and stays put, keeping its path
    bool updateRotation = true;  // turn the object to face its motion
    // Move the object; when off, the simulation runs alone (nextPosition) and the object is
    // snapped to it when this is switched back on.
    bool updatePosition = true;
    float baseOffset = 0.0f;  // height of the object's origin above the mesh
    float radius = 0.5f;
    float height = 2.0f;
    ObstacleAvoidanceType obstacleAvoidanceType =
        ObstacleAvoidanceType::HighQualityObstacleAvoidance;

    void Stop() { isStopped = true; }
    void Resume() { isStopped = false; }

    // Heads for the mesh point nearest to target (a point off the mesh, or one that cannot be
    // reached, leads as close as the mesh allows). False when the agent is not on a mesh or
    // no mesh point lies near the target; the previous destination then stays.
    bool SetDestination(Vector3 target);
    // The mesh point the agent is heading for (its position when it has no destination).
    Vector3 destination() const;
    void ResetPath();

    bool isOnNavMesh() const;
    bool hasPath() const;
    // A path asked for but not yet computed (it may be waiting for the per-frame budget).
    bool pathPending() const;
    // Along the path to the destination; 0 without a destination, infinite while unknown.
    float remainingDistance() const;

    Vector3 velocity() const;
    // Moves the agent with this velocity in the next crowd step (root motion uses it).
    void SetVelocity(Vector3 v);
    Vector3 desiredVelocity() const;

    // The simulated position of the object's origin (the object follows it with updatePosition).
    Vector3 nextPosition() const;
    // Moves the simulated position towards p, staying on the mesh.
    void SetNextPosition(Vector3 p);
    // Teleports to the mesh point nearest to position, keeping the destination.
    bool Warp(Vector3 position);

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class NavMesh;

    Vector3 FeetFromTransform() const;
    // Per-frame callers would flood the log; each problem is told once per agent.
    void WarnOnce(bool& warned, const char* text);

    NavMesh* system_ = nullptr;  // set while registered
    int crowdIndex_ = -1;

    // The destination as asked, its mesh point and the mesh point of the last path request.
    bool hasDestination_ = false;
    Vector3 requestedDestination_;
    Vector3 mappedDestination_;
    dtPolyRef mappedRef_ = 0;
    bool destinationDirty_ = false;
    bool needsPlan_ = false;
    bool planned_ = false;
    Vector3 plannedDestination_;
    float remaining_ = 0;

    bool hasVelocityOverride_ = false;
    Vector3 velocityOverride_;
    Vector3 feetBeforeStep_;
    // Steps left to wait in a crush; the last one is a try to move on. While it waits the crowd
    // agent is parked: left out of the crowd's step, an obstacle the others keep clear of.
    int crushWait_ = 0;
    int crushWaits_ = 0;  // waits in a row without finding a way on
    bool parked_ = false;
    void ForgetCrush() {
        crushWait_ = 0;
        crushWaits_ = 0;
    }
    Vector3 lastWrittenPosition_;
    bool wasUpdatingPosition_ = true;
    bool warnedPlacement_ = false;
    bool warnedDestination_ = false;
};

}  // namespace engine
