/*
 * Moves the camera in LateUpdate, after the target's own Update, easing yaw and height while the
 * distance stays fixed.
 */
#include "game/level/smooth_follow.h"

namespace game {

using engine::Mathf;
using engine::Quaternion;
using engine::Time;
using engine::Vector3;

void SmoothFollow::LateUpdate() {
    if (!target) return;
    const float wantedYaw = target->eulerAngles().y;
    const float wantedHeight = target->position().y + height;
    // LerpAngle takes the short way round: from 350 to 10 degrees it turns 20 forward, not 340
    // back.
    const float yaw = Mathf::LerpAngle(transform().eulerAngles().y, wantedYaw,
                                       rotationDamping * Time::deltaTime());
    const float currentHeight =
        Mathf::Lerp(transform().position().y, wantedHeight, heightDamping * Time::deltaTime());

    Vector3 place =
        target->position() - (Quaternion::Euler(0, yaw, 0) * Vector3::forward()) * distance;
    place.y = currentHeight;
    transform().SetPosition(place);
    transform().LookAt(target->position());
}

}  // namespace game
