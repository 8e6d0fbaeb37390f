/*
 * Answers ray, swept-box and overlap queries against the physics world. The static entry points
 * look up the current engine's world and hand the query over, giving an empty answer when no
 * engine exists. The world side checks and normalises the input, syncs moved transforms, then
 * searches the broadphase and afterwards a separate sensor list, feeding both into one callback
 * object. That callback filters by layer, decides which contacts count and holds the best or
 * gathered hits, which are turned into public results at the end. Transforms must be synced before
 * the search, and the callback's closest fraction is what narrows it.
 */
#include "engine/physics/raycast.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ray_shapes.h"

namespace engine {
namespace {

// Null when no engine is current, so callers must check the result before using it.
PhysicsWorld* CurrentWorld() {
    Engine* e = Engine::Current();
    return e != nullptr ? &e->System<PhysicsWorld>() : nullptr;
}

}  // namespace

// Passes a null hit: the caller learns whether something was struck, without details.
bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
    PhysicsWorld* w = CurrentWorld();
    return w != nullptr && w->Raycast(origin, direction, nullptr, maxDistance, layerMask);
}

// `hit` should be read only after a true result; with no engine it is left as it was.
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                      int layerMask) {
    PhysicsWorld* w = CurrentWorld();
    return w != nullptr && w->Raycast(origin, direction, &hit, maxDistance, layerMask);
}

// The direction goes in unnormalised, with its length as the distance limit, so the ray stops at
// `end`. From (0,0,0) to (0,0,5) that is direction (0,0,5) and distance 5.
bool Physics::Linecast(Vector3 start, Vector3 end, int layerMask) {
    Vector3 d = end - start;
    return Raycast(start, d, d.magnitude(), layerMask);
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask) {
    Vector3 d = end - start;
    return Raycast(start, d, hit, d.magnitude(), layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask) {
    PhysicsWorld* w = CurrentWorld();
    return w != nullptr ? w->RaycastAll(origin, direction, maxDistance, layerMask)
                        : std::vector<RaycastHit>{};
}

bool Physics::BoxCast(Vector3 centre, Vector3 halfExtents, Vector3 direction, RaycastHit& hit,
                      Quaternion orientation, float maxDistance, int layerMask) {
    PhysicsWorld* w = CurrentWorld();
    return w != nullptr &&
           w->BoxCast(centre, halfExtents, orientation, direction, hit, maxDistance, layerMask);
}

std::vector<Ref<Collider>> Physics::OverlapSphere(Vector3 centre, float radius, int layerMask) {
    PhysicsWorld* w = CurrentWorld();
    return w != nullptr ? w->OverlapSphere(centre, radius, layerMask)
                        : std::vector<Ref<Collider>>{};
}

// Runs on the NonAlloc form with a fresh vector, so both give the same colliders.
std::vector<Ref<Collider>> Physics::OverlapBox(Vector3 centre, Vector3 halfExtents,
                                               Quaternion orientation, int layerMask) {
    std::vector<Ref<Collider>> results;
    OverlapBoxNonAlloc(centre, halfExtents, results, orientation, layerMask);
    return results;
}

int Physics::OverlapBoxNonAlloc(Vector3 centre, Vector3 halfExtents,
                                std::vector<Ref<Collider>>& results, Quaternion orientation,
                                int layerMask) {
    // Emptied before the world lookup, so that without an engine the caller gets 0 and an empty
    // list instead of the last query's colliders.
    results.clear();
    if (PhysicsWorld* w = CurrentWorld())
        w->OverlapBox(centre, halfExtents, orientation, layerMask, results);
    return static_cast<int>(results.size());
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (PhysicsWorld* w = CurrentWorld()) w->IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    PhysicsWorld* w = CurrentWorld();
    return w != nullptr && w->GetIgnoreLayerCollision(layer1, layer2);
}

// Without a world this reports a default of 9.81 downwards. SetGravity does nothing in that case,
// so a value set too early is not read back here.
Vector3 Physics::gravity() {
    PhysicsWorld* w = CurrentWorld();
    return w != nullptr ? w->gravity() : Vector3{0, -9.81f, 0};
}

void Physics::SetGravity(Vector3 g) {
    if (PhysicsWorld* w = CurrentWorld()) w->SetGravity(g);
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* w = CurrentWorld()) w->SyncTransforms();
}

