#pragma once
// CharacterController: an upright capsule moved only by Move(motion). It slides along what it
// meets, climbs steps up to stepOffset, walks slopes up to slopeLimit, keeps skinWidth from
// surfaces and reports each thing it touched to its object's behaviours.

#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/colliders.h"

namespace engine {

class GameObject;

enum CollisionFlags : int {
    kCollisionNone = 0,
    kCollisionSides = 1,
    kCollisionAbove = 2,
    kCollisionBelow = 4,
};

struct ControllerColliderHit {
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
    Ref<GameObject> gameObject;
    Vector3 point;
    Vector3 normal;
    // Direction of the whole move, and how far it had gone when this contact was met.
    Vector3 moveDirection;
    float moveLength = 0;
};

class CharacterController : public Collider {
  public:
    CharacterController() = default;
    CharacterController(float radius_, float height_, Vector3 center_ = {})
        : radius(radius_), height(height_) {
        center = center_;
    }

    float radius = 0.5f;
    float height = 2.0f;    // caps included
    float slopeLimit = 45;  // degrees
    float stepOffset = 0.3f;
    float skinWidth = 0.08f;
    // Moves shorter than this are ignored.
    float minMoveDistance = 0.001f;

    // Moves by `motion` (world metres), colliding and sliding; returns what it touched.
    int Move(Vector3 motion);
    // Move with a velocity over the frame time, gravity included.
    bool SimpleMove(Vector3 speed);

    bool isGrounded() const { return (collisionFlags_ & kCollisionBelow) != 0; }
    int collisionFlags() const { return collisionFlags_; }
    // Of the last move: distance moved over the frame time.
    Vector3 velocity() const { return velocity_; }
    // The last moves pressed it straight down onto ground where nothing has changed since, so
    // they were answered from the move before instead of being swept again.
    bool isResting() const;

    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    ShapeKey shapeKey() const override;

  private:
    friend class ControllerMover;
    int collisionFlags_ = kCollisionNone;
    Vector3 velocity_;
    float simpleMoveFallSpeed_ = 0;
    std::vector<ControllerColliderHit> hits_;  // reused between moves
    bool deliveringHits_ = false;
};

}  // namespace engine
