/*
 * Trigger contacts become changes to the FinalAI found on the sensor's object or above it.
 * EnemySight reacts to the player alone: each contact step tests the view cone, then casts a ray,
 * and only a ray that meets the player wakes the brain. PlayerDetect skips sight and wakes it on
 * contact with any solid body outside its own robot. Both set state to 1 and neither sets it back
 * to 0.
 */
#include "game/enemies/enemy_sight.h"

#include <algorithm>

#include "game/enemies/enemy_report.h"

#include "engine/animation/animator.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/raycast.h"
#include "game/enemies/robot_brain.h"
#include "game/level/game_master.h"

namespace game {

using engine::Log;
using engine::Vector3;

namespace {
// An aim point 4 away gives a ray of length 5, unless the sphere's radius is shorter.
constexpr float kPastThePlayer = 1;
}  // namespace

void EnemySight::Awake() {
    nav = GetComponent<engine::NavMeshAgent>();
    col = GetComponent<engine::SphereCollider>();
    anim = GetComponent<engine::Animator>();
    player = engine::GameObject::FindWithTag("Player");
    // The sensor may sit on a child with its own body, so its contacts stay its own.
    brain_ = GetComponentInParent<FinalAI>();
}

// Needs player to be set; OnTriggerStay checks that before it gets here.
Vector3 EnemySight::PlayerAimPoint() const {
    if (auto capsule = player->GetComponent<engine::CharacterController>()) {
        // The feet rest on the floor, so a ray aimed at them would graze it.
        return player->transform().TransformPoint(capsule->center);
    }
    return player->transform().position();
}

void EnemySight::OnTriggerStay(engine::Collider& other) {
    if (!player) player = engine::GameObject::FindWithTag("Player");
    if (!player || &other.gameObject() != player.get()) return;

    // Cleared on every contact step and set again only after a clear ray within shootingRange, so
    // it tells of the latest step. playerSeen, once true, is not cleared here.
    playerInShootingRange = false;
    engine::Transform& self = transform();
    Vector3 toPlayer = other.transform().position() - self.position();
    // A full cone sees all around, the point straight behind included.
    if (fieldOfViewAngle >= 360.0f ||
        Vector3::Angle(toPlayer, self.forward()) < fieldOfViewAngle * 0.5f) {
        if (!col || !brain_) {
            ReportOnce(reported_, "EnemySight on '" + name() +
                                      "': needs a SphereCollider, and a FinalAI on it or above it");
        } else {
            Vector3 eye = self.position() + self.up() * 2.0f;
            const Vector3 toAim = PlayerAimPoint() - eye;
            // The ray stops just past the player: what lies beyond cannot hide it.
            const float reach = std::min(col->radius, toAim.magnitude() + kPastThePlayer);
            engine::RaycastHit hit;
            // The first thing hit must be the player's own object: a wall in between, or a
            // collider on a child object of the player, does not count as seeing it.
            if (engine::Physics::Raycast(eye, toAim.normalized(), hit, reach,
                                         engine::kDefaultRaycastLayers) &&
                hit.gameObject.get() == player.get()) {
                playerSeen = true;
                brain_->state = 1;
                brain_->isFollowingPlayer = true;
                lastPlayerPosition = player->transform().position();
                if (Vector3::Distance(self.position(), lastPlayerPosition) <= shootingRange) {
                    playerInShootingRange = true;
                }
            }
        }
    }
    // Set after the cone test, so a change in firing widens or narrows the view from the next step
    // on. It also replaces any other angle given to the field after the first contact with the
    // player. At 170 the player is seen up to 85 degrees to either side.
    fieldOfViewAngle = GameMaster::isFiring ? 360.0f : 170.0f;
}

void EnemySight::OnTriggerExit(engine::Collider& other) {
    if (!player || &other.gameObject() != player.get()) return;
    playerInShootingRange = false;
    playerHeard = false;
}

void PlayerDetect::Start() {
    finalAI = GetComponentInParent<FinalAI>();
}

// Looks again while no brain is known, so one that appears after Start is still picked up.
bool PlayerDetect::HaveBrain() {
    if (!finalAI) finalAI = GetComponentInParent<FinalAI>();
    if (finalAI) return true;
    ReportOnce(reported_, "PlayerDetect on '" + name() + "': no FinalAI on it or above it");
    return false;
}

bool PlayerDetect::Touches(engine::Collider& other) {
    // Sensor volumes are no bodies, and the robot's own hull always lies inside the volume.
    if (other.isTrigger || !HaveBrain()) return false;
    // A body with no FinalAI above it yields null, which differs from this robot's brain and so
    // counts; another robot counts as well.
    return other.GetComponentInParent<FinalAI>().get() != finalAI.get();
}

void PlayerDetect::OnTriggerEnter(engine::Collider& other) {
    if (!Touches(other)) return;
    Log::Info(other.gameObject().name());
    finalAI->state = 1;
    finalAI->isFollowingPlayer = true;
}

void PlayerDetect::OnTriggerStay(engine::Collider& other) {
    if (!Touches(other)) return;
    Log::Info(other.gameObject().name());
    finalAI->state = 1;
}

void PlayerDetect::OnTriggerExit(engine::Collider& other) {
    if (!Touches(other)) return;
    Log::Info("State changer");
    // Leaving the volume wakes the brain too; it does not send the robot back to patrol.
    finalAI->state = 1;
}

}  // namespace game
