// Closed-form ray tests against spheres, capsules and boxes: exact entries and normals, starts
// inside, the fraction limit, many random rays against a walk along each, and compound parts.

#include "engine/physics/ray_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::physics_detail {
namespace {

// This ray is 20 units long, so a distance divided by 20 gives the expected fraction: a surface
// met at x = 9 is reported at 0.45.
const btVector3 kFrom(0, 0, 0);
const btVector3 kTo(20, 0, 0);

// Takes the position first and lets the rotation default to none, the reverse of btTransform's own
// argument order, where the rotation leads.
btTransform At(btVector3 origin, btQuaternion turn = btQuaternion::getIdentity()) {
    return btTransform(turn, origin);
}

struct Ray {
    btVector3 from, to;
};
const Ray kAlongX{kFrom, kTo};

// Distance and normal mean something only when hits is true; the table loop skips them for a miss.
struct Expected {
    bool hits = false;
    btScalar distance = 0;  // along the ray
    btVector3 normal{0, 0, 0};
};
const Expected kMiss{};
Expected Hit(btScalar distance, btVector3 normal) {
    return {true, distance, normal};
}

struct Case {
    std::string name;
    std::shared_ptr<btCollisionShape> shape;
    btTransform pose;
    Ray ray;
    Expected expected;
};

TEST(RayShapes, EntersEachShapeWhereItsSurfaceIs) {
    const auto ball = std::make_shared<btSphereShape>(1.0f);
    // Box sizes are half extents, so this one is 2 x 4 x 6. The quarter turn about y brings its z
    // half extent of 3 onto the x axis, which puts the near face at 10 - 3 = 7.
    const auto crate = std::make_shared<btBoxShape>(btVector3(1, 2, 3));
    // A capsule's height runs between its cap centres: half of 2 plus the radius 0.5 makes it
    // reach 1.5 each way along its axis.
    const auto upright = std::make_shared<btCapsuleShape>(0.5f, 2.0f);
    const auto lying = std::make_shared<btCapsuleShapeX>(0.5f, 2.0f);
    const btQuaternion quarterTurn(btVector3(0, 1, 0), SIMD_HALF_PI);
    const Ray down{{0.5f, 0, 0}, {0.5f, -20, 0}};
    const Ray up{kFrom, {0, 20, 0}};
    // Off-centre values follow from Pythagoras. The sphere 0.6 too high is entered sqrt(1 - 0.36)
    // = 0.8 before its centre, at 9.2. The capsule at y = -1.3 has its upper cap centre at -0.3,
    // so the ray enters sqrt(0.25 - 0.09) = 0.4 before it, at 9.6, with normal (-0.4, 0.3) / 0.5.
    // At y = -1.6 the top ends at -0.1, just below the ray.
    const std::vector<Case> cases = {
        {"sphere head-on", ball, At({10, 0, 0}), kAlongX, Hit(9, {-1, 0, 0})},
        {"sphere off-centre", ball, At({10, 0.6f, 0}), kAlongX, Hit(9.2f, {-0.8f, -0.6f, 0})},
        {"sphere passed above", ball, At({10, 1.2f, 0}), kAlongX, kMiss},
        {"sphere behind the start", ball, At({-5, 0, 0}), kAlongX, kMiss},
        {"box turned a quarter", crate, At({10, 0, 0}, quarterTurn), kAlongX, Hit(7, {-1, 0, 0})},
        {"box from above", crate, At({0, -10, 0}), down, Hit(8, {0, 1, 0})},
        {"box missed beside", crate, At({10, 0, 3.5f}), kAlongX, kMiss},
        {"capsule side", upright, At({10, 0, 0}), kAlongX, Hit(9.5f, {-1, 0, 0})},
        {"capsule end cap", upright, At({10, -1.3f, 0}), kAlongX, Hit(9.6f, {-0.8f, 0.6f, 0})},
        {"capsule along its axis", upright, At({0, 10, 0}), up, Hit(8.5f, {0, -1, 0})},
        {"capsule lying along x", lying, At({10, 0, 0}), kAlongX, Hit(8.5f, {-1, 0, 0})},
        {"capsule missed past its end", upright, At({10, -1.6f, 0}), kAlongX, kMiss},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = RayTestConvexPrimitive(*c.shape, c.pose, c.ray.from, c.ray.to, 1);
        // A mismatch ends the test here, so an unexpected hit is not compared with the zero
        // distance and normal of kMiss.
        ASSERT_EQ(hit.has_value(), c.expected.hits);
        if (!hit) continue;
        EXPECT_NEAR(hit->fraction * (c.ray.to - c.ray.from).length(), c.expected.distance, 1e-4f);
        // The length of the difference checks all three components with one tolerance.
        EXPECT_NEAR(hit->normal.distance(c.expected.normal), 0, 1e-4f);
    }
}

TEST(RayShapes, AStartInsideMeetsTheShapeAtOnceAndAFarHitIsLeftOut) {
    const btSphereShape sphere(1.0f);
    const btBoxShape box(btVector3(1, 1, 1));
    const btCapsuleShape capsule(0.5f, 2.0f);
    // The casts give the braced list one element type; three unrelated pointer types could not be
    // deduced to a common base.
    for (const btCollisionShape* shape :
         {static_cast<const btCollisionShape*>(&sphere), static_cast<const btCollisionShape*>(&box),
          static_cast<const btCollisionShape*>(&capsule)}) {
        SCOPED_TRACE(shape->getName());
        // With the centre at x = 0.2 the ray's start lies inside all three shapes, the tightest
        // being the capsule with its radius of 0.5. The fraction must be exactly 0, and the normal
        // points back against the ray.
        const auto inside = RayTestConvexPrimitive(*shape, At({0.2f, 0, 0}), kFrom, kTo, 1);
        ASSERT_TRUE(inside.has_value());
        EXPECT_EQ(inside->fraction, 0);
        EXPECT_NEAR(inside->normal.distance(btVector3(-1, 0, 0)), 0, 1e-6f);
        // Entered at about 0.45 of the ray: not before a closer hit at 0.4.
        EXPECT_TRUE(RayTestConvexPrimitive(*shape, At({10, 0, 0}), kFrom, kTo, 0.5f).has_value());
        // A limit of 0.4 ends the search at 8 units, before the sphere and box at 9 and the
        // capsule at 9.5 (0.475).
        EXPECT_FALSE(RayTestConvexPrimitive(*shape, At({10, 0, 0}), kFrom, kTo, 0.4f).has_value());
    }
}

// Tells whether a world point lies in the shape, the surface included. It shares no ray arithmetic
// with the code under test, so the two can check each other. Only spheres, boxes and capsules may
// be passed.
bool Holds(const btCollisionShape& shape, const btTransform& pose, const btVector3& world) {
    const btVector3 p = pose.invXform(world);
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            return p.length() <= static_cast<const btSphereShape&>(shape).getRadius();
        case BOX_SHAPE_PROXYTYPE: {
            // Bullet stores a box's extents shrunk by the collision margin; this getter adds the
            // margin back and so gives the size the box was built with.
            const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            return std::fabs(p.x()) <= h.x() && std::fabs(p.y()) <= h.y() &&
                   std::fabs(p.z()) <= h.z();
        }
        // Whatever is neither sphere nor box is cast to a capsule unchecked, so a new shape type
        // needs its own case before this one.
        default: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            btVector3 onAxis(0, 0, 0);
            // Finds the nearest point on the segment between the cap centres. With a half height
            // of 1, a point at 1.4 along the axis is clamped to 1 and measured from the cap's
            // centre; one at 0.3 is measured straight out from the axis.
            onAxis[capsule.getUpAxis()] = std::clamp(
                p[capsule.getUpAxis()], -capsule.getHalfHeight(), capsule.getHalfHeight());
            return (p - onAxis).length() <= capsule.getRadius();
        }
    }
}