namespace physics_detail {
namespace {

// Far enough for any level; keeps Bullet's single-precision ray maths sane.
constexpr float kMaxRayLength = 100000.0f;

// Turns a free direction and distance into a unit vector and a finite length. The comparisons are
// written negated so that NaN fails them too; zero, tiny or infinite directions and distances of
// zero or less are refused, leaving the outputs unset. Direction (0,0,2) with an infinite distance
// gives unit (0,0,1) and length 100000.
bool PrepareRay(Vector3 direction, float maxDistance, Vector3& unit, float& length) {
    float m = direction.magnitude();
    if (!(m > 1e-12f) || !std::isfinite(m) || !(maxDistance > 0)) return false;
    unit = direction / m;
    length = std::min(maxDistance, kMaxRayLength);
    return true;
}

// Passes objects that may hold a collider on the mask; the exact test is per collider.
bool MayHit(const btBroadphaseProxy* proxy, int mask) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const ObjectOwner* owner = WorldState::OwnerOf(object);
    // An object without an owner record cannot be traced back to a collider, so it is left out.
    if (owner == nullptr) return false;
    // A body's children may sit on different layers, so it passes if it has any; addSingleResult
    // checks the mask once the struck child is known.
    if (owner->role == ObjectRole::Body) return !owner->body->children.empty();
    return owner->collider != nullptr && LayerMask(mask).Contains(owner->collider->layer());
}

// A hit in the search's own terms: `fraction` runs from 0 at the ray's start to 1 at its end, and
// `normal` is in world space. A null collider means nothing was hit.
struct RayHitRecord {
    Collider* collider = nullptr;
    float fraction = 1;
    btVector3 normal{0, 1, 0};
};

// Works in two modes. With `all` null it keeps the nearest hit and lowers m_closestHitFraction,
// which shortens the rest of the search. With a vector it records the accepted hits and leaves the
// fraction at 1, so that farther colliders are still reached.
class RayCallback : public btCollisionWorld::RayResultCallback {
  public:
    RayCallback(const btVector3& from, int mask, std::vector<RayHitRecord>* all)
        : from_(from), mask_(mask), all_(all) {
        // Rays do not hit the back of mesh triangles.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }

    // Replaces Bullet's own group and mask check, so the layer mask alone decides here.
    bool needsCollision(btBroadphaseProxy* proxy) const override { return MayHit(proxy, mask_); }

    // The returned fraction is where the search is clipped from now on. Refused hits return the
    // current value unchanged, so the ray carries on through them to what lies behind.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        // For a compound this field holds the child index, for a mesh the triangle; -1 means the
        // shape has no parts. ColliderAt uses it to find which collider of the object was struck.
        int index = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = WorldState::ColliderAt(r.m_collisionObject, index);
        if (c == nullptr || !LayerMask(mask_).Contains(c->gameObject().layer()))
            return m_closestHitFraction;
        // Gathering skips this test, since hits can arrive in any order. On a tie the first one
        // found stays.
        if (all_ == nullptr && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        // Drops colliders that hold the ray's origin, so a ray cast from within a character's own
        // capsule does not report it at distance 0.
        if (WorldState::Contains(*c, from_)) return m_closestHitFraction;
        // A convex hull met at the very start of the ray holds its origin.
        if (r.m_hitFraction <= 0 && !c->isConcave() && c->slot().shape &&
            c->slot().shape->getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE) {
            // Contains answers false for hulls, so the zero fraction stands in for its test here.
            return m_closestHitFraction;
        }
        // Bullet may give the normal in the object's space; the object's rotation then takes it to
        // world space.
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        // Normalising a zero vector would divide by zero, so such a normal is kept as it is.
        if (n.length2() > 0) n.normalize();
        RayHitRecord record{c, r.m_hitFraction, n};
        if (all_ != nullptr) {
            all_->push_back(record);
            return m_closestHitFraction;
        }
        best = record;
        m_closestHitFraction = r.m_hitFraction;
        // Bullet's hasHit() reads this base-class field.
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;
    }

    RayHitRecord best;

  private:
    btVector3 from_;
    int mask_;
    // Borrowed from the caller and null in nearest-hit mode; it must outlive the callback.
    std::vector<RayHitRecord>* all_;
};

// A box query needs a box with size in every direction.
bool IsSolidBox(Vector3 halfExtents) {
    // NaN fails the comparisons with 0, and an infinite side makes the sum infinite, so both are
    // refused along with flat or negative boxes.
    return halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0 &&
           std::isfinite(halfExtents.x + halfExtents.y + halfExtents.z);
}

// One object's share of a ray: spheres, capsules and boxes in closed form, the rest by Bullet.
void RayTestObject(const btVector3& from, const btVector3& to, btCollisionObject& object,
                   btCollisionWorld::RayResultCallback& callback) {
    // Both routes report to the same callback, so a hit from one limits what the other may still
    // offer.
    if (HasClosedFormRayTest(*object.getCollisionShape())) {
        RayTestClosedForm(object, from, to, callback);
        return;
    }
    // A ray has no orientation; the two poses carry just its end points.
    const btTransform fromPose(btQuaternion::getIdentity(), from);
    const btTransform toPose(btQuaternion::getIdentity(), to);
    btCollisionWorld::rayTestSingle(fromPose, toPose, &object, object.getCollisionShape(),
                                    object.getWorldTransform(), callback);
}

// Expects a record with a collider, and the same origin, unit vector and length that the search
// used. Fraction 0.25 of a length of 40 gives distance 10 and a point 10 units along `unit`.
void FillHit(RaycastHit& hit, const RayHitRecord& record, Vector3 origin, Vector3 unit,
             float length) {
    Collider& c = *record.collider;
    hit.distance = record.fraction * length;
    hit.point = origin + unit * hit.distance;
    hit.normal = FromBt(record.normal);
    hit.collider = &c;
    BodySlot* body = c.slot().body;
    // A collider without a body slot gets an empty rigidbody reference.
    hit.rigidbody = body != nullptr ? Ref<Rigidbody>(body->rigidbody) : Ref<Rigidbody>();
    hit.gameObject = &c.gameObject();
    hit.transform = &c.transform();
}

// Collects the colliders that touch a query object. Bullet reports contact points, several of
// which can belong to one collider, so the list is searched before adding.
class OverlapCallback : public btCollisionWorld::ContactResultCallback {
  public:
    OverlapCallback(const btCollisionObject* self, int mask, std::vector<Ref<Collider>>& out)
        : self_(self), mask_(mask), out_(out) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return MayHit(proxy, mask_); }

