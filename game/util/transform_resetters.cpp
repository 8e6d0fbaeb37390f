/*
 * Each OnEnable overwrites one part of the pose, position, rotation or scale, and leaves the
 * others alone, so the three can share an object in any order.
 */
#include "game/util/transform_resetters.h"

namespace game {

void PositionReseter::OnEnable() {
    if (LocalTransform) {
        transform().SetLocalPosition(startingPosition);
    } else {
        transform().SetPosition(startingPosition);
    }
}

void RotationRester::OnEnable() {
    engine::Quaternion rotation = engine::Quaternion::Euler(startingRotation);
    if (LocalTransform) {
        transform().SetLocalRotation(rotation);
    } else {
        transform().SetRotation(rotation);
    }
}

void ScaleReseter::OnEnable() {
    transform().SetLocalScale(startingScale);
}

}  // namespace game
