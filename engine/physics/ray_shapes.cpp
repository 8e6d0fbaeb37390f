/*
 * Finds where a ray segment first enters a sphere, box or capsule by direct formulas and reports
 * the hits to a Bullet ray callback. Positions along the ray are fractions, 0 at `from` and 1 at
 * `to`, and normals come back in world space. RayTestClosedForm runs the test on the object's
 * shape, or on each child of a compound, and passes the callback's current closest fraction as the
 * limit. HasClosedFormRayTest tells beforehand whether a shape fits, since one that does not
 * simply yields no hit.
 */
#include "engine/physics/ray_shapes.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {
namespace {

// Compared with squared lengths for spheres and capsules (so a length of 1e-6), but with a plain
// component of the direction for boxes.
constexpr btScalar kParallel = btScalar(1e-12);

bool IsPrimitive(const btCollisionShape& shape) {
    const int type = shape.getShapeType();
    return type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE ||
           type == BOX_SHAPE_PROXYTYPE;
}

// A start inside the shape: Bullet's cast meets it at once, and the ray's user decides.
ShapeRayHit StartsInside(const btVector3& from, const btVector3& to) {
    // The normal points back along the ray. A zero-length segment has no direction to normalize,
    // so it gets straight up.
    btVector3 back = from - to;
    return {0, back.length2() > 0 ? back.normalized() : btVector3(0, 1, 0)};
}

// Entry of the segment p + t d (t in [0, 1]) into a sphere; p is outside.
std::optional<btScalar> EnterSphere(const btVector3& p, const btVector3& d, const btVector3& centre,
                                    btScalar radius) {
    // Solves a t^2 + 2 b t + c = 0; the halved b removes the usual factors 4 and 2. With m =
    // (-5,0,0), d = (10,0,0) and radius 1: a = 100, b = -50, c = 24, disc = 100, so t = (50 - 10)
    // / 100 = 0.4, at x = -1.
    const btVector3 m = p - centre;
    const btScalar a = d.length2();
    const btScalar b = m.dot(d);
    const btScalar c = m.length2() - radius * radius;
    const btScalar disc = b * b - a * c;
    if (a <= kParallel || disc < 0) return std::nullopt;
    const btScalar t = (-b - std::sqrt(disc)) / a;
    // From outside, both roots have the same sign, so a negative one means the sphere lies behind.
    // The upper limit is left to the callers.
    if (t < 0) return std::nullopt;
    return t;
}

std::optional<ShapeRayHit> Sphere(const btSphereShape& sphere, const btTransform& pose,
                                  const btVector3& from, const btVector3& to,
                                  btScalar maxFraction) {
    const btScalar r = sphere.getRadius();
    const btVector3& centre = pose.getOrigin();
    if ((from - centre).length2() <= r * r) return StartsInside(from, to);
    const btVector3 d = to - from;
    const std::optional<btScalar> t = EnterSphere(from, d, centre, r);
    if (!t || *t >= maxFraction) return std::nullopt;
    return ShapeRayHit{*t, (from + d * *t - centre).normalized()};
}

std::optional<ShapeRayHit> Box(const btBoxShape& box, const btTransform& pose,
                               const btVector3& from, const btVector3& to, btScalar maxFraction) {
    const btVector3 h = box.getHalfExtentsWithMargin();
    // In the box's own space the faces are axis-aligned. A rigid pose keeps fractions unchanged,
    // so t needs no conversion back.
    const btVector3 p = pose.invXform(from);
    const btVector3 d = pose.invXform(to) - p;
    if (std::fabs(p.x()) <= h.x() && std::fabs(p.y()) <= h.y() && std::fabs(p.z()) <= h.z())
        return StartsInside(from, to);
    // Slabs: the ray is inside the box between the last entry and the first exit of the three.
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this slab: dividing would blow up, and the ray is either outside it all the
        // way or not limited by it.
        if (std::fabs(d[i]) <= kParallel) {
            if (std::fabs(p[i]) > h[i]) return std::nullopt;
            continue;
        }
        btScalar t1 = (-h[i] - p[i]) / d[i];
        btScalar t2 = (h[i] - p[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        // The last slab entered gives the face that is hit. With h = (1,1,1), p = (-3,-2,0), d =
        // (4,4,0), x spans 0.5 to 1 and y 0.25 to 0.75, so the hit is at 0.5 on the x face.
        if (t1 > enter) {
            enter = t1;
            axis = i;
        }
        leave = std::min(leave, t2);
    }
    // Starting outside, the entry is never behind the start.
    if (axis < 0 || enter > leave || enter < 0 || enter >= maxFraction) return std::nullopt;
    btVector3 local(0, 0, 0);
    // The face entered looks against the ray's direction on that axis.
    local[axis] = d[axis] > 0 ? -1 : 1;
    return ShapeRayHit{enter, pose.getBasis() * local};
}

std::optional<ShapeRayHit> Capsule(const btCapsuleShape& capsule, const btTransform& pose,
                                   const btVector3& from, const btVector3& to,
                                   btScalar maxFraction) {
    const int up = capsule.getUpAxis();
    const btScalar half = capsule.getHalfHeight();
    const btScalar r = capsule.getRadius();
    const btVector3 p = pose.invXform(from);
    const btVector3 d = pose.invXform(to) - p;
    btVector3 nearestOnAxis(0, 0, 0);
    // Closest point of the core segment; the capsule is everything within r of it.
    nearestOnAxis[up] = std::clamp(p[up], -half, half);
    if ((p - nearestOnAxis).length2() <= r * r) return StartsInside(from, to);

    // Entering the union of the side and the two end spheres: the earliest of the three entries.
    btScalar best = maxFraction;
    btVector3 normal(0, 0, 0);
    bool found = false;
    btVector3 pSide = p, dSide = d;
    // Without the axis component the side becomes a circle in 2D, solved as in EnterSphere. A ray
    // along the axis cannot enter through the side and is left to the end spheres.
    pSide[up] = 0;
    dSide[up] = 0;
    const btScalar a = dSide.length2();
    if (a > kParallel) {
        const btScalar b = pSide.dot(dSide);
        const btScalar c = pSide.length2() - r * r;
        const btScalar disc = b * b - a * c;
        if (disc >= 0) {
            const btScalar t = (-b - std::sqrt(disc)) / a;
            // The formula describes an endless cylinder, so only entries between the two end
            // centres count.
            if (t >= 0 && t < best && std::fabs(p[up] + d[up] * t) <= half) {
                best = t;
                normal = pSide + dSide * t;
                found = true;
            }
        }
    }
    // Whole spheres are enough: an entry on the half buried in the cylinder comes after the side's
    // entry and loses to `best`.
    for (btScalar end : {-half, half}) {
        btVector3 centre(0, 0, 0);
        centre[up] = end;
        const std::optional<btScalar> t = EnterSphere(p, d, centre, r);
        if (t && *t < best) {
            best = *t;
            normal = p + d * *t - centre;
            found = true;
        }
    }
    if (!found) return std::nullopt;
    return ShapeRayHit{best, (pose.getBasis() * normal).normalized()};
}

}  // namespace

bool HasClosedFormRayTest(const btCollisionShape& shape) {
    // A compound nested in a compound is refused, as children must be primitives themselves. An
    // empty compound passes and gives no hits.
    if (!shape.isCompound()) return IsPrimitive(shape);
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        if (!IsPrimitive(*compound.getChildShape(i))) return false;
    }
    return true;
}

