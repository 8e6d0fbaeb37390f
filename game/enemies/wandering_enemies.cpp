/*
 * Drives two enemies that share a wander step, a sight test, damage and death, and differ in what
 * they do on seeing the player. Damage and hitvector arrive as messages and only store their
 * effect; the next Update compares the hit points with the last seen value, then handles death
 * before any movement. While the player is out of sight, dowander steers by feeler rays and sends
 * the agent to random points around the start position. The trooper's agent also takes its
 * velocity from the animation.
 */
#include "game/enemies/wandering_enemies.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/colliders.h"
#include "engine/physics/raycast.h"
#include "engine/physics/rigidbody.h"
#include "game/enemies/enemy_report.h"
#include "game/util/random_sounds.h"

namespace game {

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float kFeelerTurn = 50;      // degrees, scaled by clamp01(2 x frame time)
constexpr float kTurnRate = 3;         // factor of the frame time in the turn towards the player
constexpr float kDeathPushRadius = 1;  // around the last hit point
constexpr float kCreeperDeathPush = 120;
constexpr float kTrooperDeathPush = 2000;
constexpr float kBlowDamage = 50;

}  // namespace

// The sphere point lies within dist of origin and the mesh search reaches another dist from there,
// so the result can be up to twice dist away: a radius of 10 allows 20. The layermask is passed on
// as the mesh search's area mask.
Vector3 WanderingEnemy::RandomNavSphere(Vector3 origin, float dist, int layermask) {
    const Vector3 randomPoint = engine::Random::insideUnitSphere() * dist + origin;
    engine::NavMeshHit hit;
    engine::NavMesh::SamplePosition(randomPoint, hit, dist, layermask);
    return hit.position;
}

void WanderingEnemy::Awake() {
    animator = GetComponent<engine::Animator>();
    agent = GetComponent<engine::NavMeshAgent>();
    // Starting with a full timer makes the first dowander call choose a destination at once
    // instead of waiting a whole period.
    timer = wanderTimer;
    player = engine::GameObject::FindWithTag("Player");
    myaudio = GetComponent<engine::AudioSource>();
}

void WanderingEnemy::Start() {
    startposition = transform().position();
    oldhitpoints = hitpoints;
}

// Never removes the enemy itself, so several hits between two frames still lead to one death, in
// Update. The sound test comes before the subtraction, so the blow that uses up the hit points can
// still be heard.
void WanderingEnemy::Damage(float amount) {
    if (myaudio && !myaudio->isPlaying() && hitpoints >= 0 && hurtSounds.size() >= 2) {
        PlayNoRepeatRandomSound(*myaudio, hurtSounds, engine::Random::Generator());
    }
    hitpoints -= amount;
}

// Meant for one call per frame: a second call would find the values equal and clear the flag
// before the animator could use it.
void WanderingEnemy::UpdateGetHit() {
    const bool changed = hitpoints != oldhitpoints;
    if (changed) oldhitpoints = hitpoints;
    if (animator) animator->SetBool("gethit", changed);
}

// Callers must return on true, so that an enemy being removed does not go on to move or attack.
// The push starts from the last point given to hitvector, and a body with several colliders in the
// sphere is pushed once for each.
bool WanderingEnemy::DieIfOutOfHitPoints(float pushForce) {
    if (hitpoints > 0) return false;
    engine::Transform& self = transform();
    engine::Instantiate(spawnobject, self.position(), self.rotation());
    engine::Physics::SyncTransforms();  // the remains just placed are pushed too
    for (auto& collider : engine::Physics::OverlapSphere(hitreactionVector, kDeathPushRadius)) {
        if (!collider) continue;
        if (auto body = collider->attachedRigidbody()) {
            const Vector3 away = (body->position() - hitreactionVector).normalized();
            body->AddForceAtPosition(away * pushForce, hitreactionVector);
        }
    }
    engine::Destroy(gameObject());
    return true;
}

void WanderingEnemy::ApplyTurn(float degrees) {
    // At a 0.02 s frame the factor is 0.04, so 50 degrees become a step of 2. From 0.5 s upwards
    // the clamp holds the step at the full angle.
    const float k = engine::Mathf::Clamp01(2 * engine::Time::deltaTime());
    transform().SetLocalEulerAngles(transform().localEulerAngles() + Vector3{0, degrees * k, 0});
}

void WanderingEnemy::TurnTowards(Vector3 direction) {
    if (direction.sqrMagnitude() == 0) return;
    const Quaternion look = Quaternion::LookRotation(direction);
    // Keeping only y and w drops the tilt, so the body stays upright when the player is higher or
    // lower.
    const Quaternion upright(0, look.y, 0, look.w);
    // Covers a share of the remaining turn, 0.06 of it at a 0.02 s frame.
    transform().SetRotation(
        Quaternion::Lerp(transform().rotation(), upright, kTurnRate * engine::Time::deltaTime()));
}

// Tests angle and distance only, not walls; the trooper adds its own ray. With a player present
// toPlayer is filled in even when the result is false.
bool WanderingEnemy::PlayerInSight(Vector3& toPlayer) const {
    if (!player) return false;
    toPlayer = player->transform().position() + Vector3{0, 0.5f, 0} - transform().position();
    return Vector3::Angle(toPlayer, transform().forward()) < viewangle &&
           toPlayer.magnitude() <= viewdistance;
}

