/*
 * Keeps the ordered scene list, switches the active scene and builds prefab instances. A load
 * request by name or index only records the index and an optional operation handle.
 * ProcessPendingLoad later takes that pair and calls LoadNow, which unloads the old objects and
 * runs the scene's builder. Prefabs are built and placed inside one engine build scope.
 */
#include "engine/core/scene.h"

#include "engine/core/engine.h"

namespace engine {

void SceneManager::AddScene(std::string name, Builder builder) {
    scenes_.push_back(Entry{std::move(name), std::move(builder)});
}

// Scans in list order, so among duplicate names the first added wins. The -1 for an unknown name
// goes on to Request, whose range check rejects it.
int SceneManager::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < scenes_.size(); ++i) {
        if (scenes_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

std::string SceneManager::NameOf(int index) const {
    if (index < 0 || index >= sceneCountInBuildSettings()) return "";
    return scenes_[static_cast<std::size_t>(index)].name;
}

bool SceneManager::Request(int index, const std::string& what, std::shared_ptr<AsyncOperation> op) {
    if (index < 0 || index >= sceneCountInBuildSettings()) {
        Log::Error("Scene '" + what +
                   "' couldn't be loaded because it has not been added to the build settings.");
        return false;
    }
    // LoadScene passes a null op, so it too replaces a waiting asynchronous request and closes its
    // handle. A bad index has returned above, leaving an earlier request pending.
    if (pendingOp_ && pendingOp_ != op) {
        pendingOp_->superseded = true;
        pendingOp_->isDone = true;
    }
    pending_ = index;
    pendingOp_ = std::move(op);
    return true;
}

void SceneManager::LoadScene(std::string_view name) {
    Request(IndexOf(name), std::string(name), nullptr);
}

void SceneManager::LoadScene(int index) {
    Request(index, std::to_string(index), nullptr);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    if (!Request(IndexOf(name), std::string(name), op)) return nullptr;
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int index) {
    auto op = std::make_shared<AsyncOperation>();
    if (!Request(index, std::to_string(index), op)) return nullptr;
    return op;
}

void SceneManager::ProcessPendingLoad() {
    if (pending_ < 0) return;
    // The pending fields are emptied before loading, so a request made by the scene's builder
    // stays queued for the next call instead of being wiped here.
    int index = pending_;
    auto op = std::move(pendingOp_);
    pending_ = -1;
    pendingOp_.reset();
    LoadNow(index);
    if (op) {
        op->progress = 1;
        op->isDone = true;
    }
}

void SceneManager::LoadNow(int index) {
    if (index < 0 || index >= sceneCountInBuildSettings()) {
        Log::Error("Scene '" + std::to_string(index) +
                   "' couldn't be loaded because it has not been added to the build settings.");
        return;
    }
    engine_.UnloadSceneObjects();
    Entry& entry = scenes_[static_cast<std::size_t>(index)];
    // Set before the builder runs, so GetActiveScene already names the new scene there.
    active_ = Scene{entry.name, index};
    Builder builder = entry.builder;  // the builder may change the list
    engine_.BuildScene(builder);
}

namespace {

// Builds the template inside a build scope so Awake and OnEnable run once it is placed.
GameObject* BuildInstance(const Prefab& prefab, const std::function<void(GameObject&)>& place) {
    Engine* e = Engine::Current();
    if (e == nullptr || !prefab) {
        Log::Error("The Object you want to instantiate is null.");
        return nullptr;
    }
    GameObject* root = nullptr;
    {
        Engine::BuildScope scope(*e);
        e->Guard(nullptr, ("Instantiate " + prefab.name()).c_str(), [&] {
            root = &prefab.Build(*e);
            if (place) place(*root);
        });
    }
    return root;
}

}  // namespace

GameObject* Instantiate(const Prefab& prefab) {
    return BuildInstance(prefab, nullptr);
}

GameObject* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation,
                        Transform* parent) {
    return BuildInstance(prefab, [&](GameObject& root) {
        // The parent comes first because the setters below convert world values through it: under
        // a plain parent at x = 10, a requested x of 12 is stored as local 2.
        if (parent != nullptr) root.transform().SetParent(parent, false);
        root.transform().SetPosition(position);
        root.transform().SetRotation(rotation);
    });
}

}  // namespace engine
