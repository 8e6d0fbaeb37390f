#pragma once
// Internal to engine/physics: the Bullet objects behind colliders and bodies, the world state
// that keeps them in step with the transforms, and the contact bookkeeping. Not for the game.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/collision.h"
#include "engine/physics/raycast.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics_detail {

inline btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline std::uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u;
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform MakeTransform(Vector3 p, Quaternion q) {
    return btTransform(ToBt(q), ToBt(p));
}

// What each collision group meets in the broadphase. Only pairs with a dynamic body or a trigger
// ever produce contacts: scenery, kinematic bodies and controllers among themselves (a crowd of
// walking robots on a floor) and triggers among themselves or with the scenery (a crowd of
// sight spheres) are never paired. Controllers find walls by their own sweeps.
inline constexpr int kStaticMeets = kGroupDynamic;
inline constexpr int kDynamicMeets = kAllGroups;
inline constexpr int kKinematicMeets = kGroupDynamic | kGroupTrigger;
inline constexpr int kControllerMeets = kGroupDynamic | kGroupTrigger;
inline constexpr int kTriggerMeets = kGroupDynamic | kGroupKinematic | kGroupController;

struct BodySlot;
struct ColliderSlot;

enum class ObjectRole : std::uint8_t {
    StaticCollider,     // no rigid body: never moves by itself
    FollowingCollider,  // a trigger or mesh riding on a rigid body, placed at its transform
    Controller,         // a character controller's capsule
    Body,               // a rigid body with its solid colliders as one compound
};

// What a Bullet collision object stands for; its user pointer points here.
struct ObjectOwner {
    ObjectRole role = ObjectRole::StaticCollider;
    ColliderSlot* collider = nullptr;
    BodySlot* body = nullptr;
};

struct ColliderSlot {
    // What each sync reads of every collider comes first, so that it shares a cache line or two.
    Collider* collider = nullptr;
    // The collider's transform, kept here: each sync looks at every collider's flags, and going
    // through the component and its object for it costs two more cache misses per collider.
    Transform* transform = nullptr;
    // The body found above it (the one it should ride on), kept while its ancestors and the
    // world's bodies stay the same: looking it up walks a hash table per ancestor.
    std::uint64_t chain = 0;
    BodySlot* bodyAbove = nullptr;
    bool bodyKnown = false;
    bool registered = false;
    // Where it sits: a child of `body`'s compound, or its own object (static, following,
    // controller), or off the broadphase (`offTree`, below).
    bool inCompound = false;
    bool objectInWorld = false;
    bool placedAsTrigger = false;
    // A trigger that meets controllers and loose bodies only (a sight sphere, a robot's touch
    // volume) is kept out of Bullet's broadphase: a crowd of them there would make every ray,
    // sweep and moved body search through them. Its contacts with the controllers and the
    // dynamic bodies are tested directly each step.
    bool offTree = false;
    int placedContactGroups = kAllGroups;
    ObjectOwner owner;
    ShapeKey builtKey;
    BodySlot* body = nullptr;

    std::unique_ptr<btCollisionShape> shape;
    Vector3 builtScale;
    std::unique_ptr<btCollisionObject> object;
    // World pose of an own object, or pose relative to the body's transform for a compound child.
    btTransform placedPose = btTransform::getIdentity();

    // Filled by each sync.
    btTransform worldPose = btTransform::getIdentity();
    Vector3 worldScale;

    // The open contact pairs this collider is in, as indices into the tracker's pairs of the step
    // stamped: a removal ends those without scanning every pair.
    std::vector<std::uint32_t> openPairs;
    std::uint64_t openPairsStep = 0;

    // A controller whose last move pressed it onto the ground and left it where it was. Until
    // something is placed, moved or removed within `restBounds`, the same move gives the same
    // result, so it is not swept again.
    std::size_t sensorIndex = 0;  // its entry in the world's sensor list, when off the tree

    bool resting = false;
    btVector3 restMin{0, 0, 0}, restMax{0, 0, 0};
    btVector3 restCentre{0, 0, 0};
    Vector3 restMotion;

    bool isController() const { return owner.role == ObjectRole::Controller; }
    int layer() const { return collider->gameObject().layer(); }
    // The pose of the shape in the world as Bullet has it.
    btTransform BulletPose() const;
    // Its own object, at the pose last placed (a sensor off the tree takes it only when asked).
    btCollisionObject& PlacedObject();
};

