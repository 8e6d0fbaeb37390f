#pragma once
// Exact ray tests against the simple shapes most colliders are made of. Bullet answers a ray
// against any convex shape with an iterative convex cast; for spheres, capsules and boxes a
// closed-form test gives the same hit (closer, in fact) at a fraction of the cost, and a shot
// through a crowd tests several such parts per robot.

#include <btBulletCollisionCommon.h>

#include <optional>

namespace engine::physics_detail {

struct ShapeRayHit {
    btScalar fraction = 1;      // along from -> to
    btVector3 normal{0, 1, 0};  // world space, unit length, facing the ray's start
};

// Whether the closed-form tests below handle this shape (spheres, capsules, boxes, and compounds
// made only of those). Anything else goes to Bullet.
bool HasClosedFormRayTest(const btCollisionShape& shape);

// The first point where the segment from -> to (world space) enters a sphere, capsule or box at
// `pose`, if it does before `maxFraction`. A segment that starts inside enters at fraction 0 with
// its normal against the ray.
std::optional<ShapeRayHit> RayTestConvexPrimitive(const btCollisionShape& shape,
                                                  const btTransform& pose, const btVector3& from,
                                                  const btVector3& to, btScalar maxFraction);

// Bullet's rayTestSingle for the shapes HasClosedFormRayTest accepts: offers the callback each
// part the ray enters before its closest hit so far, as Bullet would (a compound's parts by their
// child index, normals in world space).
void RayTestClosedForm(const btCollisionObject& object, const btVector3& from, const btVector3& to,
                       btCollisionWorld::RayResultCallback& callback);

}  // namespace engine::physics_detail
