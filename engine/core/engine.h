#pragma once
// The engine: owns every object, runs the frame in a fixed order, and holds the per-engine
// clock, random generator, input, scene list and systems (physics, navigation, ...).

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"

namespace engine {

// A subsystem the frame drives. Created on first use by Engine::System<T>().
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    // After every FixedUpdate of one fixed step (physics steps and reports contacts here).
    virtual void FixedStep(float) {}
    // After Update and routines (animation, navigation agents).
    virtual void AfterUpdate(float) {}
    // After LateUpdate, before the GUI pass.
    virtual void AfterLateUpdate(float) {}
    // A component of this engine is about to be removed.
    virtual void OnComponentRemoved(Component&) {}
    // A new scene has been built.
    virtual void OnSceneLoaded() {}
    // Lower runs first within a phase.
    virtual int order() const { return 0; }
};

struct EngineConfig {
    std::uint64_t seed = 1;
};

class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the static helpers (Time, Random, Input, Find...) talk to: the newest alive.
    static Engine* Current();

    // One frame, in the documented order. realDelta is capped at maximumDeltaTime.
    void Frame(float realDelta);

    TimeState& time() { return time_; }
    RandomGenerator& random() { return random_; }
    InputSystem& input() { return input_; }
    SceneManager& scenes() { return scenes_; }

    GameObject& CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);

    // Objects built inside a build scope get Awake/OnEnable when the outermost scope closes,
    // after the builder has wired them. Scene builders and prefab factories run inside one.
    class BuildScope {
      public:
        explicit BuildScope(Engine& e) : engine_(e) { ++engine_.buildDepth_; }
        ~BuildScope() { engine_.EndBuild(); }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

      private:
        Engine& engine_;
    };

    void Destroy(GameObject& object, float delay = 0);
    void Destroy(Component& component, float delay = 0);
    void DontDestroyOnLoad(GameObject& object);

    // Active objects in creation order.
    template <class T>
    Ref<T> FindObjectOfType() const;
    template <class T>
    std::vector<Ref<T>> FindObjectsOfType() const;
    Ref<GameObject> Find(std::string_view name) const;
    Ref<GameObject> FindWithTag(std::string_view tag) const;
    std::vector<Ref<GameObject>> FindGameObjectsWithTag(std::string_view tag) const;
    const std::vector<GameObject*>& allObjects() const { return objects_; }

    template <class T>
    T& System();
    template <class T>
    T* FindSystem() const;

    // Runs fn as one unit: an exception is logged naming the component and callback.
    template <class Fn>
    void Guard(const Object* who, const char* callback, Fn&& fn);
    void ReportException(const Object* who, const char* callback, std::exception_ptr error);

    // Delayed calls and routines (used by Behaviour).
    void ScheduleInvoke(Behaviour& b, MessageId method, float delay, float repeat);
    void CancelInvokes(const Behaviour& b, const MessageId* method);
    bool HasInvoke(const Behaviour& b, MessageId method) const;
    std::uint64_t StartRoutine(Behaviour& b, Routine routine);
    void StopRoutine(const Behaviour& b, std::uint64_t id);
    void StopRoutines(const Behaviour& b);
    std::size_t runningRoutineCount() const;

    // Message delivery counts receivers and logs a missing one when required.
    void LogMissingReceiver(MessageId name, const GameObject& target) const;

    // Called by GameObject/Behaviour when activation or enabled state changes.
    void UpdateActivation(GameObject& root);
    void SetBehaviourEnabled(Behaviour& b, bool enabled);

    // Scene loading (SceneManager): destroys what does not survive, then builds.
    void UnloadSceneObjects();
    void BuildScene(const SceneManager::Builder& builder);

    bool isBuilding() const { return buildDepth_ > 0; }

    // The windowed program draws here, between the GUI pass and end-of-frame routines.
    std::function<void()> renderHook;

  private:
    friend class GameObject;
    struct InvokeEntry {
        // Valid while not cancelled: removing a behaviour cancels its calls (no handle to copy
        // per call).
        Behaviour* target = nullptr;
        MessageId method;
        const MessageTable::Entry* entry = nullptr;  // null: nothing to call, logged when due
        double due = 0;
        float repeat = -1;
        bool cancelled = false;
    };
    struct RoutineRecord {
        // What each frame's pass reads comes first.
        bool stopped = false;
        bool running = false;
        // Valid while not stopped: removing a behaviour stops its routines first.
        Behaviour* ownerWhileRunning = nullptr;
        RoutineState state;
        std::uint64_t id = 0;
        Ref<Behaviour> owner;
        Routine top;
    };
    struct PendingDestroy {
        Ref<GameObject> object;
        Ref<Component> component;
        double due = 0;
    };

    void RegisterComponent(Component& c);
    void EndBuild();
    void Awaken(Component& c);
    void CallEnable(Component& c);
    void CallDisable(Component& c);
    void RunStarts();
    void RunFixedSteps();
    void RunUpdates(std::uint8_t flag);
    template <void (Behaviour::*Hook)()>
    void RunList(std::vector<Behaviour*>& list, const char* name);
    void RunInvokes();
    void ResumeRoutines(bool endOfFrame);
    bool WaitOver(const RoutineRecord& r, bool endOfFrame) const;
    void Resume(RoutineRecord& r);
    void ProcessDestructions();
    void MarkDestroy(GameObject& object);
    void RemoveObjectNow(GameObject& object);
    void RemoveComponentNow(Component& c);
    void CompactLists();
    void SortSystems();

    TimeState time_;
    RandomGenerator random_;
    InputSystem input_;
    SceneManager scenes_;
    Engine* previous_ = nullptr;

    std::vector<GameObject*> objects_;  // creation order; owned via owned_
    std::vector<std::unique_ptr<GameObject>> owned_;
    // One list per per-frame callback, of the behaviours whose class overrides it (creation
    // order), and the behaviours still waiting for Start: the frame passes over nothing else.
    std::vector<Behaviour*>& CallbackList(std::uint8_t flag);
    std::vector<Behaviour*> updateList_, lateUpdateList_, fixedUpdateList_, guiList_;
    std::vector<Behaviour*> waitingToStart_;
    std::vector<Component*> awakeQueue_;
    int buildDepth_ = 0;
    bool needsCompaction_ = false;

    std::vector<InvokeEntry> invokes_;
    std::vector<std::unique_ptr<RoutineRecord>> routines_;
    std::uint64_t nextRoutineId_ = 1;
    bool routinesStopped_ = false;  // some record may be erased
    bool runningInvokes_ = false;   // RunInvokes is walking invokes_: cancel, do not erase
    std::vector<PendingDestroy> delayedDestroys_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;

    std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> systems_;
    double fixedAccumulator_ = 0;
};