struct BodySlot {
    // What each sync reads of every body comes first, so that it shares a cache line or two.
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;  // the body's transform, kept for the same reason
    bool registered = false;
    bool inWorld = false;
    bool compoundDirty = true;
    bool childPosesDirty = false;  // only parts moved on the body (a turning turret)
    bool needsReadd = true;
    bool everPlaced = false;
    bool poseMoved = true;
    bool poseStale = false;  // moved while dormant: Bullet's pose of it is out of date
    // Settings as last applied to Bullet.
    bool appliedGravity = true;
    bool appliedKinematic = false;
    int appliedConstraints = -1;
    float appliedMass = -1;
    float appliedDrag = -1;
    float appliedAngularDrag = -1;
    std::vector<ColliderSlot*> children;  // compound children, in child-index order
    std::unique_ptr<btRigidBody> body;

    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    ObjectOwner owner;
    std::vector<ColliderSlot*> followers;  // own objects riding on this body
    // Offset of the centre of mass in the transform's frame (rotated with it, unscaled).
    Vector3 centerOfMass;
    btVector3 localInertia{1, 1, 1};

    // The transform pose last read into or written from the body.
    Vector3 syncedPosition;
    Quaternion syncedRotation;
    // Filled by each sync in which the transform or an ancestor moved.
    Vector3 transformPosition;
    Quaternion transformRotation;

    Vector3 velocityBeforeStep;
    btTransform poseBeforeStep = btTransform::getIdentity();

    // A kinematic body without parts that Bullet does not hold: moving it changes nothing there.
    bool Dormant() const {
        return !inWorld && !needsReadd && !compoundDirty && !childPosesDirty && appliedKinematic &&
               children.empty();
    }
    bool isKinematic() const { return appliedKinematic; }
    btTransform TransformPose() const {
        return MakeTransform(transformPosition, transformRotation);
    }
};

class WorldState;

// A trigger kept out of the broadphase, as the per-step and per-query scans read it: side by side
// in one list, so a scan of a crowd's sensors stays in the cache.
struct SensorEntry {
    btVector3 min{0, 0, 0}, max{0, 0, 0};  // world bounds as last placed
    int layer = 0;                         // as of the last sync
    bool meetsControllers = false;
    bool meetsDynamic = false;
    const GameObject* object = nullptr;  // whose layer it takes
    ColliderSlot* slot = nullptr;
};

// Asks the world's rules whether two objects meet at all, and whether they push each other.
class FilteringDispatcher : public btCollisionDispatcher {
  public:
    FilteringDispatcher(btCollisionConfiguration* configuration, WorldState& world)
        : btCollisionDispatcher(configuration), world_(world) {}
    // Not parts of one body, and on layers that collide.
    bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override;

  private:
    WorldState& world_;
};

// Which collider pairs touch, step to step, and the callbacks that follow from the changes.
class ContactTracker {
  public:
    explicit ContactTracker(WorldState& world) : world_(world) {}

    // Gathers this step's touching pairs from Bullet's manifolds, then reports enters, stays and
    // exits to the behaviours.
    void AfterStep();
    // The collider leaves the world: its open trigger contacts end now.
    void OnColliderRemoved(Collider& collider);

  private:
    struct RawPoint {
        Vector3 point;
        Vector3 normalTowardsFirst;
        float separation = 0;
    };
    struct Pair {
        int firstId = 0, secondId = 0;  // instance ids, first < second: a stable order
        Collider* first = nullptr;
        Collider* second = nullptr;
        Ref<Collider> firstRef, secondRef;
        bool trigger = false;
        bool announced = false;  // the enter has been delivered
        bool ended = false;      // a side left the world; its exit is done
        float closest = 0;
        int pointCount = 0;
        std::array<RawPoint, 4> points{};
        Vector3 firstVelocity, secondVelocity;
        bool operator<(const Pair& o) const {
            return firstId != o.firstId ? firstId < o.firstId : secondId < o.secondId;
        }
        bool SameKey(const Pair& o) const { return firstId == o.firstId && secondId == o.secondId; }
    };
    enum class EventKind : std::uint8_t { Enter, Stay, Exit };
    struct Event {
        EventKind kind;
        std::size_t index;  // into current_ (enter, stay) or ending_ (exit)
    };

