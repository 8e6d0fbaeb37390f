/*
 * Turns a collider's sizes and a world scale into a Bullet collision shape, and enters the
 * collider in the physics world while it is enabled. CreateShape builds a new shape on each call
 * and hands it over; shapeKey lists the numbers that shape came from, so a field that CreateShape
 * starts to read must join the key too. Scale and centre are not in the keys. Mesh data is not
 * compared itself: SetMesh bumps a version that stands for it.
 */
#include "engine/physics/colliders.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace engine {

using physics_detail::ToBt;

namespace {

constexpr float kMinExtent = 1e-3f;

float MaxOf(float a, float b) {
    return std::max(a, b);
}

// A triangle mesh shape that owns the triangles it was built from.
struct MeshStorage {
    std::unique_ptr<btTriangleMesh> mesh;
};

// MeshStorage comes first in the base list because bases are built in that order and destroyed in
// reverse: the triangles exist before Bullet builds its tree over them and outlive the shape,
// which only points at them.
class OwningMeshShape : private MeshStorage, public btBvhTriangleMeshShape {
  public:
    explicit OwningMeshShape(std::unique_ptr<btTriangleMesh> m)
        : MeshStorage{std::move(m)}, btBvhTriangleMeshShape(mesh.get(), true) {}
};

}  // namespace

Collider::Collider() : slot_(std::make_unique<physics_detail::ColliderSlot>()) {
    slot_->collider = this;
}

// Defined here because the header only declares ColliderSlot, and unique_ptr needs the full type
// to delete it.
Collider::~Collider() = default;

Ref<Rigidbody> Collider::attachedRigidbody() const {
    if (slot_->body != nullptr) return Ref<Rigidbody>(slot_->body->rigidbody);
    // Not placed yet (or a controller): the body that will move it.
    if (dynamic_cast<const CharacterController*>(this) != nullptr) return {};
    return GetComponentInParent<Rigidbody>();
}

void Collider::OnEnable() {
    engine().System<PhysicsWorld>().state().AddCollider(*this);
}

void Collider::OnDisable() {
    if (auto* world = engine().FindSystem<PhysicsWorld>()) world->state().RemoveCollider(*this);
}

// ---- box ----

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(Vector3 scale) const {
    Vector3 half = Vector3::Scale(size, scale) * 0.5f;
    // Mirrored scales give negative halves, hence fabs; a flat box keeps a little thickness. Size
    // (2, 0, 1) at scale 1 gives half extents (1, 0.001, 0.5).
    btVector3 h(MaxOf(std::fabs(half.x), kMinExtent), MaxOf(std::fabs(half.y), kMinExtent),
                MaxOf(std::fabs(half.z), kMinExtent));
    return std::make_unique<btBoxShape>(h);
}

ShapeKey BoxCollider::shapeKey() const {
    return ShapeKey{{size.x, size.y, size.z}, 0};
}

// ---- sphere ----

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(Vector3 scale) const {
    // A sphere cannot be stretched, so the largest scale wins: radius 0.5 at scale (1, 2, 3)
    // becomes 1.5.
    float s = std::max({scale.x, scale.y, scale.z});
    return std::make_unique<btSphereShape>(MaxOf(std::fabs(radius) * s, kMinExtent));
}

ShapeKey SphereCollider::shapeKey() const {
    return ShapeKey{{radius}, 0};
}

// ---- capsule ----

namespace {

std::unique_ptr<btCollisionShape> MakeCapsule(float radius, float height, int direction,
                                              Vector3 scale) {
    int axis = std::clamp(direction, 0, 2);
    float along = scale[axis];
    float across = axis == 0 ? MaxOf(scale.y, scale.z)
                             : (axis == 1 ? MaxOf(scale.x, scale.z) : MaxOf(scale.x, scale.y));
    float r = MaxOf(std::fabs(radius) * across, kMinExtent);
    float total = std::fabs(height) * along;
    // Bullet's capsule height leaves the caps out. Radius 0.5 and height 2 leave a cylinder of 1;
    // height 0.8 would leave -0.2, so it becomes 0 and the shape is a ball of radius 0.5.
    float cylinder = MaxOf(total - 2 * r, 0.0f);
    switch (axis) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(r, cylinder);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        default:
            return std::make_unique<btCapsuleShape>(r, cylinder);
    }
}

}  // namespace

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(Vector3 scale) const {
    return MakeCapsule(radius, height, direction, scale);
}

ShapeKey CapsuleCollider::shapeKey() const {
    return ShapeKey{{radius, height, static_cast<float>(direction)}, 0};
}

std::unique_ptr<btCollisionShape> CharacterController::CreateShape(Vector3 scale) const {
    return MakeCapsule(radius, height, 1, scale);
}

ShapeKey CharacterController::shapeKey() const {
    return ShapeKey{{radius, height}, 0};
}

// ---- mesh ----

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    std::size_t whole = triangles.size() - triangles.size() % 3;
    if (whole != triangles.size()) {
        Log::Error("MeshCollider: the triangle list is not a multiple of three");
    }
    std::vector<int> kept;
    kept.reserve(whole);
    int dropped = 0;
    int count = static_cast<int>(vertices.size());
    for (std::size_t i = 0; i < whole; i += 3) {
        int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
            ++dropped;
            continue;
        }
        kept.insert(kept.end(), {a, b, c});
    }
    if (dropped > 0) {
        Log::Error("MeshCollider: " + std::to_string(dropped) +
                   " triangles refer to missing vertices and were dropped");
    }
    // Vertices and checked indices are replaced together, so the lookups in CreateShape stay in
    // range.
    vertices_ = std::move(vertices);
    triangles_ = std::move(kept);
    ++version_;
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(Vector3 scale) const {
    if (convex) {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds update, which recalcLocalAabb then does once for the
        // whole hull.
        for (Vector3 v : vertices_) hull->addPoint(ToBt(Vector3::Scale(v, scale)), false);
        if (vertices_.empty()) hull->addPoint(btVector3(0, 0, 0), false);
        hull->recalcLocalAabb();
        return hull;
    }
    if (triangles_.empty()) return std::make_unique<btEmptyShape>();
    auto mesh = std::make_unique<btTriangleMesh>();
    for (std::size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        auto at = [&](std::size_t k) {
            return ToBt(
                Vector3::Scale(vertices_.at(static_cast<std::size_t>(triangles_[k])), scale));
        };
        // False skips the search for an equal stored vertex, which would scan the list for each
        // corner.
        mesh->addTriangle(at(i), at(i + 1), at(i + 2), false);
    }
    return std::make_unique<OwningMeshShape>(std::move(mesh));
}

ShapeKey MeshCollider::shapeKey() const {
    return ShapeKey{{convex ? 1.0f : 0.0f}, version_};
}

}  // namespace engine
