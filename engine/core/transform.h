#pragma once
// Transform: local position/rotation/scale, parent and ordered children, world values.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class Space { World, Self };

class Transform : public Component {
  public:
    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        hasChanged = true;
    }
    void SetLocalRotation(Quaternion q) {
        localRotation_ = q.normalized();
        hasChanged = true;
    }
    void SetLocalScale(Vector3 s) {
        localScale_ = s;
        hasChanged = true;
    }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    Vector3 lossyScale() const;
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

    void Translate(Vector3 delta, Space relativeTo = Space::Self);
    void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
    void Rotate(Vector3 axis, float degrees, Space relativeTo = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float degrees);
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up());

    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const;
    Vector3 TransformVector(Vector3 v) const;
    Vector3 InverseTransformVector(Vector3 v) const;

    Transform* parent() const { return parent_; }
    Transform& root();
    // worldPositionStays keeps the world pose; otherwise the local values are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    // Throws std::out_of_range for a bad index (logged by the error boundary).
    Transform& GetChild(int index) const;
    Transform* Find(std::string_view childName) const;  // a direct child by name, or "a/b" path
    bool IsChildOf(const Transform& other) const;
    const std::vector<Transform*>& children() const { return children_; }
    void DetachChildren();

    // Sibling order; UI draws in it.
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // True when the local pose or the parent changed since the flag was last cleared. The physics
    // sync clears it on the transforms above its colliders and bodies once it has read them.
    bool hasChanged = true;

  private:
    friend class GameObject;
    friend class Engine;
    friend class DestructionQueue;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
