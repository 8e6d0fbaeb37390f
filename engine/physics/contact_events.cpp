// Contact bookkeeping: which collider pairs touch after each step, and the trigger and collision
// callbacks that follow from the changes.

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"

namespace engine::physics_detail {
namespace {

// A trigger pair starts when the shapes really overlap; a solid pair may start a hair apart,
// as resting contacts do. Both last while Bullet keeps a contact point for them.
constexpr float kTriggerStartDistance = 0.0f;
// A gap of 0.005 opens a solid pair but not a trigger pair. Diff tests these limits only on a pair
// that is not yet open, so a solid pair that drifts to 0.015 stays open.
constexpr float kCollisionStartDistance = 0.01f;

// The closest point between a sensor kept out of the broadphase and a controller, within the
// distance a manifold would keep it.
class SensorContact : public btCollisionWorld::ContactResultCallback {
  public:
    // Bullet reads this threshold from the callback and reports points up to that gap, not just
    // overlapping ones.
    explicit SensorContact(float keepDistance) { m_closestDistanceThreshold = keepDistance; }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // One pair can yield several points. The smallest signed distance wins, so -0.02 replaces
        // 0.01, and the point is copied because the reference lasts only for this call.
        if (!found || cp.getDistance() < closest.getDistance()) closest = cp;
        found = true;
        return 0;
    }
    bool found = false;
    btManifoldPoint closest;
};

// A sight sphere against a capsule, worked out directly: the distance between the sphere's
// centre and the capsule's axis, less both radii. Bullet's general test (an algorithm fetched
// and run per pair) costs far more, and a crowd's spheres hold the player every step.
bool SphereAgainstCapsule(const btCollisionShape& a, const btTransform& poseA,
                          const btCollisionShape& b, const btTransform& poseB, float keep,
                          btManifoldPoint& out) {
    // The casts are unchecked: the caller must have made sure that a is a sphere and b a capsule.
    const auto& sphere = static_cast<const btSphereShape&>(a);
    const auto& capsule = static_cast<const btCapsuleShape&>(b);
    const btVector3 centre = poseA.getOrigin();
    const btVector3 axis = poseB.getBasis().getColumn(capsule.getUpAxis());
    const btScalar half = capsule.getHalfHeight();
    // The half height leaves out the caps, so the clamp ends at a cap's centre. With a half of
    // 0.6, a sphere centre 1.0 up the axis gives 0.6.
    const btScalar along = std::clamp((centre - poseB.getOrigin()).dot(axis), -half, half);
    const btVector3 onAxis = poseB.getOrigin() + axis * along;
    const btVector3 apart = centre - onAxis;
    const btScalar length = apart.length();
    // Negative when they overlap: radii of 2 and 0.5 with the centre 2.3 from the axis give -0.2.
    const btScalar distance = length - sphere.getRadius() - capsule.getRadius();
    if (distance > keep) return false;
    // A centre on the axis has no direction to it, so straight up stands in and the division by
    // zero is avoided. The normal points from the capsule to the sphere, the side Touch expects
    // for its first collider.
    const btVector3 normal = length > SIMD_EPSILON ? apart / length : btVector3(0, 1, 0);
    // The local points stay zero because Touch reads only the world positions, which this
    // constructor does not fill in; the next two lines set them.
    out = btManifoldPoint(btVector3(0, 0, 0), btVector3(0, 0, 0), normal, distance);
    out.m_positionWorldOnA = centre - normal * sphere.getRadius();
    out.m_positionWorldOnB = onAxis + normal * capsule.getRadius();
    return true;
}

// The hook and its name for each trigger event kind (enter, stay, exit).
struct TriggerCallback {
    std::uint8_t hook;
    const char* name;
};
// Indexed by the value of EventKind in DeliverTrigger, so the rows must keep the order of that
// enum.
constexpr TriggerCallback kTriggerCallbacks[] = {
    {kHookTriggerEnter, "OnTriggerEnter"},
    {kHookTriggerStay, "OnTriggerStay"},
    {kHookTriggerExit, "OnTriggerExit"},
};

// Runs fn for each behaviour of the collider's object and, where different, of its rigid body's
// object, that overrides the hook. Inactive and dying objects are skipped.
template <class Fn>
void ForEachReceiver(Engine& engine, Collider& collider, std::uint8_t hook, const char* callback,
                     Fn&& fn) {
    GameObject* own = &collider.gameObject();
    GameObject* bodyOwner = nullptr;
    if (BodySlot* body = collider.slot().body) {
        // When the body sits on the collider's own object, bodyOwner stays null, so that object's
        // behaviours are not called twice.
        if (&body->rigidbody->gameObject() != own) bodyOwner = &body->rigidbody->gameObject();
    }
    // A receiver may destroy either object; the handles say whether it is still there.
    Ref<GameObject> bodyRef(bodyOwner);
    Ref<GameObject> ownRef(own);
    for (const Ref<GameObject>* target : {&ownRef, &bodyRef}) {
        GameObject* go = target->get();
        if (go == nullptr) continue;
        // Index loop: a receiver may add components.
        for (std::size_t i = 0; i < go->components().size(); ++i) {
            // Asked again before each behaviour, since the one just called may have switched off
            // or destroyed the object; the remaining ones are then skipped.
            if (!go->activeInHierarchy() || go->isDestroying()) break;
            Behaviour* behaviour = go->components()[i]->asBehaviour();
            if (behaviour == nullptr || (behaviour->contactHooks() & hook) == 0) continue;
            engine.Guard(behaviour, callback, [&] { fn(*behaviour); });
        }
    }
}

}  // namespace

