/*
 * Moves or turns the object's own transform a little each frame, working from its present pose
 * rather than from a stored progress value.
 */
#include "game/util/simple_motion.h"

namespace game {

using engine::Mathf;
using engine::Quaternion;
using engine::Time;
using engine::Vector3;

void SimpleMoveTo::OnEnable() {
    transform().SetLocalPosition(StartingPoint);
}

void SimpleMoveTo::Update() {
    Vector3 current = transform().localPosition();
    // With duration 5, a frame of 0.02 s closes a tenth of the gap; one of 0.5 s would give 2.5
    // and is clamped to land exactly on the target.
    float share = Mathf::Clamp01(duration * Time::deltaTime());
    transform().SetLocalPosition(current + (TargetPoint - current) * share);
}

void SimpleRotateBy::Update() {
    transform().Rotate(rotation);
}

void Rotator::Update() {
    transform().Rotate(direction * speed);
}

void smoothLookAt::LateUpdate() {
    if (!target) return;
    Vector3 toTarget = target->position() - transform().position();
    if (toTarget.sqrMagnitude() == 0) return;  // on top of it: no direction to face
    Quaternion wanted = Quaternion::LookRotation(toTarget);
    transform().SetRotation(
        Quaternion::Slerp(transform().rotation(), wanted, Time::deltaTime() * damping));
}

}  // namespace game