    // Bullet ignores the returned value of a contact callback, so 0 means nothing in particular.
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet may pass the pair in either order. The struck object and its part index must be
        // taken from the same side, or the wrong collider would be looked up.
        bool selfIsFirst = w0->getCollisionObject() == self_;
        const btCollisionObject* other =
            selfIsFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = WorldState::ColliderAt(other, selfIsFirst ? index1 : index0);
        if (c == nullptr || !LayerMask(mask_).Contains(c->gameObject().layer())) return 0;
        for (const Ref<Collider>& seen : out_) {
            if (seen.get() == c) return 0;
        }
        out_.emplace_back(c);
        return 0;
    }

  private:
    const btCollisionObject* self_;
    int mask_;
    std::vector<Ref<Collider>>& out_;
};

// Whether a box at its starting pose overlaps one part of a struck object by more than a touch.
class StartOverlap : public btCollisionWorld::ContactResultCallback {
  public:
    StartOverlap(const btCollisionObject& box, const Collider& part) : box_(box), part_(part) {}

    // Contact distance is negative when shapes sink into each other. With the 0.001 tolerance a
    // depth of 0.01 counts as overlap, while 0.0005 is a mere touch, as for a box resting on a
    // floor.
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        constexpr float kTouch = 1e-3f;
        const bool boxFirst = w0->getCollisionObject() == &box_;
        const btCollisionObject* other =
            boxFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        // The pair test covers the whole object, so contacts with its other parts must be filtered
        // out.
        if (WorldState::ColliderAt(other, boxFirst ? index1 : index0) == &part_ &&
            point.getDistance() < -kTouch) {
            overlaps = true;
        }
        return 0;
    }

    bool overlaps = false;

  private:
    const btCollisionObject& box_;
    const Collider& part_;
};