// The order matters: Diff needs the sorted, merged list from Gather, and callbacks run only in
// Dispatch, once current_ and the colliders' open-pair lists describe this step.
void ContactTracker::AfterStep() {
    Gather();
    Diff();
    Dispatch();
}

void ContactTracker::Gather() {
    fresh_.clear();
    FilteringDispatcher& dispatcher = world_.dispatcher;
    int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        int count = manifold->getNumContacts();
        // Bullet keeps a manifold while two bounding boxes overlap, even when the shapes have no
        // contact point.
        if (count == 0) continue;
        const btCollisionObject* body0 = manifold->getBody0();
        const btCollisionObject* body1 = manifold->getBody1();
        // Points left over from before a layer change do not count; those of sleeping bodies do.
        if (!dispatcher.PairAllowed(body0, body1)) continue;
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& point = manifold->getContactPoint(j);
            Collider* a = WorldState::ColliderAt(body0, point.m_index0);
            Collider* b = WorldState::ColliderAt(body1, point.m_index1);
            if (a == nullptr || b == nullptr || a == b) continue;
            // PairAllowed judges the two whole objects; this judges the two colliders, as parts of
            // one compound body may be on different layers.
            if (!world_.LayersCollide(a->gameObject().layer(), b->gameObject().layer())) continue;
            Touch(a, b, point);
        }
    }
    // Must come before the sort, so that sensor contacts are ordered and folded like the others.
    GatherSensors();
    // Brings the points of one pair next to each other for the folding below, and gives Diff the
    // same order as current_, which its side-by-side walk relies on.
    std::sort(fresh_.begin(), fresh_.end());
    // Fold the points of one pair (several manifolds, several points) into its first entry.
    std::size_t out = 0;
    for (std::size_t i = 0; i < fresh_.size(); ++i) {
        if (out > 0 && fresh_[out - 1].SameKey(fresh_[i])) {
            Pair& into = fresh_[out - 1];
            // Takes in every point, even those that no longer fit in the array, so the start test
            // in Diff sees the true smallest distance.
            into.closest = std::min(into.closest, fresh_[i].closest);
            if (into.pointCount < static_cast<int>(into.points.size())) {
                into.points[static_cast<std::size_t>(into.pointCount++)] = fresh_[i].points[0];
            }
            continue;
        }
        // Entries move down in place: keys A, A, B end as A, B with out at 2. Since out never
        // passes i, no unread entry is overwritten.
        if (out != i) fresh_[out] = fresh_[i];
        ++out;
    }
    fresh_.resize(out);
}

void ContactTracker::GatherSensors() {
    if (world_.sensors().empty()) return;
    // Built once per step and shared by all sensors; with no sensors at all the cost is skipped.
    GatherLooseBodies();
    for (const SensorEntry& entry : world_.sensors()) {
        if (entry.meetsDynamic) TouchLooseBodies(entry);
        if (entry.meetsControllers) TouchControllers(entry);
    }
}

