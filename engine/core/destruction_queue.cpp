/*
 * Collects what is to be destroyed and takes it out in one pass. Mark sets a flag and queues the
 * target, while MarkLater holds it until MarkDue finds its time has come. RemoveMarked then gives
 * the last callbacks and returns what was removed, but frees nothing. The caller must first clear
 * its own lists with that result, then call FreeComponents.
 */
#include "engine/core/destruction_queue.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace engine {

void DestructionQueue::Mark(GameObject& object) {
    // The flag keeps an object from being queued twice.
    if (object.destroying_) return;
    object.destroying_ = true;
    objects_.push_back(&object);
}

void DestructionQueue::Mark(Component& component) {
    if (component.destroying()) return;
    component.SetIdle(Component::kDestroying, true);
    components_.push_back(&component);
}

void DestructionQueue::MarkLater(GameObject& object, double due) {
    delayed_.push_back(Pending{Ref<GameObject>(&object), {}, due});
}

void DestructionQueue::MarkLater(Component& component, double due) {
    delayed_.push_back(Pending{{}, Ref<Component>(&component), due});
}

void DestructionQueue::MarkDue(double now) {
    for (auto& d : delayed_) {
        // With due at 5.0, a pass at 4.9 leaves the entry and one at 5.0 marks it. An entry whose
        // target is already gone marks nothing and is dropped all the same.
        if (d.due > now) continue;
        if (auto* go = d.object.get()) Mark(*go);
        if (auto* c = d.component.get()) Mark(*c);
        d.due = -1;
    }
    std::erase_if(delayed_, [](const Pending& d) { return d.due < 0; });
}

void DestructionQueue::DetachSubtree(GameObject& root,
                                     const std::function<void(Component&)>& lastCalls) {
    // The whole subtree goes: OnDisable and OnDestroy for each component, then removal.
    std::vector<GameObject*> subtree{&root};
    // Index loop, because the vector grows while it is walked. Parents come before their children,
    // so their components also get their last calls first.
    for (std::size_t i = 0; i < subtree.size(); ++i) {
        for (Transform* child : subtree[i]->transform().children()) {
            child->gameObject().destroying_ = true;
            subtree.push_back(&child->gameObject());
        }
    }
    for (GameObject* go : subtree) {
        for (std::size_t i = 0; i < go->components_.size(); ++i) {
            Component& c = *go->components_[i];
            c.SetIdle(Component::kDestroying, true);
            lastCalls(c);
        }
    }
    // Only the link to the parent that stays is cut. The links inside the subtree remain, since
    // RemoveMarked walks them afterwards to list the removed objects.
    if (Transform* p = root.transform().parent()) {
        auto& siblings = p->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &root.transform()),
                       siblings.end());
        root.transform().parent_ = nullptr;
    }
}

RemovedObjects DestructionQueue::RemoveMarked(const std::function<void(Component&)>& lastCalls) {
    RemovedObjects removed;
    std::unordered_set<const Object*> done;
    // Last callbacks may mark more, so this repeats until both queues stay empty.
    while (!objects_.empty() || !components_.empty()) {
        // The batch is moved out first: a callback that marks something pushes onto the member
        // vector, which would otherwise invalidate this loop.
        auto comps = std::move(components_);
        components_.clear();
        for (Component* c : comps) {
            if (done.count(c) != 0 || done.count(&c->gameObject()) != 0) continue;
            lastCalls(*c);
            done.insert(c);
            removed.components.push_back(c);
        }
        auto objs = std::move(objects_);
        objects_.clear();
        for (GameObject* go : objs) {
            // A child marked along with its ancestor is already done if the ancestor went first.
            if (done.count(go) != 0) continue;
            DetachSubtree(*go, lastCalls);
            std::vector<GameObject*> stack{go};
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                done.insert(g);
                removed.objects.push_back(g);
                for (Transform* child : g->transform().children())
                    stack.push_back(&child->gameObject());
            }
        }
    }
    if (removed.empty()) return removed;
    for (GameObject* g : removed.objects) {
        removed.all.insert(g);
        for (auto& c : g->components_) removed.all.insert(c.get());
    }
    for (Component* c : removed.components) removed.all.insert(c);
    return removed;
}

// Erasing the unique_ptr frees the component. This reads the owner through the component, so it
// must run before the removed objects are freed.
void DestructionQueue::FreeComponents(const RemovedObjects& removed) {
    for (Component* c : removed.components) {
        auto& list = c->gameObject().components_;
        std::erase_if(list, [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
}

}  // namespace engine