// Where a walk along the ray in millimetre steps first finds itself inside, refined by halving.
std::optional<btScalar> MarchedEntry(const btCollisionShape& shape, const btTransform& pose,
                                     const btVector3& from, const btVector3& to) {
    // Some 20 units in 20000 steps makes a step about 0.001 long. Coarser steps could pass over a
    // clipped corner and turn a hit into a miss.
    constexpr int kSteps = 20000;
    for (int k = 1; k <= kSteps; ++k) {
        // The last step outside and the first one inside bracket the surface. The start itself is
        // not tested, so it has to lie outside the shape.
        btScalar outside = static_cast<btScalar>(k - 1) / kSteps;
        btScalar inside = static_cast<btScalar>(k) / kSteps;
        if (!Holds(shape, pose, from.lerp(to, inside))) continue;
        // Each halving keeps one end on either side of the surface; thirty of them take the
        // bracket below what a float fraction can tell apart.
        for (int i = 0; i < 30; ++i) {
            const btScalar mid = (outside + inside) / 2;
            (Holds(shape, pose, from.lerp(to, mid)) ? inside : outside) = mid;
        }
        return inside;
    }
    return std::nullopt;
}

// Bullet's iterative cast stops up to several centimetres short of a box and takes some rays
// that pass within its margin for hits; the closed form finds the surface itself.
TEST(RayShapes, FindsTheSurfaceAWalkAlongTheRayFinds) {
    btSphereShape sphere(0.7f);
    btBoxShape box(btVector3(0.4f, 0.9f, 0.3f));
    btCapsuleShape capsule(0.3f, 1.2f);
    // A fixed seed keeps the rays the same from run to run, so the ray number in a failure message
    // can be found again. The shapes share one sequence: changing the loop count changes the rays
    // of the shapes after it.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator are its weakest, so they are dropped. The 24 left fit a
        // float exactly, giving values from 0 up to but not including 1.
        return static_cast<btScalar>(seed >> 8) / static_cast<btScalar>(1 << 24);
    };
    int hits = 0;
    for (const btCollisionShape* shape :
         {static_cast<const btCollisionShape*>(&sphere), static_cast<const btCollisionShape*>(&box),
          static_cast<const btCollisionShape*>(&capsule)}) {
        for (int i = 0; i < 60; ++i) {
            const btVector3 axis(next() - 0.5f, next() - 0.5f, next() - 0.5f);
            const btTransform pose(btQuaternion(axis.normalized(), next() * SIMD_2_PI),
                                   btVector3(10, next() - 0.5f, next() - 0.5f));
            // Both ends wander up to 1 to each side while the shape sits near x = 10, which gives
            // a mix of hits and misses. The start at x = 0 is well clear of the shapes, as the
            // walk requires.
            const btVector3 from(0, 2 * next() - 1, 2 * next() - 1);
            const btVector3 to(20, 2 * next() - 1, 2 * next() - 1);
            const auto mine = RayTestConvexPrimitive(*shape, pose, from, to, 1);
            const auto marched = MarchedEntry(*shape, pose, from, to);
            ASSERT_EQ(mine.has_value(), marched.has_value()) << shape->getName() << " ray " << i;
            if (!mine) continue;
            ++hits;
            const btScalar length = (to - from).length();
            EXPECT_NEAR(mine->fraction * length, *marched * length, 1e-3f)
                << shape->getName() << " ray " << i;
            // The normal faces the ray and stands on the surface: a step along it leaves.
            const btVector3 point = from.lerp(to, mine->fraction);
            EXPECT_LT(mine->normal.dot(to - from), 0);
            EXPECT_FALSE(Holds(*shape, pose, point + mine->normal * 0.01f));
        }
    }
    // Keeps the comparison from passing on misses alone: more than 45 of the 180 rays have to hit.
    EXPECT_GT(hits, 45);
}

