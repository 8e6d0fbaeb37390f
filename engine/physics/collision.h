#pragma once
// What OnCollisionEnter receives: the other side of a new contact and where it touches.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;

struct ContactPoint {
    Vector3 point;
    // Points from the other collider towards the receiving one.
    Vector3 normal;
    // Negative while the two overlap.
    float separation = 0;
};

struct Collision {
    // The other body's velocity minus the receiver's, just before they met.
    Vector3 relativeVelocity;
    std::vector<ContactPoint> contacts;
    // The other side: its collider, its rigid body (empty when static) and the collider's object.
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
    Ref<GameObject> gameObject;
};

}  // namespace engine
