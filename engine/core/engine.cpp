/*
 * Drives the life cycle of objects, components and scenes. Components made during a build wait in
 * a queue until the outermost build ends; otherwise they wake as soon as they are registered on an
 * active object. Enabling, disabling and activation all go through Awaken, CallEnable and
 * CallDisable, which keep Awake single and OnEnable and OnDisable paired. Destruction is only
 * marked at first, and ProcessDestructions later runs the last callbacks, clears the lists and
 * frees the memory.
 */
#include "engine/core/engine.h"

#include <algorithm>

#include "engine/core/application.h"

namespace engine {
namespace {

Engine* g_current = nullptr;

}  // namespace

// Scopes nest: each one remembers the engine that was current and puts it back when it ends.
Engine::CurrentScope::CurrentScope(Engine& e) : saved_(g_current) {
    g_current = &e;
}
Engine::CurrentScope::~CurrentScope() {
    g_current = saved_;
}

Engine::Engine(EngineConfig config) : random_(config.seed), scenes_(*this) {
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    Engine* saved = g_current;
    // Makes this engine current during teardown, so that last callbacks using Engine::Current()
    // reach it and not another one.
    g_current = this;
    routines_.Clear();
    for (GameObject* go : objects_.all()) {
        // Marking the roots is enough, since each takes its whole subtree with it.
        if (go != nullptr && go->transform().parent() == nullptr) destructions_.Mark(*go);
    }
    // Must come before the systems are dropped, because each removed component is still reported
    // to them. The systems then go in reverse order.
    ProcessDestructions();
    invokes_.Clear();
    while (!systems_.empty()) systems_.pop_back();
    // If this engine was current, the one before it takes over again; if another was current, that
    // one stays.
    g_current = (saved == this) ? previous_ : saved;
}

Engine* Engine::Current() {
    return g_current;
}

GameObject& Engine::CreateGameObject(std::string name, Transform* parent) {
    GameObject& go = objects_.Create(*this, std::move(name));
    if (parent != nullptr) go.transform().SetParent(parent, false);
    return go;
}

// ---- life cycle ----

void Engine::RegisterComponent(Component& c) {
    // Listed even while still asleep: the idle bits keep the frame passes from calling it too
    // early.
    if (Behaviour* b = c.asBehaviour()) callbacks_.Add(*b);
    if (buildDepth_ > 0) {
        awakeQueue_.push_back(&c);
        return;
    }
    if (c.gameObject().activeInHierarchy()) {
        Awaken(c);
        CallEnable(c);
    }
}

void Engine::EndBuild() {
    // Builds nest, and only the last one to close wakes anything: going from 2 to 1 returns, going
    // from 1 to 0 continues.
    if (--buildDepth_ > 0) return;
    // Take this build's queue: an Awake that instantiates opens a build of its own, which
    // must wake only what it built, not the rest of ours (nor OnEnable the caller mid-Awake).
    std::vector<Component*> queue;
    queue.swap(awakeQueue_);
    for (Component* c : queue) {
        // An earlier Awake in this loop may have destroyed or deactivated this one. A component
        // skipped as inactive is woken by UpdateActivation once its object becomes active.
        if (c->destroying() || !c->gameObject().activeInHierarchy()) continue;
        Awaken(*c);
        CallEnable(*c);
    }
    if (awakeQueue_.empty()) {
        queue.clear();
        awakeQueue_.swap(queue);  // keep the capacity
    }
}

void Engine::Awaken(Component& c) {
    if (c.awoken()) return;
    // Cleared before the call, so if Awake leads back here it does not run a second time.
    c.SetIdle(Component::kAsleep, false);
    Guard(&c, "Awake", [&] { c.Awake(); });
}

void Engine::CallEnable(Component& c) {
    // Checked afresh after Awake, which may have disabled, deactivated or destroyed the component.
    if (c.enabledCalled_ || !c.awoken() || c.destroying() || !c.isEnabledFlag() ||
        !c.gameObject().activeInHierarchy()) {
        return;
    }
    c.enabledCalled_ = true;
    Guard(&c, "OnEnable", [&] { c.OnEnable(); });
}

void Engine::CallDisable(Component& c) {
    if (!c.enabledCalled_) return;
    // Cleared first, so an OnDisable that disables or deactivates again does not call itself.
    c.enabledCalled_ = false;
    Guard(&c, "OnDisable", [&] { c.OnDisable(); });
}

// Handles the object before its children, each comparing its own state from before and after. An
// object whose own state did not change gets no callbacks, for example one that was switched off
// itself under a parent now switched on. During a build only the state is refreshed, and EndBuild
// does the waking.
void Engine::UpdateActivation(GameObject& root) {
    bool was = root.activeInHierarchy_;
    root.RefreshActivation();
    bool now = root.activeInHierarchy_;
    if (was && !now) routines_.CheckOwners();
    if (was != now && buildDepth_ == 0 && !root.destroying_) {
        auto& comps = root.components_;
        // The size is read on every step, because a callback may add components while this runs.
        for (std::size_t i = 0; i < comps.size(); ++i) {
            Component& c = *comps[i];
            if (now) {
                Awaken(c);
                CallEnable(c);
            } else {
                CallDisable(c);
                if (Behaviour* b = c.asBehaviour()) StopRoutines(*b);
            }
        }
    }
    auto children = root.transform().children();  // copy: callbacks may reparent
    for (Transform* child : children) UpdateActivation(child->gameObject());
}

void Engine::SetBehaviourEnabled(Behaviour& b, bool enabled) {
    // The bit is stored even when the callbacks must wait; CallEnable reads it when the build ends
    // or the object becomes active.
    b.SetIdle(Component::kDisabled, !enabled);
    if (buildDepth_ > 0 || !b.gameObject().activeInHierarchy()) return;
    if (enabled) {
        Awaken(b);
        CallEnable(b);
    } else {
        // Unlike deactivation in UpdateActivation, this does not stop the behaviour's routines.
        CallDisable(b);
    }
}

void Engine::LogMissingReceiver(MessageId name, const GameObject& target) const {
    Log::Error("SendMessage " + name.name() + " has no receiver! (object '" + target.name() + "')");
}

// ---- destruction ----

void Engine::Destroy(GameObject& object, float delay) {
    if (delay > 0) {
        // The due time is in game time: a delay of 2.5 asked for at 10 falls due at 12.5. A delay
        // of zero or less marks at once.
        destructions_.MarkLater(object, time_.time + delay);
        return;
    }
    destructions_.Mark(object);
}

void Engine::Destroy(Component& component, float delay) {
    if (dynamic_cast<Transform*>(&component) != nullptr) {
        Log::Error(
            "Destroying the transform component is not permitted. Destroy the GameObject instead.");
        return;
    }
    if (delay > 0) {
        destructions_.MarkLater(component, time_.time + delay);
        return;
    }
    destructions_.Mark(component);
    routines_.CheckOwners();
}

void Engine::DontDestroyOnLoad(GameObject& object) {
    if (object.transform().parent() != nullptr) {
        Log::Warning(
            "DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return;
    }
    object.dontDestroyOnLoad_ = true;
}

// The order matters: OnDisable comes first, then routines and delayed calls stop, then OnDestroy
// runs, and the systems hear of it last, while the component still exists.
void Engine::RemoveComponentNow(Component& c) {
    CallDisable(c);
    if (Behaviour* b = c.asBehaviour()) {
        routines_.StopAll(*b);
        invokes_.Cancel(*b, nullptr);
    }
    // A component that never had its Awake gets no OnDestroy either.
    if (c.awoken()) Guard(&c, "OnDestroy", [&] { c.OnDestroy(); });
    for (auto& [type, sys] : systems_) sys->OnComponentRemoved(c);
}

void Engine::ProcessDestructions() {
    RemovedObjects removed =
        destructions_.RemoveMarked([this](Component& c) { RemoveComponentNow(c); });
    if (removed.empty()) return;
    // Lists first (they point at what is about to be freed), then free.
    callbacks_.Forget(removed);
    std::erase_if(awakeQueue_, [&](Component* c) { return removed.Contains(c); });
    invokes_.DropCancelled();
    routines_.EndStopped();
    objects_.Forget(removed);
    // Components go before objects, since FreeComponents reaches each one through its owner.
    DestructionQueue::FreeComponents(removed);
    objects_.Free(removed);
}

// ---- scenes ----

void Engine::UnloadSceneObjects() {
    // Announced before anything is marked, so listeners can still read the old scene's objects.
    Application::Announce(AppEvent::SceneChanging);
    for (GameObject* go : objects_.all()) {
        // Children follow their root: they go with it, or stay with it when it is kept.
        if (go->transform().parent() == nullptr && !go->dontDestroyOnLoad_) destructions_.Mark(*go);
    }
    ProcessDestructions();
}

void Engine::BuildScene(const SceneManager::Builder& builder) {
    time_.timeSinceLevelLoad = 0;
    {
        BuildScope scope(*this);
        Guard(nullptr, "scene builder", [&] { builder(*this); });
    }
    // What the new scene removed while waking (a duplicate manager) goes now, before the
    // scene's first frame, instead of starting and running for a frame.
    ProcessDestructions();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnSceneLoaded();
}

void Engine::SortSystems() {
    // The sort is stable, so systems of equal order keep their relative places.
    std::stable_sort(systems_.begin(), systems_.end(), [](const auto& a, const auto& b) {
        return a.second->order() < b.second->order();
    });
}

// ---- free helpers ----

GameObject& CreateGameObject(std::string name) {
    // With no object to ask, this relies on the current engine and throws if there is none. The
    // helpers below use the engine of the object they are given.
    Engine* e = Engine::Current();
    if (e == nullptr) throw std::logic_error("CreateGameObject needs an engine");
    return e->CreateGameObject(std::move(name));
}

void Destroy(GameObject& object, float delay) {
    object.engine().Destroy(object, delay);
}
void Destroy(Component& component, float delay) {
    component.engine().Destroy(component, delay);
}
void DontDestroyOnLoad(GameObject& object) {
    object.engine().DontDestroyOnLoad(object);
}

}  // namespace engine