// The nearest collider on the mask that a swept box runs into.
class BoxSweep : public btCollisionWorld::ConvexResultCallback {
  public:
    // `unit` must have length 1, because the facing test below reads its dot product with the
    // normal as a cosine.
    BoxSweep(btCollisionWorld& world, btCollisionObject& start, const btVector3& unit, int mask)
        : world_(world), start_(start), unit_(unit), mask_(mask) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return MayHit(proxy, mask_); }

    // The cheap checks come first; the pair test at the end runs just for hits that would become
    // the new nearest. Refusing a hit leaves the fraction alone, so the sweep goes on past it.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        const int index = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = WorldState::ColliderAt(r.m_hitCollisionObject, index);
        if (c == nullptr || !LayerMask(mask_).Contains(c->gameObject().layer()))
            return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        // Without a usable normal there is no telling whether the box moves into the surface.
        if (n.length2() < 1e-12f) return m_closestHitFraction;
        n.normalize();
        // Moving along (1,0,0), a floor with normal (0,1,0) gives 0 and is skipped, while a wall
        // with normal (-1,0,0) gives -1 and counts.
        if (n.dot(unit_) >= -1e-4f) return m_closestHitFraction;  // sliding along or leaving
        StartOverlap overlap(start_, *c);
        // Bullet only reads the objects of a pair test; its signature is not const.
        world_.contactPairTest(&start_, const_cast<btCollisionObject*>(r.m_hitCollisionObject),
                               overlap);
        // The box already overlaps this collider at its start, so it passes through it.
        if (overlap.overlaps) return m_closestHitFraction;
        best = RayHitRecord{c, r.m_hitFraction, n};
        point = r.m_hitPointLocal;  // world space for convex casts
        m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }

    RayHitRecord best;
    btVector3 point{0, 0, 0};

  private:
    btCollisionWorld& world_;
    btCollisionObject& start_;
    btVector3 unit_;
    int mask_;
};

}  // namespace

// Moves the point into the shape's own space, where the tests are simple. Shapes other than boxes,
// spheres and capsules answer false, as does a slot without a shape.
bool WorldState::Contains(const Collider& c, const btVector3& worldPoint) {
    // On the surface counts as inside: a ray from a capsule's foot does not hit that capsule.
    constexpr float kSurface = 1e-4f;
    const ColliderSlot& slot = c.slot();
    if (!slot.shape) return false;
    btVector3 p = slot.BulletPose().invXform(worldPoint);
    switch (slot.shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            // Bullet stores a box shrunk by its collision margin; adding the margin back gives the
            // real surface.
            btVector3 h = static_cast<const btBoxShape&>(*slot.shape).getHalfExtentsWithMargin();
            return std::fabs(p.x()) <= h.x() + kSurface && std::fabs(p.y()) <= h.y() + kSurface &&
                   std::fabs(p.z()) <= h.z() + kSurface;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            btScalar r = static_cast<const btSphereShape&>(*slot.shape).getRadius() + kSurface;
            return p.length2() <= r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(*slot.shape);
            int up = capsule.getUpAxis();
            // Half the length of the straight part, without the round caps.
            btScalar half = capsule.getHalfHeight();
            btScalar r = capsule.getRadius() + kSurface;
            btVector3 onAxis(0, 0, 0);
            // The nearest point on the capsule's inner segment. With half 0.5 and radius 0.5, a
            // point 0.9 up the axis clamps to 0.5, is 0.4 away and so lies inside.
            onAxis[up] = std::clamp(p[up], -half, half);
            return (p - onAxis).length2() <= r * r;
        }
        default:
            return false;
    }
}

