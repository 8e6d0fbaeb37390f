/*
 * FinalAI chooses its behaviour each frame from state, which its own Damage receiver and the
 * sensors set to 1. While patrolling it sends the agent to randomly picked waypoints of the
 * GameMaster; while following it chases the player and works out CanShoot from the distance. It
 * also writes Robot_Gun::lookcheck, a single flag common to all guns, so the brain that updated
 * last decides its value. Patrollingpoints is independent of all this and walks its own list in a
 * loop.
 */
#include "game/enemies/robot_brain.h"

#include "engine/animation/animator.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "game/enemies/enemy_report.h"
#include "game/enemies/robot_parts.h"
#include "game/level/game_master.h"

namespace game {

using engine::Log;
using engine::Vector3;

namespace {

// Distance in the horizontal plane, both points lifted to the same height.
float PlanarDistance(Vector3 a, Vector3 b, float height) {
    // The shared height cancels out: (0, 5, 0) and (3, 0, 4) are 5 apart here whatever height is
    // passed. Waypoints above or below the robot's origin can therefore still be reached.
    a.y = height;
    b.y = height;
    return Vector3::Distance(a, b);
}

}  // namespace

void FinalAI::Awake() {
    nav = GetComponent<engine::NavMeshAgent>();
    if (!gameMaster) gameMaster = engine::FindObjectOfType<GameMaster>();
}

void FinalAI::Start() {
    if (!gameMaster) gameMaster = engine::FindObjectOfType<GameMaster>();
    // RandomWaypoint reads gameMaster unchecked, hence the test. Without a master the index stays
    // 0 and Patrol goes on looking for one.
    if (gameMaster) curWaypoint = RandomWaypoint();
    Log::Info("findinnnng");
    nav = GetComponent<engine::NavMeshAgent>();
    _player = engine::GameObject::FindWithTag("Player");
    if (_player) _target = _player->transform();
}

void FinalAI::Update() {
    if (state == 1) {
        Shoot();
        Robot_Gun::lookcheck = true;
    } else if (state == 0) {
        Patrol();
        Robot_Gun::lookcheck = false;
    }
}

int FinalAI::RandomWaypoint() const {
    auto count = static_cast<int>(gameMaster->EnemyWaypoints.size());
    // An empty list gives 0, which Patrol's range check then refuses.
    return count > 0 ? engine::Random::Range(0, count) : 0;
}

void FinalAI::SetAnimBool(const char* name, bool value) {
    if (anim) anim->SetBool(name, value);
}

void FinalAI::Patrol() {
    if (!nav) {
        ReportOnce(reportedNoAgent_,
                   "FinalAI on '" + name() + "': no NavMeshAgent, the robot stands still");
        return;
    }
    nav->speed = patrolSpeed;
    SetAnimBool("StandPatrol", true);
    SetAnimBool("CanWalk", false);
    SetAnimBool("CanTurn", false);
    if (!gameMaster) gameMaster = engine::FindObjectOfType<GameMaster>();
    const auto* points = gameMaster ? &gameMaster->EnemyWaypoints : nullptr;
    // Covers a missing master, an index outside the list and an unset entry. Past this point the
    // list is known not to be empty, so drawing a new index below is sound.
    if (points == nullptr || curWaypoint < 0 || curWaypoint >= static_cast<int>(points->size()) ||
        !points->at(static_cast<std::size_t>(curWaypoint))) {
        ReportOnce(reportedNoWaypoints_, "FinalAI on '" + name() + "': no enemy waypoint " +
                                             std::to_string(curWaypoint) + " to patrol to");
        return;
    }
    Vector3 waypoint = points->at(static_cast<std::size_t>(curWaypoint))->position();
    if (PlanarDistance(transform().position(), waypoint, 1) <= minWaypointDistance) {
        // The draw may return the waypoint just reached; the robot then stays until a later frame
        // draws another.
        curWaypoint = RandomWaypoint();
        const auto& next = points->at(static_cast<std::size_t>(curWaypoint));
        // curWaypoint already points at the unset entry, so the check above reports it on the next
        // call, and the robot picks no further waypoint while that entry stays unset.
        if (!next) return;  // told next frame
        waypoint = next->position();
    }
    nav->SetDestination(waypoint);
}

void FinalAI::Shoot() {
    // Covers a player that did not exist yet when Start ran.
    if (!_target) {
        _player = engine::GameObject::FindWithTag("Player");
        if (_player) _target = _player->transform();
    }
    if (!nav || !_target) {
        ReportOnce(reportedNoPlayer_,
                   "FinalAI on '" + name() + "': no player or no NavMeshAgent to follow with");
        return;
    }
    nav->stoppingDistance = stop_distance;
    Vector3 playerPosition = _target->position();
    nav->SetDestination(playerPosition);
    // Measured in all three dimensions, unlike the patrol distance, so a height difference counts.
    float d = Vector3::Distance(transform().position(), playerPosition);
    if (d > stop_distance) {
        Log::Info("Checkinnnng");
        SetAnimBool("CanWalk", true);
        SetAnimBool("CanTurn", false);
        CanWalk = true;
    } else {
        Log::Info("yooooCheckinnnng");
        SetAnimBool("CanWalk", false);
        SetAnimBool("CanTurn", true);
        CanTurn = true;
    }
    SetAnimBool("StandPatrol", false);
    // Independent of walking: with stop_distance 5 and shoot_distance 15, a robot 10 away walks
    // and may shoot, and one 4 away turns and may shoot.
    CanShoot = d <= shoot_distance;
}

void FinalAI::GetHitOn() {
    SetAnimBool("GetHit", true);
    // GetHitOff is called by its name, so renaming it means changing this string and the message
    // table too.
    Invoke("GetHitOff", 1.0f);
}

void FinalAI::GetHitOff() {
    SetAnimBool("GetHit", false);
}

// The amount is ignored because this class holds no hit points; the message only wakes it.
void FinalAI::Damage(float) {
    state = 1;
    isFollowingPlayer = true;
}

void Patrollingpoints::Awake() {
    nav = GetComponent<engine::NavMeshAgent>();
    // Taken once, so the list must be filled before Awake and keep its length. Three waypoints
    // give 2; an empty list gives -1, but Patrolling returns before using it.
    maxWaypoint = static_cast<int>(waypoints.size()) - 1;
}

void Patrollingpoints::Patrolling() {
    if (!nav || curWaypoint < 0 || curWaypoint >= static_cast<int>(waypoints.size()) ||
        !waypoints.at(static_cast<std::size_t>(curWaypoint))) {
        ReportOnce(reported_, "Patrollingpoints on '" + name() + "': no agent or no waypoint " +
                                  std::to_string(curWaypoint));
        return;
    }
    nav->speed = patrolSpeed;
    Vector3 waypoint = waypoints.at(static_cast<std::size_t>(curWaypoint))->position();
    if (PlanarDistance(transform().position(), waypoint, 0) <= minWaypointDistance) {
        // With three waypoints the index runs 0, 1, 2, 0.
        curWaypoint = curWaypoint >= maxWaypoint ? 0 : curWaypoint + 1;
        const auto& next = waypoints.at(static_cast<std::size_t>(curWaypoint));
        // The index stays on the unset entry, so the next call reports it and the patroller goes
        // no further while it is unset.
        if (!next) return;
        waypoint = next->position();
    }
    nav->SetDestination(waypoint);
}

}  // namespace game