// Helpers in the game's words, all on the current engine.
GameObject& CreateGameObject(std::string name = "GameObject");
void Destroy(GameObject& object, float delay = 0);
void Destroy(Component& component, float delay = 0);
void DontDestroyOnLoad(GameObject& object);

template <class T>
Ref<T> FindObjectOfType() {
    Engine* e = Engine::Current();
    return e != nullptr ? e->FindObjectOfType<T>() : Ref<T>();
}
template <class T>
std::vector<Ref<T>> FindObjectsOfType() {
    Engine* e = Engine::Current();
    return e != nullptr ? e->FindObjectsOfType<T>() : std::vector<Ref<T>>{};
}

// ---- templates ----

template <class T>
Ref<T> Engine::FindObjectOfType() const {
    for (GameObject* go : objects_) {
        if (go == nullptr || !go->activeInHierarchy()) continue;
        for (const auto& c : go->components()) {
            if (auto* t = dynamic_cast<T*>(c.get())) return Ref<T>(t);
        }
    }
    return {};
}

template <class T>
std::vector<Ref<T>> Engine::FindObjectsOfType() const {
    std::vector<Ref<T>> out;
    for (GameObject* go : objects_) {
        if (go == nullptr || !go->activeInHierarchy()) continue;
        for (const auto& c : go->components()) {
            if (auto* t = dynamic_cast<T*>(c.get())) out.emplace_back(t);
        }
    }
    return out;
}

template <class T>
T& Engine::System() {
    for (auto& [type, sys] : systems_) {
        if (type == std::type_index(typeid(T))) return static_cast<T&>(*sys);
    }
    auto created = std::make_unique<T>(*this);
    T& ref = *created;
    systems_.emplace_back(std::type_index(typeid(T)), std::move(created));
    SortSystems();
    return ref;
}

template <class T>
T* Engine::FindSystem() const {
    for (auto& [type, sys] : systems_) {
        if (type == std::type_index(typeid(T))) return static_cast<T*>(sys.get());
    }
    return nullptr;
}

template <class Fn>
void Engine::Guard(const Object* who, const char* callback, Fn&& fn) {
    try {
        fn();
    } catch (...) {
        ReportException(who, callback, std::current_exception());
    }
}

}  // namespace engine