bool WorldState::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance,
                         int mask) {
    Vector3 unit;
    float length = 0;
    if (!PrepareRay(direction, maxDistance, unit, length)) return false;
    // Must come before the search, or it would run against outdated collider poses.
    EnsureSynced();
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + unit * length);
    RayCallback callback(from, mask, nullptr);
    RayTestNearestFirst(from, to, callback);
    // The sensors go through the same callback, so they compete with the hits found above and the
    // nearest wins.
    RaySensors(from, to, callback, mask);
    if (callback.best.collider == nullptr) return false;
    if (hit != nullptr) FillHit(*hit, callback.best, origin, unit, length);
    return true;
}

void WorldState::RayTestNearestFirst(const btVector3& from, const btVector3& to,
                                     btCollisionWorld::RayResultCallback& callback) {
    // Bullet's own ray walk visits every proxy whose bounds lie anywhere along the ray: a long
    // shot through a crowd tests each body on its line. Here the trees are walked nearer child
    // first, and a node that starts beyond the closest hit so far is left out.
    const btVector3 span = to - from;
    const btScalar length = span.length();
    // A segment without length has no direction to divide by; NaN ends here as well.
    if (!(length > 0)) return;
    const btVector3 dir = span / length;
    btVector3 inverse;
    unsigned int signs[3];
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to an axis would divide by zero, so a huge value takes the place of
        // infinity.
        inverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        // Picks which of a box's two corners the ray meets first on this axis.
        signs[i] = inverse[i] < 0 ? 1u : 0u;
    }
    // Tells whether the ray meets a node's bounds within `limit` and writes the entry distance to
    // `t`. Since `dir` has length 1, both are world distances, not fractions.
    auto entry = [&](const btDbvtNode* node, btScalar limit, btScalar& t) {
        const btVector3 bounds[2] = {node->volume.Mins(), node->volume.Maxs()};
        return btRayAabb2(from, inverse, signs, bounds, t, 0, limit);
    };
    // The stack is shared by the walks of this world to reuse its storage, so a callback must not
    // start another walk while one is running.
    rayStack_.clear();
    for (const btDbvt& tree : broadphase.m_sets) {
        if (tree.m_root != nullptr) rayStack_.push_back(tree.m_root);
    }
    while (!rayStack_.empty()) {
        const btDbvtNode* node = rayStack_.back();
        rayStack_.pop_back();
        // Nothing can be nearer than a hit at the start.
        if (callback.m_closestHitFraction <= 0) return;
        // Turns the fraction into a distance: 0.25 on a ray of 40 means bounds beyond 10 are
        // skipped.
        const btScalar limit = callback.m_closestHitFraction * length;
        btScalar t = 0;
        // Tested again although the parent's turn tested it, because hits found since it was
        // pushed may have lowered the limit.
        if (!entry(node, limit, t)) continue;
        if (node->isinternal()) {
            btScalar t0 = 0, t1 = 0;
            const bool hit0 = entry(node->childs[0], limit, t0);
            const bool hit1 = entry(node->childs[1], limit, t1);
            // The nearer child goes on top, so it is searched first.
            if (hit0 && hit1) {
                // With entries at 3 and 8 the child at 3 is popped next. If it yields a hit at 5,
                // the other child fails its test when its turn comes.
                rayStack_.push_back(node->childs[t0 <= t1 ? 1 : 0]);
                rayStack_.push_back(node->childs[t0 <= t1 ? 0 : 1]);
            } else if (hit0 || hit1) {
                rayStack_.push_back(node->childs[hit0 ? 0 : 1]);
            }
            continue;
        }
        auto* proxy = static_cast<btBroadphaseProxy*>(node->data);
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // Asked before the shape test, as Bullet's own walk would do.
        if (!callback.needsCollision(object->getBroadphaseHandle())) continue;
        RayTestObject(from, to, *object, callback);
    }
}