void ContactTracker::TouchControllers(const SensorEntry& sensor) {
    for (ColliderSlot* controller : world_.controllers()) {
        const btBroadphaseProxy* proxy = controller->object->getBroadphaseHandle();
        // The controller's own mask must admit triggers; the sensor's side of that agreement was
        // checked through meetsControllers. The cheap box test comes before the layer lookup and
        // the exact shape test.
        if (proxy == nullptr || (proxy->m_collisionFilterMask & kGroupTrigger) == 0 ||
            !TestAabbAgainstAabb2(sensor.min, sensor.max, proxy->m_aabbMin, proxy->m_aabbMax) ||
            !world_.LayersCollide(sensor.layer, controller->layer())) {
            continue;
        }
        TouchShape(sensor, *controller->collider, *controller->object);
    }
}

void ContactTracker::TouchLooseBodies(const SensorEntry& sensor) {
    // The bodies are in order of their left edges, and none is wider than looseWidth_.
    auto loose =
        std::lower_bound(looseBodies_.begin(), looseBodies_.end(), sensor.min.x() - looseWidth_,
                         [](const LooseBody& body, btScalar x) { return body.min.x() < x; });
    // For a sensor from x 10 to 12 and a widest body of 3, the walk starts at left edge 7, as a
    // body starting at 6.9 ends by 9.9. It stops at the first left edge beyond 12.
    for (; loose != looseBodies_.end() && loose->min.x() <= sensor.max.x(); ++loose) {
        // A sensor does not touch the body it rides on. For a static sensor the left side is null,
        // which matches no entry, as GatherLooseBodies drops bodies without a slot.
        if (loose->slot == sensor.slot->body ||
            !TestAabbAgainstAabb2(sensor.min, sensor.max, loose->min, loose->max)) {
            continue;
        }
        TouchParts(sensor, *loose->object);
    }
}

// The closest point between the sensor and one object within the distance a manifold would keep
// it.
void ContactTracker::TouchShape(const SensorEntry& sensor, Collider& other,
                                btCollisionObject& object) {
    ColliderSlot* slot = sensor.slot;
    const btCollisionShape& shape = *object.getCollisionShape();
    // This can be above zero, so a point may be recorded while the shapes are slightly apart. Diff
    // lets such a point prolong an open trigger pair but not start one.
    const float keep = std::min(slot->shape->getContactBreakingThreshold(gContactBreakingThreshold),
                                shape.getContactBreakingThreshold(gContactBreakingThreshold));
    if (slot->shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
        shape.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        // The shortcut reads placedPose directly, so the sensor's own object need not be brought
        // up to its pose as PlacedObject does for the general test.
        btManifoldPoint point;
        if (SphereAgainstCapsule(*slot->shape, slot->placedPose, shape, object.getWorldTransform(),
                                 keep, point)) {
            Touch(slot->collider, &other, point);
        }
        // Leaves even when nothing touched: the direct answer is final, and the general test would
        // only repeat it.
        return;
    }
    SensorContact contact(keep);
    world_.world.contactPairTest(&slot->PlacedObject(), &object, contact);
    if (contact.found) Touch(slot->collider, &other, contact.closest);
}

void ContactTracker::GatherLooseBodies() {
    looseBodies_.clear();
    looseWidth_ = 0;
    const auto& bodies = world_.world.getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i) {
        const btRigidBody* body = bodies[i];
        const btBroadphaseProxy* proxy = body->getBroadphaseHandle();
        // Sleeping bodies are not filtered out: one that dozes off inside a sensor must keep its
        // pair open, or the sensor would get an exit while the body is still there.
        if (body->isStaticOrKinematicObject() || proxy == nullptr ||
            (proxy->m_collisionFilterMask & kGroupTrigger) == 0) {
            continue;
        }
        const ObjectOwner* owner = WorldState::OwnerOf(body);
        if (owner == nullptr || owner->body == nullptr) continue;
        // A NaN edge would break the ordering the sort needs, and an infinite width would make
        // every sensor's search start at the front of the list.
        if (!std::isfinite(proxy->m_aabbMin.x()) || !std::isfinite(proxy->m_aabbMax.x())) continue;
        looseBodies_.push_back({proxy->m_aabbMin, proxy->m_aabbMax, body, owner->body});
        looseWidth_ = std::max(looseWidth_, proxy->m_aabbMax.x() - proxy->m_aabbMin.x());
    }
    // Sorted along x, each sensor looks only at the bodies that may reach it: heaps of debris
    // cost a search per sensor, not a test per sensor and body.
    std::sort(looseBodies_.begin(), looseBodies_.end(),
              [](const LooseBody& a, const LooseBody& b) { return a.min.x() < b.min.x(); });
}

