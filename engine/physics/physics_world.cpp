/*
 * Keeps Bullet's collision world in step with the engine's transforms, colliders and rigid bodies,
 * and carries simulated motion back to the transforms. PhysicsWorld forwards each call to a
 * WorldState, which owns the Bullet objects and works on per-component slots. Adding a component
 * only registers its slot; the next Sync places it, either as a part of a body's compound shape,
 * as an object of its own, or as an entry in a plain sensor list. Step syncs, simulates, pulls
 * back bodies that passed through something, writes poses to transforms, moves followers and then
 * handles contacts, in that order. FilteringDispatcher applies the layer and same-body rules while
 * Bullet looks for pairs.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using physics_detail::WorldState;

PhysicsWorld::PhysicsWorld(Engine& engine) : state_(std::make_unique<WorldState>(engine)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float dt) {
    state_->Step(dt);
}

void PhysicsWorld::AfterLateUpdate(float) {
    // Bullet drops applied forces at the end of a step. While time stands still no step does that,
    // so forces added each frame would pile up and hit at once when time resumes.
    if (state_->engine.time().timeScale <= 0) state_->world.clearForces();
}

void PhysicsWorld::OnComponentRemoved(Component& component) {
    // OnDisable has normally done this already; a component that never got it must not linger.
    if (auto* collider = dynamic_cast<Collider*>(&component)) {
        // Both removals return at once for a slot that is no longer registered, so a second
        // removal after OnDisable does no harm.
        state_->RemoveCollider(*collider);
    } else if (auto* body = dynamic_cast<Rigidbody*>(&component)) {
        state_->RemoveBody(*body);
    }
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance,
                           int layerMask) {
    return state_->Raycast(origin, direction, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction,
                                                 float maxDistance, int layerMask) {
    return state_->RaycastAll(origin, direction, maxDistance, layerMask);
}

bool PhysicsWorld::BoxCast(Vector3 centre, Vector3 halfExtents, Quaternion orientation,
                           Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
    return state_->BoxCast(centre, halfExtents, orientation, direction, hit, maxDistance,
                           layerMask);
}

std::vector<Ref<Collider>> PhysicsWorld::OverlapSphere(Vector3 centre, float radius,
                                                       int layerMask) {
    return state_->OverlapSphere(centre, radius, layerMask);
}

void PhysicsWorld::OverlapBox(Vector3 centre, Vector3 halfExtents, Quaternion orientation,
                              int layerMask, std::vector<Ref<Collider>>& out) {
    state_->OverlapBox(centre, halfExtents, orientation, layerMask, out);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    state_->SetLayersIgnored(a, b, ignore);
}
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    // The state answers whether two layers collide, so the result is turned round here.
    return !state_->LayersCollide(a, b);
}
Vector3 PhysicsWorld::gravity() const {
    return state_->gravity();
}
void PhysicsWorld::SetGravity(Vector3 g) {
    state_->SetGravity(g);
}
void PhysicsWorld::SyncTransforms() {
    state_->Sync();
}
btCollisionWorld& PhysicsWorld::bulletWorld() {
    return state_->world;
}

namespace physics_detail {
namespace {

constexpr float kMinMass = 1e-4f;
constexpr float kChildPoseTolerance = 1e-4f;
// A moving proxy's broadphase bounds reach this share of its half size further along its motion,
// so a walking robot's body and touch volume are re-fitted (and their neighbourhood searched)
// every third step or so instead of every step.
constexpr float kBroadphasePrediction = 0.25f;

bool NearlyEqual(const btTransform& a, const btTransform& b, float tolerance) {
    if ((a.getOrigin() - b.getOrigin()).length2() > tolerance * tolerance) return false;
    btQuaternion qa = a.getRotation(), qb = b.getRotation();
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between them, so a tolerance of 0.0001 lets through
    // a turn of about 1.6 degrees.
    return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) <= tolerance;
}

// Exact on purpose to the last bit: an object that did not move skips the bounds update, and one
// that moved by however little is placed again.
bool Same(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] &&
           a.getBasis()[1] == b.getBasis()[1] && a.getBasis()[2] == b.getBasis()[2];
}

// A rough volume from the shape's own bounding box: it weighs the parts of a compound body.
float Volume(const btCollisionShape& shape) {
    btVector3 lo, hi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 e = hi - lo;
    // The floor keeps a flat shape from weighing nothing, so the total in RebuildCompound is above
    // zero as soon as there is one part.
    return std::max(1e-6f, e.x() * e.y() * e.z());
}

// Damping per second in Bullet's form for a per-step factor 1 / (1 + drag * dt).
float BulletDamping(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    float perStep = 1.0f / (1.0f + drag * dt);
    // Bullet multiplies velocity by (1 - damping) to the power dt each step, so the per-step
    // factor is raised to 1 / dt to cancel that. With drag 1 and dt 0.02 the factor is 1 / 1.02 =
    // 0.980, its 50th power is 0.371 and the damping is 0.629; one step then gives 0.371 to the
    // power 0.02, which is 0.980 again.
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

template <class T>
void EraseValue(std::vector<T*>& list, T* value) {
    // The remaining entries keep their order, which a body's children rely on because their index
    // is also the index in the compound. A value that is not in the list changes nothing.
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

btCollisionObject& ColliderSlot::PlacedObject() {
    // SetObjectPose only records the pose of an off-tree collider, so its Bullet object may still
    // hold an older one. Tests against such a collider must fetch the object through here.
    if (offTree) object->setWorldTransform(placedPose);
    return *object;
}

btTransform ColliderSlot::BulletPose() const {
    if (inCompound && body != nullptr && body->compound) {
        for (int i = 0; i < static_cast<int>(body->children.size()); ++i) {
            // Compound parts are added in the order of the children list, so the same index serves
            // both. The second check covers a child that was appended before the compound was
            // rebuilt with it.
            if (body->children[static_cast<std::size_t>(i)] == this &&
                i < body->compound->getNumChildShapes()) {
                return body->body->getWorldTransform() * body->compound->getChildTransform(i);
            }
        }
    }
    if (offTree) return placedPose;
    return object ? object->getWorldTransform() : worldPose;
}

WorldState::WorldState(Engine& e)
    : engine(e),
      dispatcher(&configuration, *this),
      world(&dispatcher, &broadphase, &solver, &configuration),
      contacts(*this) {
    world.setGravity(ToBt(gravity_));
    // Static things get their bounds refreshed when they move, not every step.
    world.setForceUpdateAllAabbs(false);
    broadphase.m_prediction = kBroadphasePrediction;
    queryObject_.setCollisionShape(&querySphere_);
}

WorldState::~WorldState() {
    // Components normally leave before the world; whatever is left must not outlive it in Bullet.
    for (ColliderSlot* slot : colliders_) {
        if (slot->objectInWorld) world.removeCollisionObject(slot->object.get());
        slot->objectInWorld = false;
        slot->inCompound = false;
        slot->body = nullptr;
        slot->registered = false;
    }
    for (BodySlot* slot : bodies_) {
        if (slot->inWorld) world.removeRigidBody(slot->body.get());
        slot->inWorld = false;
        slot->registered = false;
        slot->children.clear();
        slot->followers.clear();
    }
}

void WorldState::SetLayersIgnored(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        Log::Error("IgnoreLayerCollision: layer numbers must be 0 to 31");
        return;
    }
    // Each layer has a row of 32 bits, one for each other layer, and both rows are written so that
    // the order of a question does not matter. Ignoring 3 and 8 sets bit 8 (256) in row 3 and bit
    // 3 (8) in row 8.
    auto set = [&](int x, int y) {
        auto& row = ignoredLayers_[static_cast<std::size_t>(x)];
        row = ignore ? (row | (1u << y)) : (row & ~(1u << y));
    };
    set(a, b);
    set(b, a);
    // What meets what changed: resting controllers look again.
    while (!resting_.empty()) StopResting(*resting_.back());
}

void WorldState::SetGravity(Vector3 g) {
    gravity_ = g;
    world.setGravity(ToBt(g));
    // Bullet hands new world gravity only to bodies that are awake. This loop reaches the sleeping
    // ones too and wakes them, or a resting body would hang in place after gravity turned. Bodies
    // without gravity and kinematic ones are left alone.
    for (BodySlot* slot : bodies_) {
        if (slot->appliedGravity && !slot->appliedKinematic) {
            slot->body->setGravity(ToBt(g));
            slot->body->activate(true);
        }
    }
}

// ---- registration ----

void WorldState::AddCollider(Collider& collider) {
    ColliderSlot& slot = collider.slot();
    // A repeated add is ignored, so a slot is listed once. Nothing enters Bullet here: the dirty
    // flag makes the next Sync look up the collider's body, build its shape and place it.
    if (slot.registered) return;
    slot.collider = &collider;
    slot.transform = &collider.transform();
    slot.registered = true;
    slot.owner.role = dynamic_cast<CharacterController*>(&collider) != nullptr
                          ? ObjectRole::Controller
                          : ObjectRole::StaticCollider;
    colliders_.push_back(&slot);
    structureDirty_ = true;
}

void WorldState::RemoveCollider(Collider& collider) {
    ColliderSlot& slot = collider.slot();
    if (!slot.registered) return;
    // Comes first, while the slot still knows its body and its place in Bullet; the contact
    // records are told last, once the collider is out of the world.
    Unplace(slot);
    slot.registered = false;
    EraseValue(colliders_, &slot);
    structureDirty_ = true;
    contacts.OnColliderRemoved(collider);
}

void WorldState::AddBody(Rigidbody& rigidbody) {
    BodySlot& slot = rigidbody.slot();
    if (slot.registered) return;
    slot.rigidbody = &rigidbody;
    slot.transform = &rigidbody.transform();
    slot.registered = true;
    // The Bullet body is made once and kept when the component is removed and added again. Bullet
    // needs some shape on it even without parts, which is the placeholder's job; real mass and
    // inertia arrive when ReaddBody runs.
    if (!slot.body) {
        slot.placeholder = std::make_unique<btSphereShape>(0.05f);
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, slot.placeholder.get(),
                                                      btVector3(0.1f, 0.1f, 0.1f));
        slot.body = std::make_unique<btRigidBody>(info);
        slot.owner = ObjectOwner{ObjectRole::Body, nullptr, &slot};
        slot.body->setUserPointer(&slot.owner);
        slot.body->setSleepingThresholds(0.1f, 0.1f);
    }
    // The first body on a transform keeps the entry, so FindBody leads colliders to that one. A
    // second body is still registered and simulated, but gets no parts.
    auto [it, inserted] = bodyByTransform_.emplace(&rigidbody.transform(), &slot);
    if (!inserted) {
        Log::Warning("'" + rigidbody.name() +
                     "' has more than one Rigidbody; only the first one moves its colliders");
    }
    slot.compoundDirty = true;
    slot.needsReadd = true;
    // Makes the next sync place the body afresh, without reading the jump from its old pose as
    // motion.
    slot.everPlaced = false;
    bodies_.push_back(&slot);
    structureDirty_ = true;
}

void WorldState::RemoveBody(Rigidbody& rigidbody) {
    BodySlot& slot = rigidbody.slot();
    if (!slot.registered) return;
    // Takes the body out of Bullet before its parts are cut loose, since the compound still points
    // at their shapes.
    DetachCompound(slot);
    // Its colliders stay where they are and become static at the next sync.
    for (ColliderSlot* child : slot.children) {
        child->inCompound = false;
        child->body = nullptr;
    }
    slot.children.clear();
    // Unplace erases each follower from the body's own list, so the loop has to run over a copy.
    auto followers = slot.followers;
    for (ColliderSlot* follower : followers) Unplace(*follower);
    slot.followers.clear();
    auto it = bodyByTransform_.find(&rigidbody.transform());
    // A second body on the same transform does not own the entry; removing it must leave the first
    // body's entry in the map.
    if (it != bodyByTransform_.end() && it->second == &slot) bodyByTransform_.erase(it);
    slot.registered = false;
    EraseValue(bodies_, &slot);
    // These lists hold raw slot pointers until the next Sync refills them, so the slot has to
    // leave them right away.
    EraseValue(bodiesInWorld_, &slot);
    EraseValue(movingBodies_, &slot);
    // Colliders below may still have this slot cached as the body above them. The flag makes the
    // next Sync look that up again for each collider before it is used.
    structureDirty_ = true;
}

// ---- placement ----

BodySlot* WorldState::FindBody(const Transform& transform) const {
    if (bodyByTransform_.empty()) return nullptr;
    // The walk starts at the transform itself and stops at the first body, so the nearest one
    // wins: a collider under an arm with its own Rigidbody belongs to the arm and not to the torso
    // above it.
    for (const Transform* t = &transform; t != nullptr; t = t->parent()) {
        auto it = bodyByTransform_.find(t);
        if (it != bodyByTransform_.end()) return it->second;
    }
    return nullptr;
}

btTransform WorldState::ColliderWorldPose(const Collider& c, const Transform& t, Vector3 scale) {
    Quaternion rotation = t.rotation();
    // The offset is scaled, then turned, then moved. The scale keeps its sign here, so a mirrored
    // object has its collider on the other side: at x = 10 with a centre offset of 1, scale 2
    // gives 12 and scale -2 gives 8. Only the shape itself is built from absolute scale.
    Vector3 centre = t.position() + rotation * Vector3::Scale(scale, c.center);
    // A controller's capsule stays upright whatever its object's rotation.
    if (c.slot().isController()) return MakeTransform(centre, Quaternion::identity());
    return MakeTransform(centre, rotation);
}

// Brings one collider up to date by the cheapest way that will do. A change of shape, body, kind
// or contact groups takes it out and places it again; otherwise only its pose is compared and
// passed on. The poses of the bodies must have been read first, as the compound branch measures
// against them.
void WorldState::SyncCollider(ColliderSlot& slot) {
    Collider& c = *slot.collider;
    const Transform& t = *slot.transform;
    Vector3 lossy = t.lossyScale();
    Vector3 scale{std::fabs(lossy.x), std::fabs(lossy.y), std::fabs(lossy.z)};
    slot.worldPose = ColliderWorldPose(c, t, lossy);
    slot.worldScale = scale;

    ShapeKey key = c.shapeKey();
    bool shapeChanged = !slot.shape || !(key == slot.builtKey) || !(scale == slot.builtScale);
    // The search up the hierarchy is remembered until Sync clears bodyKnown, which it does when
    // the structure or the chain of ancestors changes. Controllers are not attached to any body.
    if (!slot.bodyKnown) {
        slot.bodyAbove = slot.isController() ? nullptr : FindBody(t);
        slot.bodyKnown = true;
    }
    BodySlot* body = slot.bodyAbove;
    // Only solid, convex colliders become parts of a body. Triggers and concave shapes under a
    // body get an object of their own and follow it.
    bool wantCompound = body != nullptr && !c.isTrigger && !c.isConcave();
    bool trigger = c.isTrigger && !slot.isController();
    bool placed = slot.inCompound || slot.objectInWorld || slot.offTree;
    if (!placed || shapeChanged || body != slot.body || wantCompound != slot.inCompound ||
        trigger != slot.placedAsTrigger || c.contactGroups != slot.placedContactGroups) {
        // Must come before the new shape replaces the old one, because the compound or the Bullet
        // object still points at the old shape.
        Unplace(slot);
        if (shapeChanged) {
            slot.shape = c.CreateShape(scale);
            slot.builtKey = key;
            slot.builtScale = scale;
        }
        Place(slot, body);
        return;
    }
    if (slot.inCompound) {
        // A part that moves along with its body keeps the same relative pose and costs nothing
        // more. The tolerance absorbs the rounding of the inverse, which would otherwise make a
        // moving body look as if its parts had shifted.
        btTransform relative = body->TransformPose().inverse() * slot.worldPose;
        if (!NearlyEqual(relative, slot.placedPose, kChildPoseTolerance))
            body->childPosesDirty = true;
    } else if (!Same(slot.worldPose, slot.placedPose)) {
        SetObjectPose(slot, slot.worldPose);
    }
}

void WorldState::Place(ColliderSlot& slot, BodySlot* body) {
    Collider& c = *slot.collider;
    slot.body = body;
    slot.placedAsTrigger = c.isTrigger && !slot.isController();
    slot.placedContactGroups = c.contactGroups;
    if (body != nullptr && !c.isTrigger && !c.isConcave() && !slot.isController()) {
        // A part gets no Bullet object of its own. It only joins the list here; the body loop in
        // Sync builds the compound afterwards, once the other colliders have joined too.
        slot.inCompound = true;
        body->children.push_back(&slot);
        body->compoundDirty = true;
        structureDirty_ = true;
        return;
    }
    ObjectRole role = slot.isController() ? ObjectRole::Controller
                      : body != nullptr   ? ObjectRole::FollowingCollider
                                          : ObjectRole::StaticCollider;
    if (!slot.object) slot.object = std::make_unique<btCollisionObject>();
    btCollisionObject& object = *slot.object;
    object.setCollisionShape(slot.shape.get());
    slot.owner = ObjectOwner{role, &slot, body};
    object.setUserPointer(&slot.owner);
    // Colliders that ride on a body, and controllers, are flagged kinematic because code moves
    // them; the rest count as static scenery.
    int flags = role == ObjectRole::StaticCollider ? btCollisionObject::CF_STATIC_OBJECT
                                                   : btCollisionObject::CF_KINEMATIC_OBJECT;
    if (slot.placedAsTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object.setCollisionFlags(flags);
    // Pose and shape are set before the object is added, as Bullet works out its first bounds from
    // them.
    object.setWorldTransform(slot.worldPose);
    object.setInterpolationWorldTransform(slot.worldPose);
    slot.placedPose = slot.worldPose;
    bool isStatic = role == ObjectRole::StaticCollider;
    int group = slot.placedAsTrigger             ? kGroupTrigger
                : isStatic                       ? kGroupStatic
                : role == ObjectRole::Controller ? kGroupController
                                                 : kGroupKinematic;
    int meets = slot.placedAsTrigger             ? kTriggerMeets
                : isStatic                       ? kStaticMeets
                : role == ObjectRole::Controller ? kControllerMeets
                                                 : kKinematicMeets;
    const int offTreeGroups = kGroupController | kGroupDynamic;
    // A trigger that can meet nothing but controllers and dynamic bodies stays out of Bullet's
    // broadphase. It becomes an entry in the sensor list with its own bounds, and the two flags
    // keep which of those groups it meets.
    if (slot.placedAsTrigger && (meets & c.contactGroups & ~offTreeGroups) == 0) {
        slot.offTree = true;
        SensorEntry& entry = sensors_.emplace_back();
        slot.shape->getAabb(slot.worldPose, entry.min, entry.max);
        entry.meetsControllers = (meets & c.contactGroups & kGroupController) != 0;
        entry.meetsDynamic = (meets & c.contactGroups & kGroupDynamic) != 0;
        entry.object = &c.gameObject();
        entry.layer = slot.layer();
        entry.slot = &slot;
        sensorLayers_ |= LayerBit(entry.layer);
        // Entries move when the list grows or shrinks, so the slot remembers an index and not a
        // pointer. Unplace corrects the index when it moves an entry.
        slot.sensorIndex = sensors_.size() - 1;
        if (body != nullptr) body->followers.push_back(&slot);
        return;
    }
    world.addCollisionObject(&object, group, meets & c.contactGroups);
    // Only what Bullet itself may move stays awake: Bullet refreshes the bounds of awake objects
    // every step, and scenery and triggers get theirs here whenever they are placed.
    object.forceActivationState(isStatic || slot.placedAsTrigger ? ISLAND_SLEEPING
                                                                 : DISABLE_DEACTIVATION);
    slot.objectInWorld = true;
    // Needs the broadphase proxy, which exists only once the object has been added.
    NoteChange(object);
    if (role == ObjectRole::Controller) controllers_.push_back(&slot);
    if (body != nullptr) body->followers.push_back(&slot);
}

void WorldState::Unplace(ColliderSlot& slot) {
    if (slot.inCompound && slot.body != nullptr) {
        // Taking a child out shifts the indices of those after it, so the compound is dropped at
        // once and rebuilt later from the shortened list.
        EraseValue(slot.body->children, &slot);
        DetachCompound(*slot.body);
    }
    slot.inCompound = false;
    StopResting(slot);
    if (slot.objectInWorld) {
        // Reads the bounds from the proxy, so it has to run before the object leaves the world.
        NoteChange(*slot.object);
        world.removeCollisionObject(slot.object.get());
    }
    slot.objectInWorld = false;
    if (slot.offTree && slot.sensorIndex < sensors_.size()) {
        // Fills the gap with the last entry, which saves shifting the rest. Removing index 1 of
        // four moves entry 3 to 1 and tells its slot so; if the entry is itself the last, it is
        // copied onto itself and dropped.
        sensors_[slot.sensorIndex] = sensors_.back();
        sensors_[slot.sensorIndex].slot->sensorIndex = slot.sensorIndex;
        sensors_.pop_back();
    }
    slot.offTree = false;
    if (slot.isController()) EraseValue(controllers_, &slot);
    if (slot.body != nullptr) EraseValue(slot.body->followers, &slot);
    slot.body = nullptr;
    // The pair rules read the body from the owner record, so it must not keep pointing at a body
    // the collider has left.
    slot.owner.body = nullptr;
}

void WorldState::DetachCompound(BodySlot& slot) {
    // Out of the world and off the old compound at once: a part's shape may go before the rebuild.
    if (slot.inWorld) {
        NoteChange(*slot.body);
        world.removeRigidBody(slot.body.get());
    }
    slot.inWorld = false;
    // The body switches to the placeholder before the compound is freed, so it is not left
    // pointing at a deleted shape. The dirty flags below make the next Sync build a new one and
    // add the body back.
    slot.body->setCollisionShape(slot.placeholder.get());
    slot.compound.reset();
    slot.compoundDirty = true;
    slot.needsReadd = true;
    structureDirty_ = true;
}

void WorldState::SetObjectPose(ColliderSlot& slot, const btTransform& pose) {
    slot.placedPose = pose;
    if (slot.offTree) {
        // Only its bounds are read every step; the object takes the pose when it is tested.
        if (slot.sensorIndex < sensors_.size()) {
            SensorEntry& entry = sensors_[slot.sensorIndex];
            slot.shape->getAabb(pose, entry.min, entry.max);
        }
        return;
    }
    // Noted twice, with the old bounds here and the new ones below, so that controllers wake both
    // where the object was and where it now is.
    if (slot.objectInWorld) NoteChange(*slot.object);
    slot.object->setWorldTransform(pose);
    if (!slot.objectInWorld) return;
    // Automatic refreshing of bounds is limited to awake objects, so a sleeping static or trigger
    // object would stay at its old place in the broadphase without this.
    world.updateSingleAabb(slot.object.get());
    NoteChange(*slot.object);
}

void WorldState::NoteChange(const btVector3& min, const btVector3& max) {
    for (std::size_t i = 0; i < resting_.size();) {
        ColliderSlot& rest = *resting_[i];
        // A change wakes only those controllers whose remembered box it touches. The last entry
        // takes the place of the removed one, so the index stays put and that entry is tested
        // next.
        if (TestAabbAgainstAabb2(min, max, rest.restMin, rest.restMax)) {
            rest.resting = false;
            resting_[i] = resting_.back();
            resting_.pop_back();
        } else {
            ++i;
        }
    }
}

void WorldState::NoteChange(const btCollisionObject& object) {
    if (resting_.empty()) return;
    // An object that is not in the world has no proxy and therefore no bounds that could wake
    // anything.
    if (const btBroadphaseProxy* proxy = object.getBroadphaseHandle())
        NoteChange(proxy->m_aabbMin, proxy->m_aabbMax);
}

// For a pose the object no longer holds in Bullet, such as the one from before the step; the
// bounds are worked out from the shape because the proxy has moved on.
void WorldState::NoteChange(const btCollisionShape& shape, const btTransform& pose) {
    if (resting_.empty()) return;
    btVector3 min, max;
    shape.getAabb(pose, min, max);
    NoteChange(min, max);
}

// Records the box in which a change will wake this controller. Calling it again only replaces the
// box: the resting flag is true exactly while the slot is in the list, and SetLayersIgnored counts
// on that to empty the list.
void WorldState::StartResting(ColliderSlot& slot, const btVector3& min, const btVector3& max) {
    slot.restMin = min;
    slot.restMax = max;
    if (!slot.resting) resting_.push_back(&slot);
    slot.resting = true;
}

void WorldState::StopResting(ColliderSlot& slot) {
    if (!slot.resting) return;
    slot.resting = false;
    EraseValue(resting_, &slot);
}

void WorldState::PlaceController(ColliderSlot& slot, const btVector3& centre) {
    if (!slot.object) return;
    // The identity rotation matches the upright pose ColliderWorldPose gives to controllers, so
    // both ways of placing one agree.
    SetObjectPose(slot, btTransform(btQuaternion::getIdentity(), centre));
}

// ---- bodies ----

void WorldState::SyncBodySettings(BodySlot& slot) {
    Rigidbody& rb = *slot.rigidbody;
    btRigidBody& body = *slot.body;
    // Kinematic and dynamic bodies are added with different collision groups, so a switch means
    // leaving the world and joining again.
    if (rb.isKinematic != slot.appliedKinematic) slot.needsReadd = true;
    // Bullet takes a mass of zero to mean immovable, so a dynamic body keeps at least a tiny one.
    float mass = std::max(rb.mass, kMinMass);
    if (mass != slot.appliedMass && !slot.needsReadd && !slot.appliedKinematic) {
        // The stored inertia is for a mass of one and scales with mass: 0.4 about an axis becomes
        // 2.0 at mass 5. If the body is about to be added again, ReaddBody does this from
        // appliedMass.
        body.setMassProps(mass, slot.localInertia * mass);
        body.updateInertiaTensor();
    }
    slot.appliedMass = mass;
    if (rb.drag != slot.appliedDrag || rb.angularDrag != slot.appliedAngularDrag) {
        float dt = engine.time().fixedDeltaTime;
        body.setDamping(BulletDamping(rb.drag, dt), BulletDamping(rb.angularDrag, dt));
        slot.appliedDrag = rb.drag;
        slot.appliedAngularDrag = rb.angularDrag;
    }
    if (rb.useGravity != slot.appliedGravity || !slot.everPlaced) {
        slot.appliedGravity = rb.useGravity;
        int flags = body.getFlags();
        body.setFlags(rb.useGravity ? (flags & ~BT_DISABLE_WORLD_GRAVITY)
                                    : (flags | BT_DISABLE_WORLD_GRAVITY));
        body.setGravity(rb.useGravity && !rb.isKinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
        body.activate(true);
    }
    if (rb.constraints != slot.appliedConstraints) {
        int c = rb.constraints;
        // A frozen axis gets the factor 0, which cancels motion along or about it; a free axis
        // gets 1.
        auto axis = [c](int bit) { return (c & bit) != 0 ? 0.0f : 1.0f; };
        body.setLinearFactor(
            btVector3(axis(kFreezePositionX), axis(kFreezePositionY), axis(kFreezePositionZ)));
        body.setAngularFactor(
            btVector3(axis(kFreezeRotationX), axis(kFreezeRotationY), axis(kFreezeRotationZ)));
        slot.appliedConstraints = c;
    }
}

void WorldState::RebuildCompound(BodySlot& slot) {
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(slot.children.size()));
    btTransform bodyPose = slot.TransformPose();
    btTransform toBody = bodyPose.inverse();
    btVector3 weighted(0, 0, 0);
    float total = 0;
    for (ColliderSlot* child : slot.children) {
        // Kept relative to the body's transform and without the centre-of-mass shift, because
        // SyncCollider compares against exactly this form.
        child->placedPose = toBody * child->worldPose;
        float w = Volume(*child->shape);
        weighted += child->placedPose.getOrigin() * w;
        total += w;
    }
    // The centre of mass is the average of the part centres weighted by rough volume. Volume 1 at
    // x = 0 and volume 3 at x = 2 give 6 / 4 = 1.5, and the parts are then added at -1.5 and 0.5,
    // since Bullet turns a body about its origin.
    btVector3 com = total > 0 ? weighted / total : btVector3(0, 0, 0);
    for (ColliderSlot* child : slot.children) {
        btTransform shifted = child->placedPose;
        shifted.setOrigin(shifted.getOrigin() - com);
        compound->addChildShape(shifted, child->shape.get());
    }
    btVector3 inertia(0.1f, 0.1f, 0.1f);
    // A single part gives its own inertia, which is closer than the compound's, as Bullet
    // estimates that from the bounding box. A mass of one is used so the result can be scaled
    // later.
    if (slot.children.size() == 1) {
        slot.children.front()->shape->calculateLocalInertia(1, inertia);
    } else if (!slot.children.empty()) {
        compound->calculateLocalInertia(1, inertia);
    }
    // Bullet reads an inertia of zero as one that cannot be turned, so each axis gets a small
    // least value.
    inertia.setMax(btVector3(1e-4f, 1e-4f, 1e-4f));

    if (slot.inWorld) {
        NoteChange(*slot.body);
        world.removeRigidBody(slot.body.get());
    }
    slot.inWorld = false;
    btRigidBody& body = *slot.body;
    // The body takes the new shape before the assignment below frees the old compound, which it
    // was using until now.
    body.setCollisionShape(slot.children.empty()
                               ? static_cast<btCollisionShape*>(slot.placeholder.get())
                               : compound.get());
    slot.compound = std::move(compound);
    slot.centerOfMass = FromBt(com);
    slot.localInertia = inertia;
    if (!slot.children.empty()) {
        btVector3 centre;
        btScalar radius = 0;
        // Both limits come from the bounding radius: with 0.2, a step longer than 0.1 counts as
        // fast and is swept with a sphere of 0.08. StopTunnelling reads the same two values back
        // from the body.
        slot.compound->getBoundingSphere(centre, radius);
        // Fast small things (shells, arrows, rockets) must not tunnel through walls.
        body.setCcdMotionThreshold(radius * 0.5f);
        body.setCcdSweptSphereRadius(radius * 0.4f);
    }
    // Bullet's pose for a body is that of its centre of mass. SyncBodyPose makes the same shift
    // and WriteBack undoes it.
    btTransform pose = bodyPose * btTransform(btQuaternion::getIdentity(), com);
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    slot.compoundDirty = false;
    slot.childPosesDirty = false;
    slot.needsReadd = true;
}

void WorldState::UpdateChildPoses(BodySlot& slot) {
    // A kinematic body's parts move in place: taking the body out of the world and back (a
    // rebuild) costs a pass over every pair in the world, per body, per step. A dynamic body
    // is rebuilt, as its centre of mass follows its parts.
    const bool inPlace =
        slot.appliedKinematic && slot.compound && slot.inWorld && !slot.needsReadd &&
        slot.compound->getNumChildShapes() == static_cast<int>(slot.children.size());
    if (!inPlace) {
        RebuildCompound(slot);
        return;
    }
    slot.childPosesDirty = false;
    btTransform toBody = slot.TransformPose().inverse();
    // The old centre of mass is kept even though parts have moved: the body's own pose was set
    // with it, and a kinematic body is not turned by forces.
    btVector3 com = ToBt(slot.centerOfMass);
    for (std::size_t i = 0; i < slot.children.size(); ++i) {
        ColliderSlot& child = *slot.children[i];
        child.placedPose = toBody * child.worldPose;
        btTransform shifted = child.placedPose;
        shifted.setOrigin(shifted.getOrigin() - com);
        // The last argument puts off the compound's bounds, which are worked out once after the
        // loop instead of once per part.
        slot.compound->updateChildTransform(static_cast<int>(i), shifted, false);
    }
    NoteChange(*slot.body);
    slot.compound->recalculateLocalAabb();
    world.updateSingleAabb(slot.body.get());
    NoteChange(*slot.body);
}

void WorldState::ReaddBody(BodySlot& slot) {
    btRigidBody& body = *slot.body;
    Rigidbody& rb = *slot.rigidbody;
    if (slot.inWorld) {
        NoteChange(body);
        world.removeRigidBody(&body);
    }
    slot.appliedKinematic = rb.isKinematic;
    // Both bits are cleared because Bullet also marks a body static when its mass is set to zero,
    // as happens below for kinematic ones.
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (rb.isKinematic) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body.setCollisionFlags(flags);
        // Uses the mass from SyncBodySettings and the inertia from RebuildCompound, so both must
        // have run before.
        body.setMassProps(slot.appliedMass, slot.localInertia * slot.appliedMass);
    }
    body.updateInertiaTensor();
    slot.needsReadd = false;
    if (rb.isKinematic && slot.children.empty()) {
        // Nothing to move and nothing to meet (a sensor's own body): no proxy to keep in step.
        slot.inWorld = false;
        slot.velocityBeforeStep = Vector3::zero();  // steps leave it alone from now on
        return;
    }
    int contactGroups = 0;
    // The groups of the parts are joined, so the whole body is paired with a group as soon as one
    // part asks for it.
    for (const ColliderSlot* child : slot.children) contactGroups |= child->collider->contactGroups;
    // A body without solid parts meets nothing.
    if (rb.isKinematic) {
        world.addRigidBody(&body, kGroupKinematic, kKinematicMeets & contactGroups);
    } else {
        world.addRigidBody(&body, kGroupDynamic, kDynamicMeets & contactGroups);
    }
    // Adding resets the gravity of dynamic bodies to the world's.
    body.setGravity(rb.useGravity && !rb.isKinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
    // Set after adding, because Bullet puts a body flagged static to sleep when it joins.
    // Kinematic bodies must stay awake to have their motion followed; dynamic ones start awake and
    // may fall asleep later.
    body.forceActivationState(rb.isKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    body.setDeactivationTime(0);
    slot.inWorld = true;
    NoteChange(body);
}

void WorldState::SyncBodyPose(BodySlot& slot) {
    // Compared with the pose last exchanged with Bullet, which WriteBack also records. A body
    // moved only by the simulation therefore does not look as if someone had teleported it.
    bool moved = !slot.everPlaced || !(slot.transformPosition == slot.syncedPosition) ||
                 !(slot.transformRotation == slot.syncedRotation);
    if (!moved) return;
    btRigidBody& body = *slot.body;
    if (slot.inWorld) NoteChange(body);
    btTransform pose =
        slot.TransformPose() * btTransform(btQuaternion::getIdentity(), ToBt(slot.centerOfMass));
    body.setWorldTransform(pose);
    // A kinematic body takes its velocity from how far it was moved; anything else was teleported.
    if (!slot.appliedKinematic || !slot.everPlaced) body.setInterpolationWorldTransform(pose);
    // A sleeping body that was moved by hand has to wake, or it would hang in the air at its new
    // place.
    if (!slot.appliedKinematic) body.activate(true);
    if (slot.inWorld) {
        world.updateSingleAabb(&body);
        NoteChange(body);
    }
    slot.syncedPosition = slot.transformPosition;
    slot.syncedRotation = slot.transformRotation;
    slot.everPlaced = true;
}

namespace {

// The first solid thing a body's swept sphere meets, ignoring the body itself, triggers, pairs
// the rules keep apart and surfaces it is moving away from.
class TunnelSweep : public btCollisionWorld::ClosestConvexResultCallback {
  public:
    TunnelSweep(const btRigidBody& me, FilteringDispatcher& rules, const btVector3& from,
                const btVector3& to)
        : ClosestConvexResultCallback(from, to), me_(me), rules_(rules) {
        // The sweep takes over the body's own groups, so it is filtered as the body would be.
        // Without a proxy the callback's defaults stay in force.
        if (const btBroadphaseProxy* proxy = me.getBroadphaseHandle()) {
            m_collisionFilterGroup = proxy->m_collisionFilterGroup;
            m_collisionFilterMask = proxy->m_collisionFilterMask;
        }
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The cheap group test above comes first; the layer and same-body rules are asked only for
        // what passes it.
        return other != &me_ && other->hasContactResponse() && rules_.PairAllowed(&me_, other);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override {
        if (result.m_hitCollisionObject == &me_ ||
            !result.m_hitCollisionObject->hasContactResponse())
            return 1;
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        // The normal is in world space by now. Falling along (0, -1, 0) onto a floor with normal
        // (0, 1, 0) gives -1 and counts; leaving a ceiling with normal (0, -1, 0) gives 1 and is
        // skipped. Returning 1 lets the sweep go on over its full length.
        if (normal.dot(m_convexToWorld - m_convexFromWorld) >= 0) return 1;  // moving away
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

  private:
    const btRigidBody& me_;
    FilteringDispatcher& rules_;
};

}  // namespace

// Checks after the step whether a fast body jumped through something, by sweeping a small sphere
// from its old centre to its new one. It runs before WriteBack so that the transforms only see the
// corrected pose.
void WorldState::StopTunnelling(BodySlot& slot) {
    if (slot.appliedKinematic || !slot.inWorld || slot.children.empty()) return;
    btRigidBody& body = *slot.body;
    const btScalar threshold = body.getCcdMotionThreshold();
    const btScalar radius = body.getCcdSweptSphereRadius();
    if (threshold <= 0 || radius <= 0) return;
    btTransform to = body.getWorldTransform();
    const btVector3 from = slot.poseBeforeStep.getOrigin();
    // A move no longer than the threshold is taken as it is, which spares slow bodies the sweep.
    if ((to.getOrigin() - from).length2() <= threshold * threshold) return;
    btSphereShape sphere(radius);
    TunnelSweep sweep(body, dispatcher, from, to.getOrigin());
    world.convexSweepTest(&sphere, btTransform(to.getBasis(), from), to, sweep);
    if (!sweep.hasHit()) return;
    // Puts the centre where the sphere first touched: moving from x = 0 to 1 with a hit at
    // fraction 0.4 leaves it at 0.4. The new rotation and the velocity are kept.
    to.setOrigin(from.lerp(to.getOrigin(), sweep.m_closestHitFraction));
    body.setWorldTransform(to);
    body.setInterpolationWorldTransform(to);
    world.updateSingleAabb(&body);
}

void WorldState::WriteBack(BodySlot& slot) {
    if (slot.appliedKinematic || !slot.inWorld || !slot.body->isActive()) return;
    const btTransform& pose = slot.body->getWorldTransform();
    Quaternion rotation = FromBt(pose.getRotation()).normalized();
    // Goes from the centre of mass back to the object's origin, with the offset turned by the
    // body's rotation. An offset of (0, 1, 0) under a quarter turn about z points to (-1, 0, 0),
    // so a centre at x = 5 means an origin at x = 6.
    Vector3 position = FromBt(pose.getOrigin() - pose.getBasis() * ToBt(slot.centerOfMass));
    Transform& t = *slot.transform;
    t.SetPositionAndRotation(position, rotation);
    // Read back from the transform instead of using the values just written, as the way through a
    // parent may round them. SyncBodyPose compares exactly and would take the difference for a
    // teleport.
    slot.syncedPosition = t.position();
    slot.syncedRotation = t.rotation();
}

void WorldState::FollowBody(BodySlot& slot) {
    // Only the simulation moves things during a step; what transforms move was placed by Sync.
    if (slot.appliedKinematic || !slot.inWorld || !slot.body->isActive()) return;
    for (ColliderSlot* follower : slot.followers) {
        const Transform& t = *follower->transform;
        // Followers are placed from their transforms, which is why WriteBack has to come first.
        btTransform pose = ColliderWorldPose(*follower->collider, t, t.lossyScale());
        if (!Same(pose, follower->placedPose)) SetObjectPose(*follower, pose);
    }
}

// ---- the step ----

bool WorldState::ChainChanged(Transform& transform, std::uint64_t* chain) {
    bool changed = false;
    std::uint64_t mix = 0;
    // Goes up to the root even after finding a change: the hash needs each ancestor, and each
    // raised flag has to be collected. The flags stay up here because other slots may share the
    // same ancestors.
    for (Transform* t = &transform; t != nullptr; t = t->parent()) {
        // Mixes the addresses in order, so a new parent anywhere above gives a different value and
        // Sync knows to look for the body again.
        mix = mix * 0x9E3779B97F4A7C15ull + reinterpret_cast<std::uintptr_t>(t);
        if (!t->hasChanged) continue;
        changed = true;
        changedTransforms_.push_back(t);
    }
    if (chain != nullptr) *chain = mix;
    return changed;
}

void WorldState::ClearChangedTransforms() {
    // A shared ancestor can be listed several times; lowering its flag again does nothing.
    for (Transform* t : changedTransforms_) t->hasChanged = false;
    changedTransforms_.clear();
}

// Finds edits to a collider's own fields, which a look at the transform flags does not show. A
// collider that is not placed in any of the three ways also counts as changed.
bool WorldState::SettingsChanged(const ColliderSlot& slot) {
    const Collider& c = *slot.collider;
    return !(slot.inCompound || slot.objectInWorld || slot.offTree) ||
           (c.isTrigger && !slot.isController()) != slot.placedAsTrigger ||
           c.contactGroups != slot.placedContactGroups || !(c.shapeKey() == slot.builtKey);
}

void WorldState::Sync() {
    // A call that arrives while a sync is running returns at once, so the lists are not changed
    // under the loops below.
    if (syncing_) return;
    syncing_ = true;
    // Only what moved or changed is brought up to date: scenery and sleeping bodies cost a look
    // at their transforms' flags. An added or removed collider or body redoes everything, as
    // bodies may have gained or lost parts.
    const bool everything = structureDirty_;
    // Three passes in a fixed order: body settings and poses are read, colliders are then measured
    // against them, and last the bodies are rebuilt with the parts the colliders added or dropped.
    for (BodySlot* slot : bodies_) {
        Transform& t = *slot->transform;
        // ChainChanged stands first so that the short circuit cannot skip it, as it also collects
        // the flags to be lowered at the end.
        slot->poseMoved = ChainChanged(t) || everything || !slot->everPlaced;
        SyncBodySettings(*slot);
        // A sensor's own body is not in Bullet and has nothing to place: its pose is taken
        // when it joins (below), so a walking crowd's sensors cost no pose maths here.
        if (slot->poseMoved && slot->Dormant()) {
            slot->poseMoved = false;
            slot->poseStale = true;
        }
        if (slot->poseMoved) {
            slot->transformPosition = t.position();
            slot->transformRotation = t.rotation();
        }
    }
    for (ColliderSlot* slot : colliders_) {
        std::uint64_t chain = 0;
        const bool moved = ChainChanged(*slot->transform, &chain);
        // The body it rides on changes only with the bodies or with its line of ancestors.
        if (everything || chain != slot->chain) {
            slot->chain = chain;
            slot->bodyKnown = false;
        }
        if (moved || everything || SettingsChanged(*slot)) SyncCollider(*slot);
    }
    bodiesInWorld_.clear();
    movingBodies_.clear();
    for (BodySlot* slot : bodies_) {
        // A body that had been left out now has something to place, so the pose that was put off
        // earlier is read here.
        if (slot->poseStale && !slot->Dormant()) {
            Transform& t = *slot->transform;
            slot->transformPosition = t.position();
            slot->transformRotation = t.rotation();
            slot->poseMoved = true;
            slot->poseStale = false;
            slot->everPlaced = false;  // placed afresh, not moved from where Bullet last had it
        }
        // The order matters: a rebuild asks for the body to be added again, adding decides whether
        // it is in the world, and only then can the pose refresh its bounds and the lists take it
        // in.
        if (slot->compoundDirty) {
            RebuildCompound(*slot);
        } else if (slot->childPosesDirty) {
            UpdateChildPoses(*slot);
        }
        if (slot->needsReadd) ReaddBody(*slot);
        if (slot->poseMoved) SyncBodyPose(*slot);
        if (slot->inWorld) bodiesInWorld_.push_back(slot);
        if (slot->inWorld && !slot->appliedKinematic) movingBodies_.push_back(slot);
    }
    sensorLayers_ = 0;
    for (SensorEntry& sensor : sensors_) {
        // Layers are read again on each sync because a change of layer does not go through the
        // transform flags.
        sensor.layer = sensor.object->layer();
        sensorLayers_ |= LayerBit(sensor.layer);
    }
    // Only now have the bodies and colliders all looked at the flags; lowering them sooner would
    // hide a shared ancestor's move from the later ones.
    ClearChangedTransforms();
    syncedFrame_ = engine.time().frameCount;
    // Placing colliders above may have raised this again, but the body pass has already dealt with
    // those changes, so it is lowered last.
    structureDirty_ = false;
    syncing_ = false;
}

void WorldState::EnsureSynced() {
    // Syncs at most once per frame unless a collider or body was added or removed. A transform
    // moved later in the same frame is seen at the next Sync.
    if (structureDirty_ || syncedFrame_ != engine.time().frameCount) Sync();
}

void WorldState::Step(float dt) {
    Sync();
    // Only bodies in Bullet move or are moved during a step; a sensor's own body (most of a
    // crowd's bodies) is not, and is left alone.
    for (BodySlot* slot : bodiesInWorld_) {
        slot->velocityBeforeStep = FromBt(slot->body->getLinearVelocity());
        // Needed after the step both as the start of the tunnelling sweep and as the place where
        // resting controllers may have lost their support.
        slot->poseBeforeStep = slot->body->getWorldTransform();
    }
    // One step of exactly dt: the engine owns the fixed-step clock.
    world.stepSimulation(dt, 0);
    // Only what the simulation moves (no kinematic body) can tunnel, be written back or carry
    // followers.
    for (BodySlot* slot : movingBodies_) StopTunnelling(*slot);
    for (BodySlot* slot : movingBodies_) WriteBack(*slot);
    // A separate loop, because a follower's transform can hang below more than one body; each of
    // them must have written its pose first.
    for (BodySlot* slot : movingBodies_) FollowBody(*slot);
    // What the simulation moved wakes the controllers resting there, from where it was to where
    // it is.
    if (!resting_.empty()) {
        for (BodySlot* slot : movingBodies_) {
            if (slot->appliedKinematic || !slot->inWorld || slot->children.empty() ||
                !slot->body->isActive())
                continue;
            const btCollisionShape& shape = *slot->body->getCollisionShape();
            NoteChange(shape, slot->poseBeforeStep);
            NoteChange(*slot->body);
        }
    }
    contacts.AfterStep();
}

// ---- rules ----

bool WorldState::IsTrigger(const ObjectOwner& o) {
    // Looks at how the collider was placed and not at its current setting, so the answer fits what
    // Bullet holds until the next sync.
    return o.role != ObjectRole::Body && o.collider != nullptr && o.collider->placedAsTrigger;
}

bool WorldState::IsDynamic(const ObjectOwner& o) {
    return o.role == ObjectRole::Body && o.body != nullptr && !o.body->appliedKinematic;
}

bool WorldState::IsMoving(const Collider& c) {
    const ColliderSlot& slot = c.slot();
    return slot.body != nullptr || slot.isController();
}

int WorldState::LayerOf(const ObjectOwner& o) {
    if (o.role == ObjectRole::Body) return o.body->rigidbody->gameObject().layer();
    return o.collider->layer();
}

Collider* WorldState::ColliderAt(const btCollisionObject* object, int childIndex) {
    const ObjectOwner* owner = OwnerOf(object);
    if (owner == nullptr) return nullptr;
    if (owner->role == ObjectRole::Body) {
        const auto& children = owner->body->children;
        if (childIndex >= 0 && childIndex < static_cast<int>(children.size())) {
            return children[static_cast<std::size_t>(childIndex)]->collider;
        }
        // Without a usable index the part is known only if the body has just one; with several,
        // null is returned rather than a wrong collider.
        return children.size() == 1 ? children.front()->collider : nullptr;
    }
    return owner->collider != nullptr ? owner->collider->collider : nullptr;
}

bool FilteringDispatcher::PairAllowed(const btCollisionObject* a,
                                      const btCollisionObject* b) const {
    const ObjectOwner* oa = WorldState::OwnerOf(a);
    const ObjectOwner* ob = WorldState::OwnerOf(b);
    if (oa == nullptr || ob == nullptr) return true;
    // The null check matters: two pieces of scenery both have no body and must not pass for parts
    // of the same one.
    if (oa->body != nullptr && oa->body == ob->body) return false;  // parts of one body
    return world_.LayersCollide(WorldState::LayerOf(*oa), WorldState::LayerOf(*ob));
}

bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    const ObjectOwner* oa = WorldState::OwnerOf(a);
    const ObjectOwner* ob = WorldState::OwnerOf(b);
    if (oa == nullptr || ob == nullptr) return btCollisionDispatcher::needsCollision(a, b);
    if (!PairAllowed(a, b)) return false;
    // Triggers keep reporting even when the bodies in them sleep.
    if (WorldState::IsTrigger(*oa) || WorldState::IsTrigger(*ob)) return true;
    // Two objects that the simulation does not move have nothing to push, so static, kinematic and
    // controller objects get no contacts among themselves here. Triggers were let through above.
    if (!WorldState::IsDynamic(*oa) && !WorldState::IsDynamic(*ob)) return false;
    return btCollisionDispatcher::needsCollision(a, b);
}

bool FilteringDispatcher::needsResponse(const btCollisionObject* a, const btCollisionObject* b) {
    // The rules are asked again for the response, so a pair kept apart by layer or shared body is
    // not pushed even if contact points exist for it.
    return btCollisionDispatcher::needsResponse(a, b) && PairAllowed(a, b);
}

}  // namespace physics_detail
}  // namespace engine