// Gathers the accepted hits first and sorts and thins them afterwards. Bad input gives an empty
// list.
std::vector<RaycastHit> WorldState::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                               int mask) {
    std::vector<RaycastHit> result;
    Vector3 unit;
    float length = 0;
    if (!PrepareRay(direction, maxDistance, unit, length)) return result;
    EnsureSynced();
    std::vector<RayHitRecord> records;
    btVector3 from = ToBt(origin);
    RayCallback callback(from, mask, &records);
    // The same walk and shape tests as a closest-hit ray; gathering every hit, it never narrows.
    RayTestNearestFirst(from, ToBt(origin + unit * length), callback);
    RaySensors(from, ToBt(origin + unit * length), callback, mask);
    // Nearest first, one hit per collider.
    std::sort(records.begin(), records.end(),
              [](const RayHitRecord& a, const RayHitRecord& b) { return a.fraction < b.fraction; });
    // Relies on the sort above: the first record met for a collider is its nearest. A mesh struck
    // at 0.2 and 0.6 appears once, at 0.2.
    for (const RayHitRecord& record : records) {
        bool seen = std::any_of(result.begin(), result.end(), [&](const RaycastHit& h) {
            return h.collider.get() == record.collider;
        });
        if (seen) continue;
        FillHit(result.emplace_back(), record, origin, unit, length);
    }
    return result;
}

// Sweeps the box in a straight line without turning it. `hit` is written only when something is
// struck.
bool WorldState::BoxCast(Vector3 centre, Vector3 halfExtents, Quaternion orientation,
                         Vector3 direction, RaycastHit& hit, float maxDistance, int mask) {
    Vector3 unit;
    float length = 0;
    if (!PrepareRay(direction, maxDistance, unit, length)) return false;
    if (!IsSolidBox(halfExtents)) return false;
    EnsureSynced();
    btBoxShape box(ToBt(halfExtents));
    const btTransform from = MakeTransform(centre, orientation.normalized());
    const btTransform to(from.getBasis(), ToBt(centre + unit * length));
    btCollisionObject start;
    start.setCollisionShape(&box);
    start.setWorldTransform(from);
    BoxSweep sweep(world, start, ToBt(unit), mask);
    world.convexSweepTest(&box, from, to, sweep);
    // One bit per layer: when no sensor layer is on the mask, the whole list is skipped.
    if ((sensorLayers_ & static_cast<std::uint32_t>(mask)) != 0) {
        btVector3 lo, hi, toLo, toHi;
        box.getAabb(from, lo, hi);
        box.getAabb(to, toLo, toHi);
        // Joins the bounds at both ends into one box around the whole path. A half extent of 0.5
        // moved from x = 0 to x = 10 covers -0.5 to 10.5.
        lo.setMin(toLo);
        hi.setMax(toHi);
        for (const SensorEntry& sensor : sensors_) {
            if (!TestAabbAgainstAabb2(lo, hi, sensor.min, sensor.max)) continue;
            if (!LayerMask(mask).Contains(sensor.layer)) continue;
            btCollisionObject& object = sensor.slot->PlacedObject();
            // Reports to the same `sweep`, so a sensor wins only if it is nearer than the hit
            // found so far.
            btCollisionWorld::objectQuerySingle(&box, from, to, &object, object.getCollisionShape(),
                                                object.getWorldTransform(), sweep, 0);
        }
    }
    if (sweep.best.collider == nullptr) return false;
    FillHit(hit, sweep.best, centre, unit, length);
    // FillHit's point is where the box's centre ends up, so it is replaced by the place of
    // contact.
    hit.point = FromBt(sweep.point);
    return true;
}