// Each part of a body on its own, through a scratch object: Bullet's test of a whole compound
// builds a list of child algorithms on the heap at every call.
void ContactTracker::TouchParts(const SensorEntry& sensor, const btCollisionObject& body) {
    auto touchPart = [&](const btCollisionShape& shape, const btTransform& pose, int part) {
        btVector3 lo, hi;
        shape.getAabb(pose, lo, hi);
        // The bounds of a whole body can reach the sensor while this part does not, so each part
        // is tested with its own box.
        if (!TestAabbAgainstAabb2(sensor.min, sensor.max, lo, hi)) return;
        Collider* other = WorldState::ColliderAt(&body, part);
        if (other == nullptr || !world_.LayersCollide(sensor.layer, other->gameObject().layer())) {
            return;
        }
        // The scratch object only borrows the shape and still points at it afterwards, so shape
        // and pose must both be set before each use.
        partObject_.setCollisionShape(const_cast<btCollisionShape*>(&shape));
        partObject_.setWorldTransform(pose);
        TouchShape(sensor, *other, partObject_);
    };
    const btCollisionShape& whole = *body.getCollisionShape();
    if (!whole.isCompound()) {
        // An index of -1 says that the shape is the body's whole shape and not a child of a
        // compound.
        touchPart(whole, body.getWorldTransform(), -1);
        return;
    }
    const auto& compound = static_cast<const btCompoundShape&>(whole);
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        touchPart(*compound.getChildShape(i),
                  body.getWorldTransform() * compound.getChildTransform(i), i);
    }
}

void ContactTracker::Touch(Collider* a, Collider* b, const btManifoldPoint& point) {
    Pair pair;
    int ida = a->GetInstanceID();
    int idb = b->GetInstanceID();
    // Ids 9 and 4 are stored as 4 and 9 whichever way round Bullet reports them. Otherwise one
    // lasting pair could change its key between steps and be taken for an exit and a new enter.
    bool swap = idb < ida;
    pair.first = swap ? b : a;
    pair.second = swap ? a : b;
    pair.firstId = swap ? idb : ida;
    pair.secondId = swap ? ida : idb;
    // Uses the flag as last placed, because isTrigger may have been changed since the shape was
    // handed to Bullet.
    pair.trigger = a->slot().placedAsTrigger || b->slot().placedAsTrigger;
    pair.closest = point.getDistance();
    // Bullet's normal points from body1 towards body0 (a's side).
    Vector3 normal = FromBt(point.m_normalWorldOnB);
    RawPoint raw;
    raw.point = FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
    // The incoming normal points towards a. When a was stored as second it has to be flipped to
    // point towards first.
    raw.normalTowardsFirst = swap ? -normal : normal;
    raw.separation = point.getDistance();
    pair.points[0] = raw;
    pair.pointCount = 1;
    fresh_.push_back(pair);
}

