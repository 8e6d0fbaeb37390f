/*
 * Moves a capsule character by sweeping it through the physics world instead of simulating it as a
 * body. A move first syncs the world, then either reuses the last resting result or runs a mover
 * that frees the capsule from overlaps, sweeps it along the motion and writes the new position
 * back. The sweeps, probes and overlap tests share one filter that decides what can block the
 * character. Contacts collect in a list on the controller and reach its behaviours only after the
 * move is complete. Receivers may move the controller again from inside that delivery, so the list
 * and the delivery flag are shared between nested calls.
 */
#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace engine {

using namespace physics_detail;

namespace {

// Upper bounds on the two loops, so a corner or a tight spot that keeps producing contacts cannot
// hold up a frame.
constexpr int kSlideIterations = 4;
constexpr int kDepenetrationIterations = 4;
constexpr float kTiny = 1e-6f;
// A resting controller's press down may be this long and still give the rest's result.
constexpr float kRestReach = 0.5f;
// Extra room around the box watched while resting, on top of the skin.
constexpr float kRestMargin = 0.05f;
const btVector3 kUp(0, 1, 0);

// The distance runs to the contact itself, before the skin is taken off, so it can exceed the move
// that was asked for by up to the skin.
struct SweepHit {
    bool hit = false;
    float distance = 0;
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
};

// What a controller may bump into: solid colliders on layers it collides with, not its own parts.
class ControllerFilter {
  public:
    ControllerFilter(const CharacterController& cc, const WorldState& world)
        : self_(cc.slot().object.get()),
          own_(cc.transform()),
          world_(world),
          layer_(cc.gameObject().layer()) {}

    // Quick test per collision object, before any exact shape work. It can only rule out whole
    // objects; the single colliders of a compound are judged later in Accept.
    bool MayHit(const btBroadphaseProxy* proxy) const {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == self_) return false;
        const ObjectOwner* owner = WorldState::OwnerOf(object);
        if (owner == nullptr || WorldState::IsTrigger(*owner)) return false;
        // A body without child shapes has nothing to bump into.
        if (owner->role == ObjectRole::Body && owner->body->children.empty()) return false;
        return world_.LayersCollide(layer_, WorldState::LayerOf(*owner));
    }

    // Decides on the one collider that was touched, since the parts of a body can differ in layer,
    // trigger state and parent.
    Collider* Accept(const btCollisionObject* object, int childIndex) const {
        Collider* c = WorldState::ColliderAt(object, childIndex);
        if (c == nullptr || c->slot().placedAsTrigger) return nullptr;
        if (!world_.LayersCollide(layer_, c->gameObject().layer())) return nullptr;
        if (c->transform().IsChildOf(own_)) return nullptr;
        return c;
    }

    const btCollisionObject* self() const { return self_; }

  private:
    // The filter holds a raw pointer and references, so it must not outlive the move it was made
    // for.
    const btCollisionObject* self_;
    const Transform& own_;
    const WorldState& world_;
    int layer_;
};

// Keeps the nearest acceptable hit of a sweep. Returning the unchanged fraction ignores a hit and
// lets the sweep go on behind it. The direction test is what lets a character walk on a floor it
// touches: a normal of (0, 1, 0) against a sideways move gives 0, so the floor does not count as
// an obstacle.
class SweepCallback : public btCollisionWorld::ConvexResultCallback {
  public:
    SweepCallback(const ControllerFilter& filter, const btVector3& direction)
        : filter_(filter), direction_(direction) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.MayHit(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
        // Bullet reports hits in no fixed order, so farther ones have to be skipped here.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        int index = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = filter_.Accept(r.m_hitCollisionObject, index);
        if (c == nullptr) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        // A normal this short has no usable direction and could not be normalised.
        if (n.length2() < 1e-12f) return m_closestHitFraction;
        n.normalize();
        // Surfaces the move runs along or away from do not stop it.
        if (n.dot(direction_) >= -1e-4f) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        normal = n;
        return m_closestHitFraction;
    }

    Collider* collider = nullptr;
    btVector3 normal{0, 1, 0};

  private:
    const ControllerFilter& filter_;
    btVector3 direction_;
};

// A short ray for the true slope under a contact (a capsule's round bottom meets edges at angles).
class ProbeCallback : public btCollisionWorld::RayResultCallback {
  public:
    explicit ProbeCallback(const ControllerFilter& filter) : filter_(filter) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.MayHit(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        int index = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        if (filter_.Accept(r.m_collisionObject, index) == nullptr) return m_closestHitFraction;
        // Stored as Bullet gives it; SurfaceWalkable normalises it before comparing.
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_closestHitFraction = r.m_hitFraction;
        // hasHit() looks at this field, so without it a probe would report a miss.
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;
    }