std::vector<Ref<Collider>> WorldState::OverlapSphere(Vector3 centre, float radius, int mask) {
    std::vector<Ref<Collider>> result;
    // Written so that NaN is refused along with negative and infinite radii.
    if (!(radius >= 0) || !std::isfinite(radius)) return result;
    EnsureSynced();
    // A radius of 0 becomes 0.0001, which lets a point query work. The sphere and its object are
    // members reused between calls, so size and pose must both be set before Overlap runs.
    querySphere_.setUnscaledRadius(std::max(radius, 1e-4f));
    queryObject_.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    Overlap(queryObject_, mask, result);
    return result;
}

void WorldState::OverlapBox(Vector3 centre, Vector3 halfExtents, Quaternion orientation, int mask,
                            std::vector<Ref<Collider>>& result) {
    // Cleared before the size check, so a box without size leaves an empty list.
    result.clear();
    if (!IsSolidBox(halfExtents)) return;
    EnsureSynced();
    btBoxShape box(ToBt(halfExtents));
    btCollisionObject query;
    query.setCollisionShape(&box);
    query.setWorldTransform(MakeTransform(centre, orientation.normalized()));
    Overlap(query, mask, result);
}

// Adds to `result` without clearing it. One callback serves both searches, so a collider met in
// both is listed once.
void WorldState::Overlap(btCollisionObject& query, int mask, std::vector<Ref<Collider>>& result) {
    OverlapCallback callback(&query, mask, result);
    world.contactTest(&query, callback);
    OverlapSensors(query, callback, mask);
}

// Tests the sensor list one by one, by bounds, then layer, then exact shape. The callback's
// needsCollision is not asked on this path, so the layer check here takes its place.
void WorldState::RaySensors(const btVector3& from, const btVector3& to,
                            btCollisionWorld::RayResultCallback& callback, int mask) {
    if ((sensorLayers_ & static_cast<std::uint32_t>(mask)) == 0) return;
    // The box around the whole segment is a coarse filter. For a ray from (0,0,0) to (10,0,10) it
    // lets through a small sensor at (9,0,1), which the exact test then rejects.
    const btVector3 lo(std::min(from.x(), to.x()), std::min(from.y(), to.y()),
                       std::min(from.z(), to.z()));
    const btVector3 hi(std::max(from.x(), to.x()), std::max(from.y(), to.y()),
                       std::max(from.z(), to.z()));
    for (const SensorEntry& sensor : sensors_) {
        if (!TestAabbAgainstAabb2(lo, hi, sensor.min, sensor.max)) continue;
        if (!LayerMask(mask).Contains(sensor.layer)) continue;
        RayTestObject(from, to, sensor.slot->PlacedObject(), callback);
    }
}

// The overlap counterpart of RaySensors, with the query shape's bounds at its current pose as the
// filter. The pose must therefore be set beforehand.
void WorldState::OverlapSensors(btCollisionObject& query,
                                btCollisionWorld::ContactResultCallback& callback, int mask) {
    if ((sensorLayers_ & static_cast<std::uint32_t>(mask)) == 0) return;
    btVector3 lo, hi;
    query.getCollisionShape()->getAabb(query.getWorldTransform(), lo, hi);
    for (const SensorEntry& sensor : sensors_) {
        if (!TestAabbAgainstAabb2(lo, hi, sensor.min, sensor.max)) continue;
        if (!LayerMask(mask).Contains(sensor.layer)) continue;
        world.contactPairTest(&query, &sensor.slot->PlacedObject(), callback);
    }
}

}  // namespace physics_detail
}  // namespace engine