// Walks the old and new sorted lists side by side. With (1,5), (2,3) before and (2,3), (4,6) now,
// (1,5) ends, (2,3) carries on and (4,6) may start. Solid pairs get an enter only; trigger pairs
// also get stays and an exit.
void ContactTracker::Diff() {
    events_.clear();
    ending_.clear();
    std::size_t oldIndex = 0;
    std::size_t kept = 0;
    auto startsNow = [](const Pair& p) {
        return p.closest <= (p.trigger ? kTriggerStartDistance : kCollisionStartDistance);
    };
    auto endOld = [&](const Pair& old) {
        if (!old.ended && old.trigger && old.announced) {
            // Copied out because current_ is replaced below, while the exit is delivered only
            // later, in Dispatch. An exit is owed only where an enter was delivered and no exit
            // has been sent yet.
            ending_.push_back(old);
            events_.push_back({EventKind::Exit, ending_.size() - 1});
        }
    };
    for (std::size_t i = 0; i < fresh_.size(); ++i) {
        Pair& now = fresh_[i];
        while (oldIndex < current_.size() && current_[oldIndex] < now) endOld(current_[oldIndex++]);
        const Pair* before = nullptr;
        if (oldIndex < current_.size() && current_[oldIndex].SameKey(now)) {
            before = &current_[oldIndex++];
            // A side left the world during the last step and the exit was dealt with then. If the
            // same two colliders touch again they count as new and get another enter.
            if (before->ended) {
                before = nullptr;
            } else if (before->trigger != now.trigger) {
                // A pair that changed between trigger and solid is closed as the old kind and must
                // pass the start distance again as the new one.
                endOld(*before);
                before = nullptr;
            }
        }
        // A near miss is forgotten, so it is judged as a new pair again next step.
        if (before == nullptr && !startsNow(now)) continue;
        now.announced = before != nullptr && before->announced;
        now.ended = false;
        if (before != nullptr) {
            // Touch leaves the handles empty; they are filled only for pairs that are kept, and
            // carried over from the step before where possible.
            now.firstRef = before->firstRef;
            now.secondRef = before->secondRef;
        } else {
            now.firstRef = now.first;
            now.secondRef = now.second;
        }
        now.firstVelocity = VelocityOf(*now.first);
        now.secondVelocity = VelocityOf(*now.second);
        if (kept != i) fresh_[kept] = now;
        // Enter is queued ahead of Stay, so a new trigger pair gets both in its first step and
        // Dispatch finds it announced by the time the stay comes up.
        if (!fresh_[kept].announced) events_.push_back({EventKind::Enter, kept});
        if (fresh_[kept].trigger) events_.push_back({EventKind::Stay, kept});
        ++kept;
    }
    while (oldIndex < current_.size()) endOld(current_[oldIndex++]);
    fresh_.resize(kept);
    // The indices stored in events_ refer to the kept list, so they are valid in current_ only
    // after this swap. The old storage becomes the next step's scratch.
    current_.swap(fresh_);
    // Raised before the lists are noted, so every older stamp is out of date. No step is numbered
    // 0, which leaves 0 free to mean "no list".
    ++step_;
    for (std::size_t i = 0; i < current_.size(); ++i) {
        NoteOpenPair(*current_[i].first, static_cast<std::uint32_t>(i));
        NoteOpenPair(*current_[i].second, static_cast<std::uint32_t>(i));
    }
}

void ContactTracker::NoteOpenPair(Collider& collider, std::uint32_t index) {
    ColliderSlot& slot = collider.slot();
    // The first pair noted in a step empties the old list, so colliders that touch nothing need no
    // visit; their old stamp marks the list as stale.
    if (slot.openPairsStep != step_) {
        slot.openPairs.clear();
        slot.openPairsStep = step_;
    }
    slot.openPairs.push_back(index);
}

void ContactTracker::Dispatch() {
    for (std::size_t e = 0; e < events_.size(); ++e) {
        const Event event = events_[e];
        // Callbacks may remove colliders, but that only marks pairs as ended and does not resize
        // either list, so this reference holds across them.
        Pair& pair = event.kind == EventKind::Exit ? ending_[event.index] : current_[event.index];
        if (pair.ended) continue;
        if (!pair.firstRef || !pair.secondRef) {
            // A side is gone, so there is nobody to pair up. Marking it ended also keeps Diff from
            // queueing an exit for it next step.
            pair.ended = true;
            continue;
        }
        switch (event.kind) {
            case EventKind::Enter:
                // Set before the callbacks: if a receiver removes one of the colliders during its
                // enter, EndPair then knows that an exit is owed.
                pair.announced = true;
                if (pair.trigger) {
                    DeliverTrigger(EventKind::Enter, *pair.first, *pair.second);
                    // The first side's receivers may have ended the pair, in which case the second
                    // side must not hear of it as a fresh contact.
                    if (!pair.ended) DeliverTrigger(EventKind::Enter, *pair.second, *pair.first);
                } else {
                    DeliverCollision(pair, true);
                    if (!pair.ended) DeliverCollision(pair, false);
                }
                break;
            case EventKind::Stay:
                if (!pair.announced) break;
                DeliverTrigger(EventKind::Stay, *pair.first, *pair.second);
                if (!pair.ended) DeliverTrigger(EventKind::Stay, *pair.second, *pair.first);
                break;
            case EventKind::Exit:
                // Set first, so that a receiver removing one of these colliders does not set off a
                // second exit through OnColliderRemoved.
                pair.ended = true;
                DeliverTrigger(EventKind::Exit, *pair.first, *pair.second);
                DeliverTrigger(EventKind::Exit, *pair.second, *pair.first);
                break;
        }
    }
    ending_.clear();
    events_.clear();
}

