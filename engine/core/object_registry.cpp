/*
 * Keeps two lists of the same GameObjects: one owns them, the other holds plain pointers in
 * creation order for the lookups to scan. Removal takes two steps: Forget must come before Free,
 * or the lookups would walk pointers to freed objects.
 */
#include "engine/core/object_registry.h"

#include <algorithm>

#include "engine/core/destruction_queue.h"

namespace engine {

GameObject& ObjectRegistry::Create(Engine& engine, std::string name) {
    auto owned = std::make_unique<GameObject>(engine, std::move(name));
    // Stays valid as owned_ grows, since only the unique_ptr moves, not the object.
    GameObject& go = *owned;
    owned_.push_back(std::move(owned));
    objects_.push_back(&go);
    return go;
}

// When several active objects share the name, the first created wins; with none the Ref is empty.
Ref<GameObject> ObjectRegistry::Find(std::string_view name) const {
    for (GameObject* go : objects_) {
        if (go->activeInHierarchy() && go->name() == name) return Ref<GameObject>(go);
    }
    return {};
}

Ref<GameObject> ObjectRegistry::FindWithTag(std::string_view tag) const {
    for (GameObject* go : objects_) {
        if (go->activeInHierarchy() && go->tag() == tag) return Ref<GameObject>(go);
    }
    return {};
}

std::vector<Ref<GameObject>> ObjectRegistry::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<Ref<GameObject>> out;
    for (GameObject* go : objects_) {
        if (go->activeInHierarchy() && go->tag() == tag) out.emplace_back(go);
    }
    return out;
}

void ObjectRegistry::Forget(const RemovedObjects& removed) {
    std::erase_if(objects_, [&](GameObject* g) { return removed.Contains(g); });
}

void ObjectRegistry::Free(const RemovedObjects& removed) {
    std::erase_if(owned_,
                  [&](const std::unique_ptr<GameObject>& g) { return removed.Contains(g.get()); });
}

}  // namespace engine
