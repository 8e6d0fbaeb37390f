/*
 * Stores each pose relative to its parent and derives world values by walking up the parent chain
 * on every call, so nothing is cached or needs invalidating. World setters convert their argument
 * into the parent's space and write the local fields, raising hasChanged on this transform alone,
 * not on its children. The hierarchy is a parent pointer plus the parent's ordered child list, and
 * SetParent keeps the two in step.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/engine.h"

namespace engine {

Vector3 Transform::position() const {
    return parent_ != nullptr ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const {
    return parent_ != nullptr ? parent_->rotation() * localRotation_ : localRotation_;
}

// Multiplies scales component by component and ignores rotation, so it is only approximate when a
// rotated child sits under a non-uniformly scaled parent.
Vector3 Transform::lossyScale() const {
    return parent_ != nullptr ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ != nullptr ? parent_->InverseTransformPoint(p) : p;
    hasChanged = true;
}

void Transform::SetRotation(Quaternion q) {
    // World rotation is parent * local, so local is inverse(parent) * world. Normalizing keeps
    // rounding errors from building up over repeated calls.
    localRotation_ =
        (parent_ != nullptr ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
    hasChanged = true;
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::Translate(Vector3 delta, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulers, Space relativeTo) {
    Quaternion r = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeTo == Space::Self) {
        SetLocalRotation(localRotation_ * r);
    } else {
        SetRotation(r * rotation());
    }
    hasChanged = true;
}

void Transform::Rotate(Vector3 axis, float degrees, Space relativeTo) {
    if (relativeTo == Space::Self) {
        SetLocalRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
    } else {
        SetRotation(Quaternion::AngleAxis(degrees, axis) * rotation());
    }
    hasChanged = true;
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    // Turns the offset from the pivot, keeping its length: from x = 3, half a turn about a
    // vertical axis through x = 1 ends at x = -1.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 dir = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation is left alone.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform& target, Vector3 worldUp) {
    LookAt(target.position(), worldUp);
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    Vector3 local = localRotation_ * Vector3::Scale(localScale_, p) + localPosition_;
    return parent_ != nullptr ? parent_->TransformPoint(local) : local;
}

// Undoes TransformPoint in reverse order: ancestors first, then position, rotation and scale. With
// local x = 1 and scale 2, point 3 maps to 7, and (7 - 1) / 2 gives 3 back. An axis of zero scale
// yields 0 instead of infinity or NaN.
Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    Vector3 inParent = parent_ != nullptr ? parent_->InverseTransformPoint(p) : p;
    Vector3 v = Quaternion::Inverse(localRotation_) * (inParent - localPosition_);
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safeDiv(v.x, localScale_.x), safeDiv(v.y, localScale_.y), safeDiv(v.z, localScale_.z)};
}

Vector3 Transform::InverseTransformDirection(Vector3 d) const {
    return Quaternion::Inverse(rotation()) * d;
}

// Applies rotation and scale but no position, unlike TransformPoint; TransformDirection applies
// rotation alone.
Vector3 Transform::TransformVector(Vector3 v) const {
    Vector3 local = localRotation_ * Vector3::Scale(localScale_, v);
    return parent_ != nullptr ? parent_->TransformVector(local) : local;
}

Vector3 Transform::InverseTransformVector(Vector3 v) const {
    Vector3 inParent = parent_ != nullptr ? parent_->InverseTransformVector(v) : v;
    Vector3 r = Quaternion::Inverse(localRotation_) * inParent;
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safeDiv(r.x, localScale_.x), safeDiv(r.y, localScale_.y), safeDiv(r.z, localScale_.z)};
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == &other) return true;
    }
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent != nullptr && newParent->IsChildOf(*this)) return;  // would make a cycle
    // The world pose must be read while the old parent is still linked. Scale is not preserved:
    // the local scale stays, so lossyScale may change.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = newParent;
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
        // A child belongs to its root's scene.
        gameObject().dontDestroyOnLoad_ = false;
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
    }
    hasChanged = true;
    engine().UpdateActivation(gameObject());
}

Transform& Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        throw std::out_of_range("Transform child index " + std::to_string(index) +
                                " out of bounds (" + std::to_string(childCount()) + " children)");
    }
    return *children_[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->gameObject().name() == head) {
            if (slash == std::string_view::npos) return c;
            // When this branch lacks the rest of the path, the search goes on to the next sibling
            // of the same name.
            if (Transform* deeper = c->Find(path.substr(slash + 1))) return deeper;
        }
    }
    return nullptr;
}

void Transform::DetachChildren() {
    // SetParent erases from children_, so the loop walks a copy.
    auto copy = children_;
    for (Transform* c : copy) c->SetParent(nullptr);
}

int Transform::GetSiblingIndex() const {
    if (parent_ == nullptr) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (parent_ == nullptr) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, so the index counts the other siblings: of A, B, C, moving A to 1
    // gives B, A, C, and 3 becomes 2, giving B, C, A.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_ != nullptr) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

}  // namespace engine
