#pragma once
// Physics queries on the current engine's world: rays, box casts and sphere overlaps, filtered by
// layer. Directions need not be normalised. A ray never hits a collider it starts inside (or on),
// a box cast none it already overlaps where it starts, and queries hit triggers unless the mask
// leaves out their layer. Queries see colliders where the
// last physics step or the frame's first query found their transforms; SyncTransforms pushes
// later moves at once.

#include <cmath>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/layers.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Ref<Collider> collider;
    // The body moving the collider; empty for static colliders.
    Ref<Rigidbody> rigidbody;
    // The struck object: the collider's own object, not its rigid body's.
    Ref<GameObject> gameObject;
    Ref<Transform> transform;
};

struct Physics {
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = INFINITY,
                        int layerMask = kDefaultRaycastLayers);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = INFINITY, int layerMask = kDefaultRaycastLayers);
    // True when something lies between the two points.
    static bool Linecast(Vector3 start, Vector3 end, int layerMask = kDefaultRaycastLayers);
    static bool Linecast(Vector3 start, Vector3 end, RaycastHit& hit,
                         int layerMask = kDefaultRaycastLayers);
    // Every collider along the ray, once each, nearest first.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction,
                                              float maxDistance = INFINITY,
                                              int layerMask = kDefaultRaycastLayers);
    // The first collider a box (centre, half extents, orientation) meets when moved up to
    // maxDistance along direction; hit.distance is how far the box gets, hit.point where it
    // touches. Colliders the box overlaps where it starts are passed through, as are surfaces
    // it only slides along or moves away from (the floor under it).
    static bool BoxCast(Vector3 centre, Vector3 halfExtents, Vector3 direction, RaycastHit& hit,
                        Quaternion orientation = Quaternion::identity(),
                        float maxDistance = INFINITY, int layerMask = kDefaultRaycastLayers);
    // Every collider touching the sphere, once each.
    static std::vector<Ref<Collider>> OverlapSphere(Vector3 centre, float radius,
                                                    int layerMask = kAllLayers);
    // Every collider touching the box (half extents, turned by `orientation`), once each; none
    // for a box without size. The NonAlloc form fills `results` (emptied first, its storage
    // kept) and returns how many, for callers that ask every frame.
    static std::vector<Ref<Collider>> OverlapBox(Vector3 centre, Vector3 halfExtents,
                                                 Quaternion orientation = Quaternion::identity(),
                                                 int layerMask = kAllLayers);
    static int OverlapBoxNonAlloc(Vector3 centre, Vector3 halfExtents,
                                  std::vector<Ref<Collider>>& results,
                                  Quaternion orientation = Quaternion::identity(),
                                  int layerMask = kAllLayers);

    // Bodies and controllers on the two layers pass through each other (queries are unaffected).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    static Vector3 gravity();
    static void SetGravity(Vector3 gravity);
    // Pushes moved transforms into the physics world now instead of at the next step or query
    // frame.
    static void SyncTransforms();
};

}  // namespace engine
