/*
 * Keeps the lists of enabled players and steps them each frame, Animations before Animators. Steps
 * run game code that can add or remove players, so while stepping_ is set a removal just empties
 * its slot, and AfterUpdate compacts both lists once the loops are done.
 */
#include "engine/animation/animation_system.h"

#include <algorithm>

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"

namespace engine {

// Adding a listed player again does nothing, so it is not stepped twice. One added during the loop
// goes to the end and is still reached this frame.
template <class T>
void AnimationSystem::AddTo(std::vector<Ref<T>>& list, T& item) {
    for (const auto& r : list) {
        if (r.get() == &item) return;
    }
    list.emplace_back(&item);
}

template <class T>
void AnimationSystem::RemoveFrom(std::vector<Ref<T>>& list, T& item) {
    for (auto& r : list) {
        if (r.get() == &item) r.Reset();  // compacted after the step; the loop may be running
    }
    if (!stepping_) std::erase_if(list, [](const Ref<T>& r) { return !r; });
}

void AnimationSystem::Add(Animator& animator) {
    AddTo(animators_, animator);
}
void AnimationSystem::Remove(Animator& animator) {
    RemoveFrom(animators_, animator);
}
void AnimationSystem::Add(Animation& animation) {
    AddTo(animations_, animation);
}
void AnimationSystem::Remove(Animation& animation) {
    RemoveFrom(animations_, animation);
}

// Skips slots emptied during a step, which stay in the list until it ends.
std::size_t AnimationSystem::animatorCount() const {
    return static_cast<std::size_t>(
        std::count_if(animators_.begin(), animators_.end(), [](const auto& r) { return bool(r); }));
}

std::size_t AnimationSystem::animationCount() const {
    return static_cast<std::size_t>(std::count_if(animations_.begin(), animations_.end(),
                                                  [](const auto& r) { return bool(r); }));
}

// Animators cache which messages their object takes, keyed by component count. Removing one
// component and adding another leaves the count unchanged, so the cache has to be dropped here.
void AnimationSystem::OnComponentRemoved(Component& component) {
    GameObject& object = component.gameObject();
    if (object.isDestroying() || animators_.empty()) return;
    for (const auto& c : object.components()) {
        if (auto* animator = dynamic_cast<Animator*>(c.get())) animator->ForgetReceivers();
    }
}

void AnimationSystem::AfterUpdate(float dt) {
    stepping_ = true;
    // Index loops: clip events run game code that may enable or disable players.
    for (std::size_t i = 0; i < animations_.size(); ++i) {
        // Fetched afresh for each index, because an earlier player's handlers may have emptied
        // this slot or grown the list.
        Animation* a = animations_[i].get();
        if (a == nullptr || !a->isActiveAndEnabled()) continue;
        engine_.Guard(a, "animation step", [&] { a->Step(); });
    }
    for (std::size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i].get();
        if (a == nullptr || !a->isActiveAndEnabled()) continue;
        engine_.Guard(a, "animator step", [&] { a->Step(dt); });
    }
    stepping_ = false;
    std::erase_if(animations_, [](const auto& r) { return !r; });
    std::erase_if(animators_, [](const auto& r) { return !r; });
}

}  // namespace engine
