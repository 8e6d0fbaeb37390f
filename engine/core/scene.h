#pragma once
// Prefabs (templates) and the scene list.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Engine;
class GameObject;
class Transform;

// A template: a name plus a factory that builds a fresh hierarchy and returns its root.
// Factories take their tuning values as captured arguments, so one serves many templates.
class Prefab {
  public:
    using Factory = std::function<GameObject&(Engine&)>;
    Prefab() = default;
    Prefab(std::string name, Factory factory)
        : name_(std::move(name)), factory_(std::make_shared<Factory>(std::move(factory))) {}
    const std::string& name() const { return name_; }
    explicit operator bool() const { return factory_ != nullptr; }
    GameObject& Build(Engine& engine) const { return (*factory_)(engine); }

  private:
    std::string name_;
    std::shared_ptr<const Factory> factory_;
};

// Builds the template into the current scene; Awake and OnEnable have run when it returns.
// An empty template logs an error and returns an empty object named after nothing.
GameObject* Instantiate(const Prefab& prefab);
GameObject* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);

struct Scene {
    std::string name;
    int buildIndex = -1;
    bool isValid() const { return buildIndex >= 0; }
};

struct AsyncOperation {
    // True once the scene is built, or once a later request of the same frame replaced this one
    // (then `superseded` is set too), so nobody waits forever for a load that will not come.
    bool isDone = false;
    bool superseded = false;
    float progress = 0;
    bool allowSceneActivation = true;
};

class SceneManager {
  public:
    using Builder = std::function<void(Engine&)>;

    explicit SceneManager(Engine& engine) : engine_(engine) {}

    // The build's scene list: a scene's index is its position here.
    void AddScene(std::string name, Builder builder);
    void ClearBuildList() { scenes_.clear(); }
    int sceneCountInBuildSettings() const { return static_cast<int>(scenes_.size()); }
    int IndexOf(std::string_view name) const;  // -1 when absent
    std::string NameOf(int index) const;       // "" when absent

    // Loads at the end of the frame; the last request of a frame wins. Unknown scenes log an
    // error and change nothing.
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

    Scene GetActiveScene() const { return active_; }
    bool hasPendingLoad() const { return pending_ >= 0; }

    // Runs a pending load now (the engine calls this at the end of a frame).
    void ProcessPendingLoad();
    // Loads a scene at once (program start and tests).
    void LoadNow(int buildIndex);

  private:
    struct Entry {
        std::string name;
        Builder builder;
    };
    bool Request(int index, const std::string& what, std::shared_ptr<AsyncOperation> op);

    Engine& engine_;
    std::vector<Entry> scenes_;
    Scene active_;
    int pending_ = -1;
    std::shared_ptr<AsyncOperation> pendingOp_;
};

}  // namespace engine
