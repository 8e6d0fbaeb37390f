#pragma once
// Deferred destruction. Destroy marks an object or component (at once, or when a delay of game
// time is over); the engine removes what is marked at the end of the frame: each component gets
// its OnDisable and OnDestroy, then every list lets go of it, then it is freed.

#include <functional>
#include <unordered_set>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
class GameObject;

// What one removal pass took out: each object with its whole subtree, and lone components.
struct RemovedObjects {
    std::vector<GameObject*> objects;
    std::vector<Component*> components;     // removed from an object that stays
    std::unordered_set<const Object*> all;  // the objects, their components, the lone components

    bool empty() const { return objects.empty() && components.empty(); }
    bool Contains(const Object* o) const { return all.count(o) != 0; }
};

class DestructionQueue {
  public:
    void Mark(GameObject& object);
    void Mark(Component& component);
    void MarkLater(GameObject& object, double due);
    void MarkLater(Component& component, double due);
    // Marks what was destroyed with a delay that is over by `now`.
    void MarkDue(double now);

    // Takes out everything marked, and whatever its last callbacks mark in turn.
    // `lastCalls` gives a component its OnDisable and OnDestroy.
    RemovedObjects RemoveMarked(const std::function<void(Component&)>& lastCalls);
    // Takes the removed components off their objects, which frees them.
    static void FreeComponents(const RemovedObjects& removed);

  private:
    struct Pending {
        Ref<GameObject> object;
        Ref<Component> component;
        double due = 0;
    };
    static void DetachSubtree(GameObject& root, const std::function<void(Component&)>& lastCalls);

    std::vector<Pending> delayed_;
    std::vector<GameObject*> objects_;
    std::vector<Component*> components_;
};

}  // namespace engine