void WanderingEnemy::dowander() {
    if (!agent) {
        ReportOnce(reportedNoAgent_, name() + ": no NavMeshAgent to wander with");
        return;
    }
    agent->Resume();
    const Vector3 origin = transform().position() + Vector3::up();
    // The side feelers look along the world's X axis whichever way the body faces.
    const bool ahead = engine::Physics::Raycast(origin, transform().forward(), walltreshold, mask);
    const bool right = engine::Physics::Raycast(origin, Vector3::right(), walltreshold, mask);
    const bool left = engine::Physics::Raycast(origin, Vector3::left(), walltreshold, mask);
    // A wall ahead turns the body away from the side that is open; the chain below then
    // settles who steers (the agent only when nothing is ahead).
    if (ahead) ApplyTurn(right ? -kFeelerTurn : kFeelerTurn);
    // A side hit adds a second step in the same direction, 4 degrees in all at a 0.02 s frame, and
    // takes rotation from the agent. Right wins when both sides hit. With only the wall ahead
    // there is one step and the agent keeps its rotation.
    if (ahead && right) {
        agent->updateRotation = false;
        ApplyTurn(-kFeelerTurn);
    } else if (ahead && left) {
        agent->updateRotation = false;
        ApplyTurn(kFeelerTurn);
    } else {
        agent->updateRotation = true;
    }
    timer += engine::Time::deltaTime();
    agent->speed = walkspeed;
    if (timer >= wanderTimer) {
        // Targets are drawn around the start position, not the current one, so the enemy does not
        // drift away over time.
        agent->SetDestination(
            RandomNavSphere(startposition, wanderRadius, engine::NavMesh::AllAreas));
        timer = 0;
    }
}

void creeper::Update() {
    // The speed is relative to walking: with the defaults, walking at 2 gives 1 and running at 5
    // gives 2.5.
    if (animator && agent) animator->SetFloat("speed", agent->velocity().magnitude() / walkspeed);
    UpdateGetHit();
    if (DieIfOutOfHitPoints(kCreeperDeathPush)) return;

    Vector3 toPlayer;
    bool attack = false;
    if (PlayerInSight(toPlayer)) {
        if (toPlayer.magnitude() <= attackdistance) {
            if (agent) agent->Stop();
            attack = true;
        } else {
            if (agent) {
                agent->speed = runspeed;
                agent->Resume();
                agent->SetDestination(player->transform().position());
            }
            TurnTowards(toPlayer);
        }
    } else {
        dowander();
    }
    if (animator) animator->SetBool("attack", attack);
}

// Makes no distance test of its own: Update made it when it raised the attack flag, and the blow
// lands when the clip's event fires.
void creeper::Attack() {
    if (player) player->SendMessageUpwards("Damage", kBlowDamage);
}

void TrooperNPC::Update() {
    UpdateGetHit();
    if (DieIfOutOfHitPoints(kTrooperDeathPush)) return;
    if (!player) {
        ReportOnce(reportedNoPlayer_, "TrooperNPC on '" + name() + "': no player to watch");
        return;
    }

    Vector3 toPlayer;
    engine::RaycastHit seen;
    // The first thing the ray meets must be the player, so the mask has to include the player's
    // layer as well as those that block the view.
    if (PlayerInSight(toPlayer) &&
        engine::Physics::Raycast(transform().position(), toPlayer, seen, viewdistance, mask) &&
        seen.gameObject && seen.gameObject->CompareTag("Player")) {
        if (agent) {
            agent->Stop();
            // Stops the agent from turning the body against TurnTowards; dowander decides the flag
            // again once the player is out of sight.
            agent->updateRotation = false;
        }
        lookweight = 1;
        TurnTowards(seen.gameObject->transform().position() - transform().position());
        return;
    }
    lookweight = 0;
    // Uses the speed set on the agent, not its measured velocity, which OnAnimatorMove derives
    // from the animation and would feed back into it.
    if (animator && agent) animator->SetFloat("speed", agent->speed);
    dowander();
}

void TrooperNPC::OnAnimatorMove() {
    const float dt = engine::Time::deltaTime();
    // A zero frame time would divide by zero below.
    if (!agent || !animator || dt <= 0) return;
    // Turns a displacement into a velocity: 0.03 units in a 0.02 s frame is 1.5 units per second.
    agent->SetVelocity(animator->deltaPosition() / dt);
    // Root motion carries the body along its facing, so the body is what has to follow the path.
    if (agent->updateRotation) {
        Vector3 along = agent->desiredVelocity();
        along.y = 0;
        // Below 0.1 units per second the direction is too weak to steer by, so the facing is kept.
        if (along.sqrMagnitude() > 0.01f) {
            transform().SetRotation(Quaternion::RotateTowards(
                transform().rotation(), Quaternion::LookRotation(along), agent->angularSpeed * dt));
        }
    }
}

void TrooperNPC::OnAnimatorIK(int) {
    if (!animator) return;
    // Nothing names a look-at target on the template: the trooper looks at the player's face.
    if (target) {
        animator->SetLookAtPosition(target->position());
    } else if (player) {
        animator->SetLookAtPosition(player->transform().position() + Vector3{0, 1.6f, 0});
    }
    // The first weight is 0 or 1, as Update last set it, so at 0 the position chosen above has no
    // effect.
    animator->SetLookAtWeight(lookweight, 0.7f, 1.0f, 1.0f);
}

}  // namespace game
