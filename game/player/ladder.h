#pragma once
// The ladder's trigger volume, which tells the player where and how to climb, and the push the
// player's capsule gives loose physics bodies.

#include "engine/core/engine.h"

namespace game {

class Ladder : public engine::Behaviour {
  public:
    bool test = false;  // the player is inside
    engine::Quaternion myrotation;
    engine::Vector3 direction;  // unit vector bottom -> top
    engine::Ref<engine::GameObject> ladderTop;
    engine::Ref<engine::GameObject> ladderBottom;
    engine::Vector3 wantedLadderposition;
    float ControllerY = 0;
    float lengthDiagonal = 0;
    engine::Vector3 delta;
    float lengthB = 0;
    float wantedZ = 0;
    float wantedX = 0;

    void Start() override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

class pushbodies : public engine::Behaviour {
  public:
    float pushPower = 2;
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;
};

}  // namespace game
