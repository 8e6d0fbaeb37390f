/*
 * Runs a soldier as a small state machine that picks patrol, chase or shooting each frame from two
 * inputs, PlayerFound and the distance to the player. The trigger callbacks own PlayerFound:
 * OnTriggerStay sets it after a cone test and a sight ray, OnTriggerExit clears it, and Update
 * only reads it. The state handlers set the animator flags and drive the agent, and the two
 * shooting ones end in FiringFromGun, which paces its rays with a timer. The level master supplies
 * the waypoints and, unless one is already set, the player.
 */
#include "game/enemies/soldier_ai.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "game/enemies/enemy_report.h"
#include "game/level/game_master.h"
#include "game/player/player_controller.h"

namespace game {

using engine::Log;
using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr int kFirstWaypointDraws = 23;  // the first waypoint comes from 0..22
constexpr float kShotInterval = 0.5f;
constexpr float kShotLength = 10000;
constexpr float kShotDamage = 50;
constexpr float kShotPush = 10;
constexpr float kPastThePlayer = 1;

// Where the sight ray aims: the middle of the other object's capsule, else its origin.
Vector3 CapsuleCentre(engine::GameObject& other) {
    // The centre is stored in the object's own space, so it has to pass through the transform to
    // become a world point.
    if (auto controller = other.GetComponent<engine::CharacterController>())
        return other.transform().TransformPoint(controller->center);
    if (auto capsule = other.GetComponent<engine::CapsuleCollider>())
        return other.transform().TransformPoint(capsule->center);
    return other.transform().position();
}

}  // namespace

void SoldierAI::Awake() {
    col = GetComponent<engine::SphereCollider>();
    audioSource = GetComponent<engine::AudioSource>();
}

void SoldierAI::Start() {
    minWaypointDistance = 2;
    if (isTurnSoldierToPatrolling) StartCoroutine(TurnSoldierToPatrolling());
    FindLevelMaster();
    // The draw does not know how many waypoints the level has, so Patrol checks the index against
    // the list before using it.
    curWaypoint = engine::Random::Range(0, kFirstWaypointDraws);
}

// Repeated from Update and other methods, so a master that appears after Start is still picked up.
// A player that is already set is kept.
void SoldierAI::FindLevelMaster() {
    if (!gameMaster) gameMaster = engine::FindObjectOfType<GameMaster>();
    if (!player && gameMaster) player = gameMaster->player;
}

engine::Routine SoldierAI::TurnSoldierToPatrolling() {
    // The state is written once, after the wait. Update overwrites it while the player is not
    // found or stands in a running or shooting range, so this value steers the soldier only
    // outside those ranges.
    co_await engine::RealSeconds(2.0);
    StateOfSoldier = kPatrolling;
}

void SoldierAI::Update() {
    FindLevelMaster();
    if (player) {
        distanceWithPlayer =
            Vector3::Distance(player->transform().position(), transform().position());
    }
    // Until the player is found the state is forced back to patrolling at any distance, so a
    // trigger exit ends a chase on the next Update.
    if (!PlayerFound) {
        StateOfSoldier = kPatrolling;
        Patrol();
        return;
    }
    const float d = distanceWithPlayer;
    if (FiringRange <= d && d <= DetectRange) {
        StateOfSoldier = kRunning;
        RunningTowardPlayer();
        return;
    }
    if (d <= stopingRange) {
        StateOfSoldier = kStandShooting;
        StandShooting();
        return;
    }
    // Reached when neither range above matched: between stopingRange and FiringRange, or beyond
    // DetectRange. The last state carries on. With the default 8, 11 and 14, a running soldier
    // keeps running at 9.5 until it is within 8, while one that stands shooting stays put at 9.5
    // until the player is 11 away.
    switch (StateOfSoldier) {
        case kPatrolling:
            Patrol();
            break;
        case kRunning:
            RunningTowardPlayer();
            break;
        case kRunningShooting:
            RunningShootingTowardPlayer();
            break;
        case kStandShooting:
            StandShooting();
            break;
        default:
            break;
    }
}

void SoldierAI::SetAnimBools(bool standPatrol, bool canWalk, bool canTurn) {
    if (!animatorController) return;
    animatorController->SetBool("StandPatrol", standPatrol);
    animatorController->SetBool("CanWalk", canWalk);
    animatorController->SetBool("CanTurn", canTurn);
}

// Patrol and RunningTowardPlayer switch the flash off and FiringFromGun switches it on, so once
// lit it stays on between shots until the soldier patrols or runs again.
void SoldierAI::ShowMuzzleFlash(bool shown) {
    if (_MuzzleFlash) _MuzzleFlash->SetActive(shown);
}

void SoldierAI::Patrol() {
    SetAnimBools(true, false, false);
    ShowMuzzleFlash(false);
    if (!nav) {
        ReportOnce(reportedNoAgent_, "SoldierAI on '" + name() + "': no NavMeshAgent to walk with");
        return;
    }
    nav->speed = patrolSpeed;
    nav->Resume();
    FindLevelMaster();
    const auto* points = gameMaster ? &gameMaster->EnemyWaypoints : nullptr;
    const auto count = points != nullptr ? static_cast<int>(points->size()) : 0;
    // The order of the tests matters: without a master the count is 0, so every index fails the
    // range test before the null list is touched.
    if (curWaypoint < 0 || curWaypoint >= count ||
        !points->at(static_cast<std::size_t>(curWaypoint))) {
        ReportOnce(reportedNoWaypoint_, "SoldierAI on '" + name() + "': no enemy waypoint " +
                                            std::to_string(curWaypoint) + " to patrol to");
        return;
    }
    Vector3 waypoint = points->at(static_cast<std::size_t>(curWaypoint))->position();
    Vector3 here = transform().position();
    // Both heights are set to 1, so only the flat distance counts: from (3, 0, 2.5) to (3, 5, 4)
    // is 1.5, which is within 2 and counts as arrived.
    if (Vector3::Distance({here.x, 1, here.z}, {waypoint.x, 1, waypoint.z}) <=
        minWaypointDistance) {
        curWaypoint = engine::Random::Range(0, count);
        const auto& next = points->at(static_cast<std::size_t>(curWaypoint));
        if (!next) return;  // told next frame
        waypoint = next->position();
    }
    nav->SetDestination(waypoint);
}