void ContactTracker::OnColliderRemoved(Collider& collider) {
    auto touches = [&](const Pair& p) { return p.first == &collider || p.second == &collider; };
    ColliderSlot& slot = collider.slot();
    // A list stamped in an earlier step holds indices into pairs that have since been replaced.
    // The test for 0 covers a removal before the first step, when both stamps are still 0.
    if (slot.openPairsStep == step_ && step_ != 0) {
        // Index loop: an exit callback may remove other colliders, never change this list.
        for (std::size_t i = 0; i < slot.openPairs.size(); ++i) {
            const std::uint32_t index = slot.openPairs[i];
            if (index >= current_.size()) continue;
            Pair& pair = current_[index];
            // The index alone is not trusted to be this collider's: the pair must name it and
            // still be open.
            if (!pair.ended && touches(pair)) EndPair(pair);
        }
    }
    slot.openPairs.clear();
    slot.openPairsStep = 0;
    // Exits due this step, while they are being delivered: a short list.
    for (Pair& pair : ending_) {
        if (!pair.ended && touches(pair)) EndPair(pair);
    }
}

void ContactTracker::EndPair(Pair& pair) {
    // Marked before delivering, so a callback that removes the other collider finds this pair
    // closed and the exits are not sent again.
    pair.ended = true;
    if (!pair.trigger || !pair.announced || !pair.firstRef || !pair.secondRef) return;
    DeliverTrigger(EventKind::Exit, *pair.first, *pair.second);
    DeliverTrigger(EventKind::Exit, *pair.second, *pair.first);
}

void ContactTracker::DeliverTrigger(EventKind kind, Collider& self, Collider& other) {
    Ref<Collider> otherRef(&other);
    const TriggerCallback& callback = kTriggerCallbacks[static_cast<std::size_t>(kind)];
    ForEachReceiver(world_.engine, self, callback.hook, callback.name, [&](Behaviour& b) {
        // An earlier receiver may have destroyed the other collider; the remaining ones are then
        // not called with a dead reference.
        if (!otherRef) return;
        switch (kind) {
            case EventKind::Enter:
                b.OnTriggerEnter(other);
                break;
            case EventKind::Stay:
                b.OnTriggerStay(other);
                break;
            case EventKind::Exit:
                b.OnTriggerExit(other);
                break;
        }
    });
}

void ContactTracker::DeliverCollision(const Pair& pair, bool toFirst) {
    Collider& self = toFirst ? *pair.first : *pair.second;
    Collider& other = toFirst ? *pair.second : *pair.first;
    Vector3 selfVelocity = toFirst ? pair.firstVelocity : pair.secondVelocity;
    Vector3 otherVelocity = toFirst ? pair.secondVelocity : pair.firstVelocity;
    Collision& c = collision_;
    // Seen from the receiver: if it falls at -5 and the other is at rest, the result is +5.
    c.relativeVelocity = otherVelocity - selfVelocity;
    c.contacts.clear();
    for (int i = 0; i < pair.pointCount; ++i) {
        const RawPoint& raw = pair.points[static_cast<std::size_t>(i)];
        // Stored normals point towards first; the second side gets them reversed, so each receiver
        // sees a normal pointing at itself.
        c.contacts.push_back(ContactPoint{
            raw.point, toFirst ? raw.normalTowardsFirst : -raw.normalTowardsFirst, raw.separation});
    }
    c.collider = &other;
    BodySlot* otherBody = other.slot().body;
    c.rigidbody = otherBody != nullptr ? Ref<Rigidbody>(otherBody->rigidbody) : Ref<Rigidbody>();
    c.gameObject = &other.gameObject();
    // All receivers share the one reused collision_, which the next delivery overwrites, so a
    // behaviour that wants to keep the data must copy it.
    ForEachReceiver(world_.engine, self, kHookCollisionEnter, "OnCollisionEnter",
                    [&](Behaviour& b) { b.OnCollisionEnter(collision_); });
}

Vector3 ContactTracker::VelocityOf(const Collider& c) const {
    const ColliderSlot& slot = c.slot();
    // The velocity from before the step, because by now the solver has already changed the body's
    // speed in answer to the contact.
    if (slot.body != nullptr) return slot.body->velocityBeforeStep;
    // The role marks the collider as a character controller, which is what makes the cast valid.
    // Its velocity is the one from its last move, and anything else without a body counts as
    // still.
    if (slot.isController()) return static_cast<const CharacterController&>(c).velocity();
    return {};
}

}  // namespace engine::physics_detail