std::optional<ShapeRayHit> RayTestConvexPrimitive(const btCollisionShape& shape,
                                                  const btTransform& pose, const btVector3& from,
                                                  const btVector3& to, btScalar maxFraction) {
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            return Sphere(static_cast<const btSphereShape&>(shape), pose, from, to, maxFraction);
        case CAPSULE_SHAPE_PROXYTYPE:
            return Capsule(static_cast<const btCapsuleShape&>(shape), pose, from, to, maxFraction);
        case BOX_SHAPE_PROXYTYPE:
            return Box(static_cast<const btBoxShape&>(shape), pose, from, to, maxFraction);
        default:
            return std::nullopt;
    }
}

void RayTestClosedForm(const btCollisionObject& object, const btVector3& from, const btVector3& to,
                       btCollisionWorld::RayResultCallback& callback) {
    const btCollisionShape& shape = *object.getCollisionShape();
    const btTransform& pose = object.getWorldTransform();
    if (!shape.isCompound()) {
        // Hits at or beyond the closest fraction are dropped, except that a start inside the shape
        // always reports 0.
        const auto hit =
            RayTestConvexPrimitive(shape, pose, from, to, callback.m_closestHitFraction);
        if (!hit) return;
        btCollisionWorld::LocalRayResult result(&object, nullptr, hit->normal, hit->fraction);
        // `true` says the normal is already in world space, so Bullet does not rotate it again.
        callback.addSingleResult(result, true);
        return;
    }
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        // The limit is read afresh for each child, so a callback that lowers it on a hit skips
        // farther children, while one that leaves it alone hears of each child hit.
        const auto hit =
            RayTestConvexPrimitive(*compound.getChildShape(i), pose * compound.getChildTransform(i),
                                   from, to, callback.m_closestHitFraction);
        if (!hit) continue;
        btCollisionWorld::LocalShapeInfo part;
        part.m_shapePart = -1;
        // Carries the child's index, which lets the callback tell which part was hit. `part` lives
        // only for this iteration, so the callback must copy what it keeps.
        part.m_triangleIndex = i;
        btCollisionWorld::LocalRayResult result(&object, &part, hit->normal, hit->fraction);
        callback.addSingleResult(result, true);
    }
}

}  // namespace engine::physics_detail