void SoldierAI::RunningTowardPlayer() {
    SetAnimBools(false, true, false);
    ShowMuzzleFlash(false);
    if (!nav) return;
    nav->speed = runningSpeed;
    nav->Resume();
    if (player) nav->SetDestination(player->transform().position());
}

// Leaves the agent's speed as the previous handler set it.
void SoldierAI::RunningShootingTowardPlayer() {
    SetAnimBools(false, true, false);
    if (nav) {
        nav->Resume();
        if (player) nav->SetDestination(player->transform().position());
    }
    FiringFromGun();
}

void SoldierAI::StandShooting() {
    SetAnimBools(false, false, true);
    if (player) {
        Vector3 toPlayer = player->transform().position() - transform().position();
        // A zero vector has no direction to look along, so the turn is skipped when both stand on
        // the same point.
        if (toPlayer.sqrMagnitude() > 0) {
            // Covers a fraction of the remaining angle each frame: at speed 10 and a 0.02 s frame
            // that is 0.2, so the turn slows as it closes in.
            transform().SetRotation(
                Quaternion::Slerp(transform().rotation(), Quaternion::LookRotation(toPlayer),
                                  RotationSpeedTop * engine::Time::deltaTime()));
        }
    }
    // The agent stays stopped until one of the moving handlers calls Resume.
    if (nav) nav->Stop();
    FiringFromGun();
}

// Takes the player from the level master, not from the player field, and needs the
// playercontroller on that very object. The amount comes straight off its hit points, with no
// lower limit here.
void SoldierAI::HurtPlayer(float amount) {
    FindLevelMaster();
    auto body = gameMaster && gameMaster->player
                    ? gameMaster->player->GetComponent<playercontroller>()
                    : engine::Ref<playercontroller>();
    if (!body) {
        ReportOnce(reportedNoPlayer_,
                   "SoldierAI on '" + name() + "': no level master player to hurt");
        return;
    }
    body->hitpoints -= amount;
}

void SoldierAI::FiringFromGun() {
    if (!BulletSpawnPoint) {
        ReportOnce(reportedNoMuzzle_, "SoldierAI on '" + name() + "': no muzzle to shoot from");
        return;
    }
    // The sideways offsets are set against a forward part of 1, so an Accuracy of 0.01 tilts the
    // shot by up to about 0.57 degrees on each axis. They are drawn on every call, shot or not.
    const Vector3 local(engine::Random::Range(-Accuracy, Accuracy),
                        engine::Random::Range(-Accuracy, Accuracy), 1);
    const Vector3 direction = BulletSpawnPoint->TransformDirection(local);

    // The timer runs only while a shooting handler calls this. It starts at 1, so the first shot
    // needs just over a second of shooting time, and later ones follow about every 0.5 s.
    totalTimeForRayCast -= engine::Time::deltaTime();
    if (!(totalTimeForRayCast < 0)) return;
    totalTimeForRayCast = kShotInterval;

    if (engine::Physics::Raycast(BulletSpawnPoint->position(), direction.normalized(), hit,
                                 kShotLength, engine::kDefaultRaycastLayers)) {
        Log::Info("hittingggg");
        ShowMuzzleFlash(true);
        HurtPlayer(kShotDamage);
        if (hit.gameObject && hit.gameObject->CompareTag("Player")) {
            ShowMuzzleFlash(true);
            HurtPlayer(kShotDamage);
        }
        if (hit.rigidbody) hit.rigidbody->AddForceAtPosition(direction * kShotPush, hit.point);
    }
    if (audioSource && FireSound) audioSource->PlayOneShot(FireSound);
}

void SoldierAI::OnTriggerStay(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    engine::Transform& self = transform();
    const Vector3 toOther = other.transform().position() - self.position();
    // A full cone sees all around, the point straight behind included.
    const bool inCone = fieldOfViewAngle >= 360.0f ||
                        Vector3::Angle(toOther, self.forward()) < fieldOfViewAngle * 0.5f;
    // Once the player is found no more sight rays are cast: stepping out of the cone or behind
    // cover does not lose it, only leaving the trigger does.
    if (inCone && !PlayerFound && head && col) {
        const Vector3 from = head->position();
        const Vector3 toCentre = CapsuleCentre(other.gameObject()) - from;
        // The ray stops just past the player: what lies beyond cannot hide it.
        const float reach = std::min(col->radius, toCentre.magnitude() + kPastThePlayer);
        engine::RaycastHit seen;
        if (engine::Physics::Raycast(from, toCentre.normalized(), seen, reach, layermask) &&
            seen.gameObject && seen.gameObject->CompareTag("Player")) {
            Log::Info("Player Entered in Raycast");
            PlayerFound = true;
        }
    }
    // Written after the cone test, so it counts from the next call. The first contact uses the
    // default 210, which is 105 degrees to each side; later calls use 110, or all round while
    // isFiring is set.
    fieldOfViewAngle = GameMaster::isFiring ? 360.0f : 220.0f;
}

void SoldierAI::OnTriggerExit(engine::Collider& other) {
    if (other.CompareTag("Player")) PlayerFound = false;
}

}  // namespace game
