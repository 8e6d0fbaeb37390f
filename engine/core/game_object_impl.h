/*
 * Attaches components to a game object and finds them again by type. AddComponent works out at
 * compile time which callbacks and contact hooks a behaviour class declares, and records them as
 * bit masks before Attach takes ownership. Lookups scan components_ with dynamic_cast, so asking
 * for a base class also finds components derived from it. The child searches recurse depth first
 * through the Transform tree, the parent search climbs it, and the Component versions forward to
 * the owner.
 */
#pragma once
// Template members of GameObject and Component (included from game_object.h).

namespace engine {

namespace detail {
// The type of &T::Start names the class that declares the member. It stays void (Behaviour::*)()
// while T merely inherits Start, and differs once T or a class in between declares its own. A T
// declaring only Update yields kCallUpdate alone. Each member must be accessible here and not
// overloaded, or decltype does not compile.
template <class T>
constexpr std::uint8_t OverriddenCallbacks() {
    std::uint8_t mask = 0;
    // For a T that is no Behaviour this branch is discarded uninstantiated, so the missing members
    // are no error and the mask stays 0.
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        if constexpr (!std::is_same_v<decltype(&T::Start), void (Behaviour::*)()>)
            mask |= kCallStart;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>)
            mask |= kCallUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>)
            mask |= kCallLateUpdate;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>)
            mask |= kCallFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Behaviour::*)()>)
            mask |= kCallOnGUI;
    }
    return mask;
}

template <class T>
constexpr std::uint8_t OverriddenContactHooks() {
    std::uint8_t mask = 0;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        using TriggerHook = void (Behaviour::*)(Collider&);
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), TriggerHook>)
            mask |= kHookTriggerEnter;
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), TriggerHook>)
            mask |= kHookTriggerStay;
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit), TriggerHook>)
            mask |= kHookTriggerExit;
        if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter),
                                      void (Behaviour::*)(const Collision&)>)
            mask |= kHookCollisionEnter;
    }
    return mask;
}
}  // namespace detail

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& raw = *owned;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        auto& behaviour = static_cast<Behaviour&>(raw);
        // Filled in while T is still known, and before Attach, so whatever Attach does already
        // sees them.
        behaviour.callbacks_ = detail::OverriddenCallbacks<T>();
        behaviour.contactHooks_ = detail::OverriddenContactHooks<T>();
        raw.receivers_ = behaviour.messageTable();
        raw.behaviour_ = &behaviour;
    }
    Attach(std::move(owned), raw);
    return raw;
}

template <class T>
Ref<T> GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) return Ref<T>(t);
    }
    return {};
}

template <class T>
std::vector<Ref<T>> GameObject::GetComponents() const {
    std::vector<Ref<T>> out;
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) out.emplace_back(t);
    }
    return out;
}

// Own components win over those of children. Without includeInactive, an inactive object ends the
// search for its whole subtree, and that test covers the starting object too.
template <class T>
Ref<T> GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return {};
    if (auto r = GetComponent<T>()) return r;
    for (Transform* child : transform_->children()) {
        if (auto r = child->gameObject().template GetComponentInChildren<T>(includeInactive))
            return r;
    }
    return {};
}

template <class T>
std::vector<Ref<T>> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Ref<T>> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (auto& r : GetComponents<T>()) out.push_back(r);
    for (Transform* child : transform_->children()) {
        for (auto& r : child->gameObject().template GetComponentsInChildren<T>(includeInactive)) {
            out.push_back(r);
        }
    }
    return out;
}

// Starts at this object itself and does not look at active state.
template <class T>
Ref<T> GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t != nullptr; t = t->parent()) {
        if (auto r = t->gameObject().template GetComponent<T>()) return r;
    }
    return {};
}

template <class T>
Ref<T> Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
Ref<T> Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
Ref<T> Component::GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
}

}  // namespace engine