TEST(RayShapes, ACompoundReportsThePartEachHitBelongsTo) {
    btCompoundShape compound;
    btSphereShape head(0.5f);
    btBoxShape body(btVector3(0.5f, 1, 0.5f));
    // The order of adding sets the part's index: the head is 0 and spans y 1.5 to 2.5, the body is
    // 1 and spans -0.5 to 1.5. The two rays below, at y = 2 and y = 0.5, therefore meet one part
    // each.
    compound.addChildShape(At({0, 2, 0}), &head);
    compound.addChildShape(At({0, 0.5f, 0}), &body);
    EXPECT_TRUE(HasClosedFormRayTest(compound));
    btConvexHullShape hull;
    EXPECT_FALSE(HasClosedFormRayTest(hull));

    btCollisionObject object;
    object.setCollisionShape(&compound);
    object.setWorldTransform(At({10, 0, 0}));
    // Notes the part index and fraction of each reported hit, or -1 where no part is named.
    struct Parts : btCollisionWorld::RayResultCallback {
        std::vector<std::pair<int, btScalar>> seen;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
            EXPECT_TRUE(inWorld);
            seen.emplace_back(r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1,
                              r.m_hitFraction);
            // Follows Bullet's callback contract: the fraction kept and returned becomes the limit
            // for later hits, so farther ones can be skipped.
            m_closestHitFraction = r.m_hitFraction;
            return r.m_hitFraction;
        }
    };
    Parts atHeadHeight;
    RayTestClosedForm(object, btVector3(0, 2, 0), btVector3(20, 2, 0), atHeadHeight);
    ASSERT_EQ(atHeadHeight.seen.size(), 1u);
    EXPECT_EQ(atHeadHeight.seen[0].first, 0);
    EXPECT_NEAR(atHeadHeight.seen[0].second, 9.5f / 20, 1e-5f);
    Parts atWaist;
    RayTestClosedForm(object, btVector3(0, 0.5f, 0), btVector3(20, 0.5f, 0), atWaist);
    ASSERT_EQ(atWaist.seen.size(), 1u);
    EXPECT_EQ(atWaist.seen[0].first, 1);
}

}  // namespace
}  // namespace engine::physics_detail