    void Gather();
    // Contacts of the triggers kept out of the broadphase with the controllers and the dynamic
    // bodies.
    void GatherSensors();
    void GatherLooseBodies();
    void TouchControllers(const SensorEntry& sensor);
    void TouchLooseBodies(const SensorEntry& sensor);
    void TouchParts(const SensorEntry& sensor, const btCollisionObject& body);
    void TouchShape(const SensorEntry& sensor, Collider& other, btCollisionObject& object);
    void Touch(Collider* a, Collider* b, const btManifoldPoint& point);
    void Diff();
    void Dispatch();
    void DeliverTrigger(EventKind kind, Collider& self, Collider& other);
    void DeliverCollision(const Pair& pair, bool toFirst);
    void EndPair(Pair& pair);
    void NoteOpenPair(Collider& collider, std::uint32_t index);
    Vector3 VelocityOf(const Collider& c) const;

    WorldState& world_;
    std::vector<Pair> current_;  // touching after the last step, sorted
    std::vector<Pair> fresh_;    // scratch for this step
    std::vector<Pair> ending_;   // pairs whose exit is due this step
    std::vector<Event> events_;
    // Scratch for the sensor scan: the dynamic bodies that meet triggers, with their bounds.
    struct LooseBody {
        btVector3 min, max;
        const btCollisionObject* object = nullptr;
        const BodySlot* slot = nullptr;
    };
    std::vector<LooseBody> looseBodies_;  // in order of min.x
    btScalar looseWidth_ = 0;             // the widest of them along x
    btCollisionObject partObject_;        // one part of a body at a time, for the tests
    std::uint64_t step_ = 0;              // stamps the open-pair lists of the colliders
    Collision collision_;                 // reused for every OnCollisionEnter
};

class WorldState {
  public:
    explicit WorldState(Engine& engine);
    ~WorldState();
    WorldState(const WorldState&) = delete;
    WorldState& operator=(const WorldState&) = delete;