    btVector3 normal{0, 1, 0};

  private:
    const ControllerFilter& filter_;
};

// Finds the deepest overlap among all reported contacts. Depth is a negative distance and the
// search starts at 0, so shapes that are merely close do not count.
class PenetrationCallback : public btCollisionWorld::ContactResultCallback {
  public:
    explicit PenetrationCallback(const ControllerFilter& filter) : filter_(filter) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.MayHit(proxy); }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        // The controller can be either object of the pair, which decides both whose child index to
        // use and which way the normal has to point.
        bool selfIsFirst = w0->getCollisionObject() == filter_.self();
        const btCollisionObject* other =
            selfIsFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        if (filter_.Accept(other, selfIsFirst ? index1 : index0) == nullptr) return 0;
        float d = cp.getDistance();
        if (d < deepest) {
            deepest = d;
            // Bullet's normal points from the second object towards the first.
            push = selfIsFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        }
        return 0;
    }

    float deepest = 0;
    btVector3 push{0, 1, 0};

  private:
    const ControllerFilter& filter_;
};

}  // namespace

// One Move: an up pass (jump and step lift), sliding side passes and a down pass that finds the
// ground, each a Bullet convex sweep that looks `skin` further than it moves.
class ControllerMover {
  public:
    ControllerMover(CharacterController& cc, WorldState& world)
        : cc_(cc), world_(world), slot_(cc.slot()), filter_(cc, world) {}

