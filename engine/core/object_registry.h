#pragma once
// The engine's objects: it owns every GameObject, keeps them in creation order and answers the
// lookups by name, tag and component type (active objects only, creation order).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace engine {

class Engine;
struct RemovedObjects;

class ObjectRegistry {
  public:
    GameObject& Create(Engine& engine, std::string name);

    // Creation order, the removed ones gone.
    const std::vector<GameObject*>& all() const { return objects_; }

    Ref<GameObject> Find(std::string_view name) const;
    Ref<GameObject> FindWithTag(std::string_view tag) const;
    std::vector<Ref<GameObject>> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    Ref<T> FindObjectOfType() const;
    template <class T>
    std::vector<Ref<T>> FindObjectsOfType() const;

    // Drops the removed objects from the order (they are still alive).
    void Forget(const RemovedObjects& removed);
    // Frees the removed objects.
    void Free(const RemovedObjects& removed);

  private:
    std::vector<GameObject*> objects_;  // creation order; owned via owned_
    std::vector<std::unique_ptr<GameObject>> owned_;
};

template <class T>
Ref<T> ObjectRegistry::FindObjectOfType() const {
    for (GameObject* go : objects_) {
        if (go == nullptr || !go->activeInHierarchy()) continue;
        for (const auto& c : go->components()) {
            if (auto* t = dynamic_cast<T*>(c.get())) return Ref<T>(t);
        }
    }
    return {};
}

template <class T>
std::vector<Ref<T>> ObjectRegistry::FindObjectsOfType() const {
    std::vector<Ref<T>> out;
    for (GameObject* go : objects_) {
        if (go == nullptr || !go->activeInHierarchy()) continue;
        for (const auto& c : go->components()) {
            if (auto* t = dynamic_cast<T*>(c.get())) out.emplace_back(t);
        }
    }
    return out;
}

}  // namespace engine