    Engine& engine;
    btDefaultCollisionConfiguration configuration;
    FilteringDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    ContactTracker contacts;

    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);

    void Step(float dt);
    // Transforms into Bullet: placements, shapes, poses, body settings.
    void Sync();
    // Syncs unless that was already done this frame and nothing was added or removed since.
    void EnsureSynced();
    // Brings one standalone collider (a controller about to move) up to date with its settings.
    void Refresh(ColliderSlot& slot) {
        if (slot.registered && !slot.inCompound) SyncCollider(slot);
    }

    bool LayersCollide(int a, int b) const {
        if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return true;
        return (ignoredLayers_[static_cast<std::size_t>(a)] & (1u << b)) == 0;
    }
    void SetLayersIgnored(int a, int b, bool ignore);

    // Triggers kept out of the broadphase, and the controllers they may meet.
    const std::vector<SensorEntry>& sensors() const { return sensors_; }
    const std::vector<ColliderSlot*>& controllers() const { return controllers_; }
    // Queries see the sensors on the mask's layers too.
    void RaySensors(const btVector3& from, const btVector3& to,
                    btCollisionWorld::RayResultCallback& callback, int mask);
    void OverlapSensors(btCollisionObject& query, btCollisionWorld::ContactResultCallback& callback,
                        int mask);
    // Every collider the query object touches, sensors included.
    void Overlap(btCollisionObject& query, int mask, std::vector<Ref<Collider>>& result);

    // The collider behind a hit on `object` (childIndex picks the part of a compound body).
    static Collider* ColliderAt(const btCollisionObject* object, int childIndex);
    static const ObjectOwner* OwnerOf(const btCollisionObject* object) {
        return object != nullptr ? static_cast<const ObjectOwner*>(object->getUserPointer())
                                 : nullptr;
    }
    static bool IsTrigger(const ObjectOwner& o);
    static bool IsDynamic(const ObjectOwner& o);
    static bool IsMoving(const Collider& c);
    static int LayerOf(const ObjectOwner& o);
    // True when the world point lies inside the collider's shape.
    static bool Contains(const Collider& c, const btVector3& worldPoint);
    Vector3 gravity() const { return gravity_; }
    void SetGravity(Vector3 g);

    // Keeps a controller's own object at its capsule centre.
    void PlaceController(ColliderSlot& slot, const btVector3& centre);
    // The controller rests until something changes within [min, max].
    void StartResting(ColliderSlot& slot, const btVector3& min, const btVector3& max);
    void StopResting(ColliderSlot& slot);

    // Where a collider's shape goes in the world, from its transform.
    static btTransform ColliderWorldPose(const Collider& c, Vector3 absScale) {
        return ColliderWorldPose(c, c.transform(), absScale);
    }
    static btTransform ColliderWorldPose(const Collider& c, const Transform& t, Vector3 absScale);

    // Queries.
    // Bullet's ray test for a callback that keeps the closest hit, searching no further than it.
    void RayTestNearestFirst(const btVector3& from, const btVector3& to,
                             btCollisionWorld::RayResultCallback& callback);
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int mask);
    std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                       int mask);
    bool BoxCast(Vector3 centre, Vector3 halfExtents, Quaternion orientation, Vector3 direction,
                 RaycastHit& hit, float maxDistance, int mask);
    std::vector<Ref<Collider>> OverlapSphere(Vector3 centre, float radius, int mask);
    // Fills `out` (emptied first) with every collider touching the box.
    void OverlapBox(Vector3 centre, Vector3 halfExtents, Quaternion orientation, int mask,
                    std::vector<Ref<Collider>>& out);

  private:
    BodySlot* FindBody(const Transform& transform) const;
    void SyncCollider(ColliderSlot& slot);
    void Place(ColliderSlot& slot, BodySlot* body);
    void Unplace(ColliderSlot& slot);
    void SyncBodySettings(BodySlot& slot);
    void RebuildCompound(BodySlot& slot);
    void UpdateChildPoses(BodySlot& slot);
    void DetachCompound(BodySlot& slot);
    void ReaddBody(BodySlot& slot);
    void SyncBodyPose(BodySlot& slot);
    void WriteBack(BodySlot& slot);
    // Bullet skips its own continuous collision for compound shapes (all our bodies): a body
    // that moved further than its motion threshold this step is swept from where it was, and
    // held where the sweep met something, so the next step's contact stops it.
    void StopTunnelling(BodySlot& slot);
    void FollowBody(BodySlot& slot);
    void SetObjectPose(ColliderSlot& slot, const btTransform& pose);
    // Something Bullet holds is about to change, or just changed, within these bounds: resting
    // controllers there wake. Free while nothing rests.
    void NoteChange(const btVector3& min, const btVector3& max);
    void NoteChange(const btCollisionObject& object);
    void NoteChange(const btCollisionShape& shape, const btTransform& pose);
    // True when the transform or an ancestor changed since the last sync; notes the flagged ones
    // for ClearChangedTransforms.
    // `chain`, when given, gets a digest of the transform and its ancestors (a reparenting
    // changes it).
    bool ChainChanged(Transform& transform, std::uint64_t* chain = nullptr);
    void ClearChangedTransforms();
    // Shape, trigger flag or contact groups differ from what Bullet has.
    static bool SettingsChanged(const ColliderSlot& slot);

    std::vector<ColliderSlot*> colliders_;
    std::vector<BodySlot*> bodies_;
    std::vector<BodySlot*> bodiesInWorld_;  // as of the last sync
    std::vector<BodySlot*> movingBodies_;   // of those, the ones that are not kinematic
    std::vector<Transform*> changedTransforms_;
    std::vector<ColliderSlot*> resting_;
    std::vector<SensorEntry> sensors_;
    std::uint32_t sensorLayers_ =
        0;  // the layers the sensors are on (a query off them skips the list)
    std::vector<ColliderSlot*> controllers_;
    std::unordered_map<const Transform*, BodySlot*> bodyByTransform_;
    std::array<std::uint32_t, kLayerCount> ignoredLayers_{};
    Vector3 gravity_{0, -9.81f, 0};
    bool structureDirty_ = true;
    std::uint64_t syncedFrame_ = ~std::uint64_t{0};
    bool syncing_ = false;
    // Reused by queries.
    std::vector<const btDbvtNode*> rayStack_;
    btSphereShape querySphere_{0.5f};
    btCollisionObject queryObject_;
};

}  // namespace engine::physics_detail
