#pragma once
// Colliders: the shapes the physics world collides and queries. A collider is static unless a
// Rigidbody on its object or an ancestor moves it. Sizes are in the object's local space and
// follow its lossy scale; `center` offsets the shape from the object's origin.

#include <array>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/layers.h"

class btCollisionShape;

namespace engine {

class Rigidbody;

namespace physics_detail {
struct ColliderSlot;
}

// The numbers a collider's shape is built from; a change rebuilds the shape.
struct ShapeKey {
    std::array<float, 6> values{};
    unsigned version = 0;
    bool operator==(const ShapeKey&) const = default;
};

class Collider : public Behaviour {
  public:
    Collider();
    ~Collider() override;

    // A trigger reports overlaps (OnTriggerEnter/Stay/Exit) and never blocks.
    bool isTrigger = false;
    Vector3 center;
    // The collision groups (layers.h) this collider may meet, on top of what its own group meets:
    // a sight sphere that only looks for the player meets kGroupController alone, and never
    // pairs with the crowd around it. Parts of one body meet what any of them meets.
    int contactGroups = kAllGroups;

    // The rigid body that moves this collider; empty when it is static.
    Ref<Rigidbody> attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

    // Physics-world side: the shape at the given (absolute) world scale.
    virtual std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const = 0;
    virtual ShapeKey shapeKey() const = 0;
    // Meshes cannot be part of a moving compound body.
    virtual bool isConcave() const { return false; }
    physics_detail::ColliderSlot& slot() const { return *slot_; }

  private:
    std::unique_ptr<physics_detail::ColliderSlot> slot_;
};

class BoxCollider : public Collider {
  public:
    BoxCollider() = default;
    explicit BoxCollider(Vector3 size_, Vector3 center_ = {}) : size(size_) { center = center_; }

    Vector3 size = Vector3::one();

    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    ShapeKey shapeKey() const override;
};

class SphereCollider : public Collider {
  public:
    SphereCollider() = default;
    explicit SphereCollider(float radius_, Vector3 center_ = {}) : radius(radius_) {
        center = center_;
    }

    float radius = 0.5f;

    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    ShapeKey shapeKey() const override;
};

class CapsuleCollider : public Collider {
  public:
    CapsuleCollider() = default;
    CapsuleCollider(float radius_, float height_, int direction_ = 1, Vector3 center_ = {})
        : radius(radius_), height(height_), direction(direction_) {
        center = center_;
    }

    float radius = 0.5f;
    // End to end, caps included.
    float height = 2.0f;
    // The axis the capsule lies along: 0 X, 1 Y, 2 Z.
    int direction = 1;

    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    ShapeKey shapeKey() const override;
};

// A triangle mesh in the object's local space. Concave meshes are static scenery; a convex one
// (the hull of its vertices) may also ride on a rigid body.
class MeshCollider : public Collider {
  public:
    MeshCollider() = default;
    MeshCollider(std::vector<Vector3> vertices, std::vector<int> triangles) {
        SetMesh(std::move(vertices), std::move(triangles));
    }

    bool convex = false;

    // Three indices per triangle; triangles with an index out of range are dropped with an error.
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }

    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    ShapeKey shapeKey() const override;
    bool isConcave() const override { return !convex; }

  private:
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    unsigned version_ = 0;
};

}  // namespace engine
