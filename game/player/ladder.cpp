/*
 * While the player's collider stays in the ladder's trigger, the player's height is projected onto
 * the line between the two markers, and the resulting point is handed to playercontroller with the
 * climb direction and facing. Leaving the trigger clears climbladder. Direction and rotation are
 * taken once in Start, whereas the marker positions are read again on each callback. The second
 * behaviour turns contacts of the player's capsule into a horizontal velocity for loose bodies.
 */
#include "game/player/ladder.h"

#include <cmath>

#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "game/player/player_controller.h"

namespace game {

using engine::Vector3;

void Ladder::Start() {
    myrotation = transform().rotation();
    if (!ladderTop || !ladderBottom) {
        engine::Log::Error("Ladder '" + name() + "' needs its top and bottom markers");
        return;
    }
    direction =
        (ladderTop->transform().position() - ladderBottom->transform().position()).normalized();
}

void Ladder::OnTriggerStay(engine::Collider& other) {
    if (!other.CompareTag("Player")) {
        test = false;
        return;
    }
    auto player = other.GetComponent<playercontroller>();
    if (!player || !ladderTop || !ladderBottom) return;
    test = true;
    const Vector3 top = ladderTop->transform().position();
    const Vector3 bottom = ladderBottom->transform().position();
    ControllerY = other.transform().position().y;
    delta = top - bottom;
    lengthDiagonal = std::sqrt(delta.x * delta.x + delta.z * delta.z);
    // An upright ladder has no horizontal run, so the division by lengthDiagonal below must be
    // skipped.
    if (lengthDiagonal == 0) {
        wantedZ = bottom.z;
        wantedX = bottom.x;
    } else {
        // Similar triangles: with bottom (0,0,0), top (3,4,4) and height 1, the run is 5 and
        // lengthB 1.25, giving x 0.75 and z 1.
        lengthB = lengthDiagonal * (ControllerY - bottom.y) / (top.y - bottom.y);
        wantedZ = bottom.z + (top.z - bottom.z) * lengthB / lengthDiagonal;
        wantedX = bottom.x + (top.x - bottom.x) * lengthB / lengthDiagonal;
    }
    wantedLadderposition = Vector3(wantedX, ControllerY, wantedZ);
    player->climbdirection = direction;
    player->climbladder = true;
    player->ladderposition = wantedLadderposition;
    player->ladderforward = -transform().forward();
    player->ladderRotation = myrotation;
}

void Ladder::OnTriggerExit(engine::Collider& other) {
    if (other.CompareTag("Player")) {
        if (auto player = other.GetComponent<playercontroller>()) player->climbladder = false;
    }
    test = false;
}

void pushbodies::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
    auto body = hit.collider ? hit.collider->attachedRigidbody() : engine::Ref<engine::Rigidbody>();
    if (!body || body->isKinematic) return;
    if (hit.moveDirection.y < -0.3f) return;  // bodies below the player are not pushed
    // The velocity is set rather than added to, so repeated contacts don't build up speed.
    body->SetVelocity(Vector3(hit.moveDirection.x * pushPower, 0, hit.moveDirection.z * pushPower));
}

}  // namespace game
