/*
 * Robot_Move chases the player, Robot_RotateTop turns the upper part towards it, and Robot_Gun
 * aims, traces and hurts. The last two depend on FinalAI: the top turns, and a gun with a brain
 * above it does harm, only while isFollowingPlayer is set. Each frame the gun measures the
 * distance, may turn, draws a scattered direction, drops shots that cannot meet the player and
 * casts a ray for the rest. Damage is limited by time, not by the number of shots.
 */
#include "game/enemies/robot_parts.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "game/enemies/enemy_report.h"
#include "game/enemies/robot_brain.h"

namespace game {

using engine::Log;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Beyond this the gun turns to face the player; within it, it keeps its rotation.
constexpr float kGunTurnDistance = 10;
// The gun casts no ray at a player this far or farther.
constexpr float kGunRange = 30;
// The gun's shot matters only where it meets the player, who stands within kGunRange of the gun:
// the ray goes as far as the player's body can reach from there, not across the whole level.
constexpr float kShotReachBeyondPlayer = 5;

engine::Ref<engine::Transform> PlayerTransform() {
    auto player = engine::GameObject::FindWithTag("Player");
    return player ? engine::Ref<engine::Transform>(player->transform())
                  : engine::Ref<engine::Transform>();
}

}  // namespace

void Robot_Move::Start() {
    anim = GetComponent<engine::Animator>();
    agent = GetComponent<engine::NavMeshAgent>();
    _player = engine::GameObject::FindWithTag("Player");
    // Update does not search again, so a player that appears after Start is not chased.
    if (_player) target = _target = _player->transform();
}

void Robot_Move::Update() {
    if (!agent || !_target) {
        ReportOnce(reported_,
                   "Robot_Move on '" + name() + "': no NavMeshAgent or no player to chase");
        return;
    }
    Vector3 playerPosition = _target->position();
    agent->stoppingDistance = stop_distance;
    agent->SetDestination(playerPosition);
    float d = Vector3::Distance(transform().position(), playerPosition);
    if (anim) {
        // Exactly one of the two flags is true at a time; a robot standing exactly at
        // stop_distance turns.
        anim->SetBool("CanWalk", d > stop_distance);
        anim->SetBool("CanTurn", d <= stop_distance);
    }
    CanShoot = d <= shoot_distance;
}

void Robot_RotateTop::Start() {
    finalAI = GetComponent<FinalAI>();
    target = PlayerTransform();
}

void Robot_RotateTop::Update() {
    if (!finalAI || !finalAI->isFollowingPlayer) return;
    if (!top || !target) {
        ReportOnce(reported_, "Robot_RotateTop on '" + name() + "': no top or no player");
        return;
    }
    Vector3 toPlayer = target->position() - top->position();
    if (toPlayer.sqrMagnitude() == 0) return;  // no direction to look along
    // The step is a share of the angle still left: at speed 2 and a frame of 0.02 s it covers 4
    // percent, so the turn slows as it closes in.
    top->SetRotation(Quaternion::Slerp(top->rotation(), Quaternion::LookRotation(toPlayer),
                                       RotationSpeedTop * engine::Time::deltaTime()));
}

void Robot_Gun::Update() {
    if (!player) player = engine::GameObject::FindWithTag("Player");
    if (!player) return;

    Vector3 playerPosition = player->transform().position();
    currentdistance = Vector3::Distance(transform().position(), playerPosition);
    // Comes before the range test, so a gun beyond kGunRange still follows the player while
    // lookcheck is set.
    if (currentdistance > kGunTurnDistance && lookcheck) transform().LookAt(playerPosition);
    if (currentdistance >= kGunRange) return;
    if (!spawn) {
        ReportOnce(reported_, "Robot_Gun on '" + name() + "': no muzzle to shoot from");
        return;
    }

    // The offsets are relative to one unit forward: an Accuracy of 0.1 can miss by up to 2 units
    // along each axis at 20 units. Larger values scatter more, and 0 shoots straight.
    Vector3 local(engine::Random::Range(-Accuracy, Accuracy),
                  engine::Random::Range(-Accuracy, Accuracy), 1);
    Vector3 direction = spawn->TransformDirection(local);
    _rateofSpeed = 0;
    timeout = 0;
    // A cheap geometric test that spares the physics ray when the shot would pass the player by.
    if (!MayStrikePlayer(spawn->position(), direction.normalized())) return;
    if (engine::Physics::Raycast(spawn->position(), direction.normalized(), hit,
                                 currentdistance + kShotReachBeyondPlayer,
                                 engine::kDefaultRaycastLayers) &&
        hit.gameObject && hit.gameObject->CompareTag("Player")) {
        Log::Info("hittingggg");
        HitPlayer(*hit.gameObject);
    }
}

// Answers false only when a miss is certain, and true whenever the player's shape is not fully
// known. That needs a capsule that is the player's only collider; the finding is kept until player
// refers to another object, so colliders added to the same player later go unnoticed. The
// direction must have unit length.
bool Robot_Gun::MayStrikePlayer(Vector3 from, Vector3 direction) {
    if (capsuleOf_ != player.get()) {
        capsuleOf_ = player.get();
        playerCapsule_ = player->GetComponent<engine::CharacterController>();
        capsuleIsAllOfPlayer_ =
            playerCapsule_ && player->GetComponents<engine::Collider>().size() == 1;
    }
    if (!capsuleIsAllOfPlayer_ || !playerCapsule_) return true;
    const engine::CharacterController& capsule = *playerCapsule_;
    const engine::Transform& body = capsule.transform();
    const Vector3 scale = body.lossyScale();
    // The largest axis is used so that the sphere still holds a capsule stretched unevenly. Height
    // 2, radius 0.5, skin 0.08 and scale 1 give a reach of 1.33.
    const float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    // A sphere round the whole capsule, with room to spare.
    const float reach =
        (std::max(capsule.height * 0.5f, capsule.radius) + capsule.skinWidth) * largest + 0.25f;
    const Vector3 toCentre = body.TransformPoint(capsule.center) - from;
    // Finds the point of the ray nearest the centre, held at the muzzle when the player is behind
    // it. With a reach of 1.33, a centre 10 ahead and 1 aside passes, while one 2 aside is
    // dropped.
    const float along = std::max(0.0f, Vector3::Dot(toCentre, direction));
    return (toCentre - direction * along).sqrMagnitude() <= reach * reach;
}

bool Robot_Gun::Fighting() {
    if (!robot_move) robot_move = GetComponentInParent<FinalAI>();
    // A gun with no FinalAI above it counts as always fighting.
    return !robot_move || robot_move->isFollowingPlayer;
}

void Robot_Gun::HitPlayer(engine::GameObject& struck) {
    const float now = engine::Time::time();
    // With a hitInterval of 0.5, a hit at 3.0 s blocks further ones until 3.5 s. A strike refused
    // because the robot is not fighting does not start the interval.
    if (now < nextHitTime_ || !Fighting()) return;
    nextHitTime_ = now + hitInterval;
    struck.SendMessageUpwards("Damage", hitDamage);
}

}  // namespace game
