#pragma once
// The engine: the façade game code talks to. It owns the clock, random generator, input, scene
// list and systems (physics, navigation, ...), and the parts that do the work:
//   ObjectRegistry    every object, in creation order, and the lookups (object_registry.h)
//   CallbackLists     the per-frame callback passes and the Start queue (callback_lists.h)
//   InvokeScheduler   delayed calls (invoke_scheduler.h)
//   RoutineScheduler  routines (routine_scheduler.h)
//   DestructionQueue  deferred destruction (destruction_queue.h)
// The frame order is written down in frame_loop.h; the error boundary in error_boundary.h.
// Here: the life cycle (Awake, OnEnable, OnDisable, activation), build scopes and scene loads.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/callback_lists.h"
#include "engine/core/component.h"
#include "engine/core/destruction_queue.h"
#include "engine/core/error_boundary.h"
#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/invoke_scheduler.h"
#include "engine/core/log.h"
#include "engine/core/object_registry.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/routine_scheduler.h"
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

    // One frame, in the order of frame_loop.h. realDelta is capped at maximumDeltaTime.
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
    Ref<T> FindObjectOfType() const {
        return objects_.FindObjectOfType<T>();
    }
    template <class T>
    std::vector<Ref<T>> FindObjectsOfType() const {
        return objects_.FindObjectsOfType<T>();
    }
    Ref<GameObject> Find(std::string_view name) const { return objects_.Find(name); }
    Ref<GameObject> FindWithTag(std::string_view tag) const { return objects_.FindWithTag(tag); }
    std::vector<Ref<GameObject>> FindGameObjectsWithTag(std::string_view tag) const {
        return objects_.FindGameObjectsWithTag(tag);
    }
    const std::vector<GameObject*>& allObjects() const { return objects_.all(); }

    template <class T>
    T& System();
    template <class T>
    T* FindSystem() const;

    // Runs fn as one unit: an exception is logged naming the component and callback.
    template <class Fn>
    void Guard(const Object* who, CallbackName callback, Fn&& fn) {
        engine::Guard(who, callback, std::forward<Fn>(fn));
    }
    void ReportException(const Object* who, CallbackName callback, std::exception_ptr error) {
        engine::ReportException(who, callback, std::move(error));
    }

    // Delayed calls and routines (used by Behaviour).
    void ScheduleInvoke(Behaviour& b, MessageId method, float delay, float repeat) {
        invokes_.Schedule(b, method, time_.time + (delay > 0 ? delay : 0.0f), repeat);
    }
    void CancelInvokes(const Behaviour& b, const MessageId* method) { invokes_.Cancel(b, method); }
    bool HasInvoke(const Behaviour& b, MessageId method) const { return invokes_.Has(b, method); }
    std::uint64_t StartRoutine(Behaviour& b, Routine routine) {
        return routines_.Start(b, std::move(routine));
    }
    void StopRoutine(const Behaviour& b, std::uint64_t id) { routines_.Stop(b, id); }
    void StopRoutines(const Behaviour& b) { routines_.StopAll(b); }
    std::size_t runningRoutineCount() const { return routines_.runningCount(); }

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
    // Makes this engine the current one for a while.
    class CurrentScope {
      public:
        explicit CurrentScope(Engine& e);
        ~CurrentScope();
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

      private:
        Engine* saved_;
    };

    void RegisterComponent(Component& c);
    void EndBuild();
    void Awaken(Component& c);
    void CallEnable(Component& c);
    void CallDisable(Component& c);
    void RunFixedSteps();
    // A component's last callbacks before removal: OnDisable, its routines stop, OnDestroy.
    void RemoveComponentNow(Component& c);
    void ProcessDestructions();
    void SortSystems();

    TimeState time_;
    RandomGenerator random_;
    InputSystem input_;
    SceneManager scenes_;
    Engine* previous_ = nullptr;

    ObjectRegistry objects_;
    CallbackLists callbacks_;
    InvokeScheduler invokes_;
    RoutineScheduler routines_{time_};
    DestructionQueue destructions_;
    FixedStepClock fixedSteps_;
    std::vector<Component*> awakeQueue_;
    int buildDepth_ = 0;

    std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> systems_;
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

void Behaviour::Invoke(MessageId method, float delay) {
    engine().ScheduleInvoke(*this, method, delay, -1);
}
void Behaviour::InvokeRepeating(MessageId method, float delay, float repeatRate) {
    engine().ScheduleInvoke(*this, method, delay, repeatRate);
}

template <class T>
T* Engine::FindSystem() const {
    for (auto& [type, sys] : systems_) {
        if (type == std::type_index(typeid(T))) return static_cast<T*>(sys.get());
    }
    return nullptr;
}

}  // namespace engine