    // Works on centre_ alone and touches the transform once, at the end, so a rejected step
    // attempt leaves no trace in the scene's position.
    int Move(Vector3 motion) {
        shape_ = static_cast<const btConvexShape*>(slot_.shape.get());
        const auto* capsule = static_cast<const btCapsuleShape*>(slot_.shape.get());
        radius_ = capsule->getRadius();
        halfHeight_ = capsule->getHalfHeight();
        // Between 0.001 and half the radius: a radius of 0.5 caps a skin of 0.4 at 0.25. The inner
        // max keeps the upper limit from falling below the lower one for tiny capsules, which
        // std::clamp does not allow.
        skin_ = std::clamp(cc_.skinWidth, 0.001f, std::max(0.001f, radius_ * 0.5f));
        cosSlope_ = std::cos(std::clamp(cc_.slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad);
        centre_ = WorldState::ColliderWorldPose(cc_, cc_.transform().lossyScale()).getOrigin();
        // The overlap test reads the collision object's own placement, so the object must be put
        // at the current centre before Depenetrate.
        world_.PlaceController(slot_, centre_);
        moveDirection_ = motion.normalized();

        // Taken before the overlaps are resolved, so that push also counts in the displacement and
        // the velocity.
        btVector3 start = centre_;
        Depenetrate();
        bool wasGrounded = cc_.isGrounded();
        Vector3 horizontal{motion.x, 0, motion.z};
        bool sideways = horizontal.magnitude() > kTiny;
        // Only a grounded controller moving sideways gets the step lift; in the air it would raise
        // the character over edges it should hit.
        float lift = wasGrounded && sideways ? std::max(cc_.stepOffset, 0.0f) : 0.0f;
        btVector3 before = centre_;
        // Bullet's half height leaves out the round caps, so the radius is subtracted as well:
        // centre 1.0, half height 0.5 and radius 0.5 put the bottom at 0.
        float bottom = centre_.y() - halfHeight_ - radius_;
        float stepped = Pass(motion, lift);
        // A step up must end on walkable ground no higher than stepOffset; otherwise lifting over
        // and over would climb any edge or slope, so the move is made again without the lift.
        bool climbed = stepped > std::max(motion.y, 0.0f) + 1e-3f;
        // With the bottom at 0, a lift of 0.3 and a skin of 0.01, ground up to 0.311 is accepted
        // as a step.
        if (lift > 0 && climbed &&
            !(ground_.hit && ground_.point.y <= bottom + lift + skin_ + 1e-3f &&
              SurfaceWalkable(ground_))) {
            // Back to the state before the first attempt; ground_ needs no reset because the
            // second pass overwrites it.
            centre_ = before;
            travelled_ = 0;
            flags_ = kCollisionNone;
            Pass(motion, 0);
        }

        btVector3 displacement = centre_ - start;
        Transform& t = cc_.transform();
        // Shifted by the displacement rather than set to centre_, because the capsule's centre may
        // be offset from the transform.
        t.SetPosition(t.position() + FromBt(displacement));
        world_.PlaceController(slot_, centre_);
        const TimeState& time = cc_.engine().time();
        float dt = time.inFixedStep ? time.fixedDeltaTime : time.deltaTime;
        // Measures what was really covered, not what was asked for, and a zero time step gives
        // zero instead of a division.
        cc_.velocity_ = dt > 0 ? FromBt(displacement) / dt : Vector3{};
        cc_.collisionFlags_ = flags_;
        return flags_;
    }

    // The centre is compared exactly, so even the smallest change of position, scale or collider
    // centre leads to a full move. Moves made during hit delivery do not take this shortcut.
    static bool StillResting(const CharacterController& cc, const ColliderSlot& s, Vector3 motion,
                             const btVector3& centre) {
        // Pressed onto the same ground from the same place: the same result as last time.
        return s.resting && !cc.deliveringHits_ && motion.x == 0 && motion.z == 0 && motion.y < 0 &&
               -motion.y <= kRestReach && centre == s.restCentre;
    }

    // Called after a full move, with the centre from before it. The position must be unchanged and
    // the velocity zero, so a press that settled the capsule even slightly does not count as rest
    // yet.
    static void NoteRest(CharacterController& cc, WorldState& world, ColliderSlot& s,
                         Vector3 motion, const btVector3& centreBefore) {
        // A straight press down that found the ground and moved nothing: what any such press gives
        // until something changes where the capsule and its ground probe reach.
        const btVector3 centre =
            WorldState::ColliderWorldPose(cc, cc.transform().lossyScale()).getOrigin();
        if (!cc.isGrounded() || motion.x != 0 || motion.z != 0 || !(motion.y < 0) ||
            !(cc.velocity_ == Vector3{}) || centre != centreBefore) {
            return;
        }
        btVector3 min, max;
        s.shape->getAabb(btTransform(btQuaternion::getIdentity(), centre), min, max);
        const float margin = cc.skinWidth + kRestMargin;
        // Grown further downwards, since a reused press may reach that much lower: a skin of 0.01
        // gives 0.06 on the other sides and 0.56 below.
        min -= btVector3(margin, margin + kRestReach, margin);
        max += btVector3(margin, margin, margin);
        s.restCentre = centre;
        world.StartResting(s, min, max);
    }

  private:
    // Up (jump plus lift), sideways, then down (lift plus fall); returns the height gained.
    float Pass(Vector3 motion, float lift) {
        btVector3 from = centre_;
        Vector3 horizontal{motion.x, 0, motion.z};
        // At most one of up and down is above zero.
        float up = std::max(motion.y, 0.0f);
        float down = std::max(-motion.y, 0.0f);
        float lifted = 0;
        if (up + lift > kTiny) {
            SweepHit ceiling;
            float moved = Advance(kUp, up + lift, ceiling);
            // Only a blocked jump counts as a bumped head; a ceiling that merely shortens the step
            // lift does not.
            if (ceiling.hit && up > 0 && moved < up + 1e-4f) flags_ |= kCollisionAbove;
            // The part of the rise that came from the lift, which the down sweep must give back.
            // If a ceiling cuts a lift of 0.3 to 0.2 and the motion falls by 0.1, the sweep goes
            // down 0.3.
            lifted = std::max(0.0f, moved - up);
        }
        if (horizontal.magnitude() > kTiny) Slide(horizontal);
        // Runs even for a distance of 0, because the sweep still looks ahead by the skin and so
        // finds ground right under the capsule.
        Advance(-kUp, lifted + down, ground_);
        // A contact that is almost a vertical wall does not count as ground.
        if (ground_.hit && ground_.normal.y > 1e-3f) flags_ |= kCollisionBelow;
        return (centre_ - from).y();
    }

    // Whether the surface under a ground contact can be stood on, probed just past the contact.
    bool SurfaceWalkable(const SweepHit& hit) {
        // A gentle contact normal settles it. A steep one may only come from the round bottom
        // resting on an edge, so the surface itself is probed.
        if (hit.normal.y >= cosSlope_) return true;
        btVector3 p = ToBt(hit.point);
        // Horizontal direction from the capsule's axis to the contact, which leads onto the step
        // being climbed. Directly below the axis there is no such direction and it stays close to
        // zero.
        btVector3 out = p - centre_;
        out.setY(0);
        if (out.length2() > 1e-10f) out.normalize();
        // Starts 0.02 past the contact and 0.05 above it, and ends 0.05 below it, so the ray meets
        // the top face and not the edge.
        btVector3 from = p + out * 0.02f + kUp * 0.05f;
        btVector3 to = from - kUp * 0.1f;
        ProbeCallback probe(filter_);
        world_.world.rayTest(from, to, probe);
        return probe.hasHit() && probe.normal.normalized().y() >= cosSlope_;
    }

    SweepHit Sweep(const btVector3& direction, float distance) {
        SweepHit result;
        SweepCallback callback(filter_, direction);
        btTransform from(btQuaternion::getIdentity(), centre_);
        // Looking further by the skin is what allows Advance to stop short of a surface before
        // touching it.
        btTransform to(btQuaternion::getIdentity(), centre_ + direction * (distance + skin_));
        world_.world.convexSweepTest(shape_, from, to, callback, 0);
        if (callback.collider == nullptr) return result;
        result.hit = true;
        // The fraction refers to the lengthened sweep: half of a move of 1 with a skin of 0.01 is
        // 0.505.
        result.distance = callback.m_closestHitFraction * (distance + skin_);
        result.collider = callback.collider;
        result.normal = FromBt(callback.normal);
        // Where the capsule touches: its support point against the normal, at the moment of
        // contact.
        const btVector3& n = callback.normal;
        // An upward normal means the lower cap touches, a downward one the upper cap, and a level
        // one the straight side, where the centre's height is used.
        btVector3 axis =
            kUp * (n.y() > 1e-4f ? -halfHeight_ : (n.y() < -1e-4f ? halfHeight_ : 0.0f));
        result.point = FromBt(centre_ + direction * result.distance + axis - n * radius_);
        return result;
    }

    // Moves up to `distance`, stopping `skin` short of what is in the way; returns the distance
    // moved.
    float Advance(const btVector3& direction, float distance, SweepHit& hit) {
        hit = Sweep(direction, distance);
        float moved = distance;
        if (hit.hit) {
            // A contact at 0.505 with a skin of 0.01 allows 0.495. If the capsule is already
            // inside the skin, the clamp gives 0 and it stays put instead of being pulled back.
            moved = std::clamp(hit.distance - skin_, 0.0f, distance);
            Record(hit);
        }
        centre_ += direction * moved;
        travelled_ += moved;
        return moved;
    }

    // Moves along the direction until blocked, then turns the unused length along the obstacle and
    // tries again, up to the iteration limit.
    void Slide(Vector3 horizontal) {
        Vector3 original = horizontal.normalized();
        Vector3 remaining = horizontal;
        for (int i = 0; i < kSlideIterations; ++i) {
            float length = remaining.magnitude();
            if (length < kTiny) break;
            Vector3 direction = remaining / length;
            SweepHit hit;
            float moved = Advance(ToBt(direction), length, hit);
            if (!hit.hit) break;
            Vector3 n = hit.normal;
            Vector3 plane = n;
            // Walkable slopes are climbed along; anything steeper is a wall.
            if (n.y < cosSlope_) {
                // Dropping the vertical part of a steep normal keeps the slide level, so a steep
                // slope cannot push the character upwards. A ceiling facing straight down has no
                // level part and keeps its own normal.
                Vector3 flat{n.x, 0, n.z};
                if (flat.sqrMagnitude() > 1e-8f) plane = flat.normalized();
                flags_ |= n.y < -0.5f ? kCollisionAbove : kCollisionSides;
            }
            if (moved >= length - kTiny) break;
            Vector3 rest = direction * (length - moved);
            // Removes the part that points into the surface. With 1 unit left along (0.6, 0, 0.8)
            // and a wall normal of (-1, 0, 0), the result is (0, 0, 0.8).
            rest -= plane * Vector3::Dot(rest, plane);
            // Stops once the slide would no longer make headway in the original direction, which
            // keeps the character from bouncing back and forth in a corner.
            if (Vector3::Dot(rest, original) <= kTiny) break;
            remaining = rest;
        }
    }

    // Pushes the capsule out of anything it was left inside (spawned into, or grown into).
    void Depenetrate() {
        // Each round resolves only the deepest overlap and then tests again from the new place, as
        // one push may free the capsule from other overlaps or create new ones.
        for (int i = 0; i < kDepenetrationIterations; ++i) {
            PenetrationCallback callback(filter_);
            world_.world.contactTest(slot_.object.get(), callback);
            // Overlaps shallower than this are tolerated, which also covers the case of no contact
            // at all.
            if (callback.deepest > -1e-4f) break;
            // Goes slightly past the surface, by 0.0301 for an overlap of 0.03, so the next test
            // does not find the same contact again.
            centre_ += callback.push * (-callback.deepest + 1e-4f);
            world_.PlaceController(slot_, centre_);
        }
    }

    // Keeps one entry per collider, the first contact made, however many sweeps touch it.
    void Record(const SweepHit& hit) {
        auto& hits = cc_.hits_;
        for (const ControllerColliderHit& h : hits) {
            if (h.collider.get() == hit.collider) return;
        }
        ControllerColliderHit& h = hits.emplace_back();
        h.collider = hit.collider;
        BodySlot* body = hit.collider->slot().body;
        // Scenery without a body gives an empty reference.
        h.rigidbody = body != nullptr ? Ref<Rigidbody>(body->rigidbody) : Ref<Rigidbody>();
        h.gameObject = &hit.collider->gameObject();
        h.point = hit.point;
        h.normal = hit.normal;
        h.moveDirection = moveDirection_;
        h.moveLength = travelled_;
    }

    CharacterController& cc_;
    WorldState& world_;
    ColliderSlot& slot_;
    ControllerFilter filter_;
    const btConvexShape* shape_ = nullptr;
    // The capsule's working position during the move.
    btVector3 centre_{0, 0, 0};
    float skin_ = 0.01f;
    float radius_ = 0.5f;
    float halfHeight_ = 0.5f;
    float cosSlope_ = 0.7f;
    Vector3 moveDirection_;
    float travelled_ = 0;
    int flags_ = kCollisionNone;
    // Result of the latest down sweep, which Move reads to judge whether a step ended on proper
    // ground.
    SweepHit ground_;
};

// Returns the collision flags, also when the move was skipped because it was too small or the
// controller is at rest.
int CharacterController::Move(Vector3 motion) {
    ColliderSlot& s = slot();
    if (!s.registered) {
        Log::Error("CharacterController.Move called on inactive controller");
        return kCollisionNone;
    }
    WorldState& world = engine().System<PhysicsWorld>().state();
    world.EnsureSynced();
    world.Refresh(s);  // height, radius or centre may have changed this frame
    if (!s.objectInWorld || !s.shape) return kCollisionNone;
    // The negated comparison catches a NaN and the second test an infinity. The previous flags are
    // returned, so a tiny move does not make a standing character lose its ground contact.
    if (!(motion.magnitude() >= minMoveDistance) || !std::isfinite(motion.magnitude())) {
        velocity_ = {};
        return collisionFlags_;
    }
    const btVector3 centre =
        WorldState::ColliderWorldPose(*this, transform().lossyScale()).getOrigin();
    int flags = collisionFlags_;
    // While resting, the sweeps are skipped but hits_ still holds the contacts of the last full
    // move, so receivers keep getting their messages.
    if (!ControllerMover::StillResting(*this, s, motion, centre)) {
        world.StopResting(s);
        // A nested move must not clear the list, because the outer call is still walking through
        // it; its new contacts are appended instead.
        if (!deliveringHits_) hits_.clear();
        ControllerMover mover(*this, world);
        flags = mover.Move(motion);
        if (!deliveringHits_) ControllerMover::NoteRest(*this, world, s, motion, centre);
    }
    // The outer call's loop reaches the appended hits, so a nested call delivers nothing itself
    // and cannot recurse endlessly.
    if (deliveringHits_) return flags;
    deliveringHits_ = true;
    GameObject& own = gameObject();
    // Index loops: a receiver may move the controller again or add components.
    for (std::size_t i = 0; i < hits_.size(); ++i) {
        // A copy, because a nested move can grow the vector and invalidate a reference into it.
        ControllerColliderHit hit = hits_[i];
        for (std::size_t k = 0; k < own.components().size(); ++k) {
            // Checked before each receiver, since the one before may have deactivated or destroyed
            // the object.
            if (!own.activeInHierarchy() || own.isDestroying()) break;
            Behaviour* behaviour = own.components()[k]->asBehaviour();
            if (behaviour == nullptr) continue;
            engine().Guard(behaviour, "OnControllerColliderHit",
                           [&] { behaviour->OnControllerColliderHit(hit); });
        }
    }
    deliveringHits_ = false;
    return flags;
}

bool CharacterController::isResting() const {
    return slot().resting;
}

// Takes a speed rather than a distance and ignores its vertical part, as falling is handled here.
bool CharacterController::SimpleMove(Vector3 speed) {
    const TimeState& time = engine().time();
    float dt = time.inFixedStep ? time.fixedDeltaTime : time.deltaTime;
    float g = engine().System<PhysicsWorld>().gravity().y;
    // Falls with gravity while airborne and keeps a light press on the ground otherwise.
    simpleMoveFallSpeed_ = isGrounded() ? g * dt : simpleMoveFallSpeed_ + g * dt;
    Move(Vector3{speed.x * dt, simpleMoveFallSpeed_ * dt, speed.z * dt});
    return isGrounded();
}

}  // namespace engine
