#include "engine/core/engine.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/application.h"

namespace engine {
namespace {

Engine* g_current = nullptr;

}  // namespace

Engine::Engine(EngineConfig config) : random_(config.seed), scenes_(*this) {
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    Engine* saved = g_current;
    g_current = this;
    for (auto& r : routines_) r->stopped = true;
    routines_.clear();
    for (GameObject* go : objects_) {
        if (go != nullptr && go->transform().parent() == nullptr) MarkDestroy(*go);
    }
    ProcessDestructions();
    invokes_.clear();
    while (!systems_.empty()) systems_.pop_back();
    g_current = (saved == this) ? previous_ : saved;
}

Engine* Engine::Current() {
    return g_current;
}

GameObject& Engine::CreateGameObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& go = *owned;
    owned_.push_back(std::move(owned));
    objects_.push_back(&go);
    if (parent != nullptr) go.transform().SetParent(parent, false);
    return go;
}

void Engine::RegisterComponent(Component& c) {
    if (Behaviour* b = c.asBehaviour()) {
        waitingToStart_.push_back(b);
        for (std::uint8_t flag : {kCallUpdate, kCallLateUpdate, kCallFixedUpdate, kCallOnGUI}) {
            if (b->callbacks_ & flag) CallbackList(flag).push_back(b);
        }
    }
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
    if (--buildDepth_ > 0) return;
    // Take this build's queue: an Awake that instantiates opens a build of its own, which
    // must wake only what it built, not the rest of ours (nor OnEnable the caller mid-Awake).
    std::vector<Component*> queue;
    queue.swap(awakeQueue_);
    for (Component* c : queue) {
        if (c->destroying_ || !c->gameObject().activeInHierarchy()) continue;
        Awaken(*c);
        CallEnable(*c);
    }
    if (awakeQueue_.empty()) {
        queue.clear();
        awakeQueue_.swap(queue);  // keep the capacity
    }
}

void Engine::Awaken(Component& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    Guard(&c, "Awake", [&] { c.Awake(); });
}

void Engine::CallEnable(Component& c) {
    if (c.enabledCalled_ || !c.awoken_ || c.destroying_ || !c.isEnabledFlag() ||
        !c.gameObject().activeInHierarchy()) {
        return;
    }
    c.enabledCalled_ = true;
    Guard(&c, "OnEnable", [&] { c.OnEnable(); });
}

void Engine::CallDisable(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    Guard(&c, "OnDisable", [&] { c.OnDisable(); });
}

void Engine::UpdateActivation(GameObject& root) {
    bool was = root.activeInHierarchy_;
    root.RefreshActivation();
    bool now = root.activeInHierarchy_;
    if (was != now && buildDepth_ == 0 && !root.destroying_) {
        auto& comps = root.components_;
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
    b.enabled_ = enabled;
    if (buildDepth_ > 0 || !b.gameObject().activeInHierarchy()) return;
    if (enabled) {
        Awaken(b);
        CallEnable(b);
    } else {
        CallDisable(b);
    }
}

void Engine::Frame(float realDelta) {
    Engine* saved = g_current;
    g_current = this;

    ++time_.frameCount;
    input_.Sample(time_.frameCount);

    float unscaled = std::clamp(realDelta, 0.0f, time_.maximumDeltaTime);
    time_.unscaledDeltaTime = unscaled;
    time_.deltaTime = unscaled * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += unscaled;
    time_.timeSinceLevelLoad += time_.deltaTime;

    RunStarts();
    RunFixedSteps();
    RunUpdates(kCallUpdate);
    RunInvokes();
    ResumeRoutines(false);
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i].second->AfterUpdate(time_.deltaTime);
    RunUpdates(kCallLateUpdate);
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        systems_[i].second->AfterLateUpdate(time_.deltaTime);
    }
    RunUpdates(kCallOnGUI);
    if (renderHook) renderHook();
    ResumeRoutines(true);

    for (auto& d : delayedDestroys_) {
        if (d.due > time_.time) continue;
        if (auto* go = d.object.get()) MarkDestroy(*go);
        if (auto* c = d.component.get()) {
            if (!c->destroying_) {
                c->destroying_ = true;
                componentDestroyQueue_.push_back(c);
            }
        }
        d.due = -1;
    }
    std::erase_if(delayedDestroys_, [](const PendingDestroy& d) { return d.due < 0; });
    ProcessDestructions();
    CompactLists();
    scenes_.ProcessPendingLoad();

    g_current = saved;
}

void Engine::RunStarts() {
    if (waitingToStart_.empty()) return;
    // Index loop: a Start may add behaviours, which start in this pass when they can.
    bool anyStarted = false;
    for (std::size_t i = 0; i < waitingToStart_.size(); ++i) {
        Behaviour* b = waitingToStart_[i];
        if (b->started_ || !b->enabled_ || !b->awoken_ || b->destroying_ ||
            !b->gameObject().activeInHierarchy()) {
            continue;
        }
        b->started_ = true;
        anyStarted = true;
        if (b->callbacks_ & kCallStart) Guard(b, "Start", [b] { b->Start(); });
    }
    if (anyStarted) std::erase_if(waitingToStart_, [](Behaviour* b) { return b->started_; });
}

std::vector<Behaviour*>& Engine::CallbackList(std::uint8_t flag) {
    switch (flag) {
        case kCallLateUpdate:
            return lateUpdateList_;
        case kCallFixedUpdate:
            return fixedUpdateList_;
        case kCallOnGUI:
            return guiList_;
        default:
            return updateList_;
    }
}

void Engine::RunFixedSteps() {
    if (time_.timeScale <= 0) return;
    fixedAccumulator_ += time_.deltaTime;
    const double step = time_.fixedDeltaTime;
    while (fixedAccumulator_ + 1e-7 >= step) {
        fixedAccumulator_ -= step;
        time_.fixedTime += step;
        time_.inFixedStep = true;
        RunUpdates(kCallFixedUpdate);
        for (std::size_t i = 0; i < systems_.size(); ++i) {
            systems_[i].second->FixedStep(static_cast<float>(step));
        }
        time_.inFixedStep = false;
    }
}

void Engine::RunUpdates(std::uint8_t flag) {
    switch (flag) {
        case kCallUpdate:
            return RunList<&Behaviour::Update>(updateList_, "Update");
        case kCallLateUpdate:
            return RunList<&Behaviour::LateUpdate>(lateUpdateList_, "LateUpdate");
        case kCallFixedUpdate:
            return RunList<&Behaviour::FixedUpdate>(fixedUpdateList_, "FixedUpdate");
        case kCallOnGUI:
            return RunList<&Behaviour::OnGUI>(guiList_, "OnGUI");
        default:
            return;
    }
}

template <void (Behaviour::*Hook)()>
void Engine::RunList(std::vector<Behaviour*>& list, const char* name) {
    // Index loop: a callback may add behaviours (they wait for Start).
    for (std::size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (!b->started_ || !b->enabled_ || b->destroying_ || !b->objectActive_) continue;
        try {
            (b->*Hook)();
        } catch (...) {
            ReportException(b, name, std::current_exception());
        }
    }
}

void Engine::ReportException(const Object* who, const char* callback, std::exception_ptr error) {
    std::string where = who != nullptr ? who->TypeName() : std::string("?");
    if (auto* c = dynamic_cast<const Component*>(who)) where += " on '" + c->name() + "'";
    std::string what = "unknown exception";
    try {
        std::rethrow_exception(error);
    } catch (const MissingReferenceError& e) {
        what = std::string("MissingReferenceException: ") + e.what();
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::Error("Exception in " + where + " " + callback + ": " + what);
}

void Engine::LogMissingReceiver(MessageId name, const GameObject& target) const {
    Log::Error("SendMessage " + name.name() + " has no receiver! (object '" + target.name() + "')");
}

// ---- delayed calls ----

void Engine::ScheduleInvoke(Behaviour& b, MessageId method, float delay, float repeat) {
    // Tables are per class and live as long as the program, so the receiver is found once.
    const MessageTable* table = b.messageTable();
    const MessageTable::Entry* entry = table != nullptr ? table->Find(method) : nullptr;
    if (entry != nullptr && entry->parameter != MessageArg::Kind::None) entry = nullptr;
    invokes_.push_back(
        InvokeEntry{&b, method, entry, time_.time + std::max(0.0f, delay), repeat, false});
}

void Engine::CancelInvokes(const Behaviour& b, const MessageId* method) {
    for (auto& e : invokes_) {
        if (e.target == &b && (method == nullptr || e.method == *method)) e.cancelled = true;
    }
}

bool Engine::HasInvoke(const Behaviour& b, MessageId method) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& e) {
        return !e.cancelled && e.target == &b && e.method == method;
    });
}

void Engine::RunInvokes() {
    bool anyDone = false;
    // Calls scheduled by the calls of this pass are due in a later frame at the earliest: an
    // Invoke(name, 0) that schedules itself again must not loop for ever.
    const std::size_t count = invokes_.size();
    runningInvokes_ = true;
    for (std::size_t i = 0; i < count && i < invokes_.size(); ++i) {
        if (invokes_[i].cancelled) {
            anyDone = true;
            continue;
        }
        if (invokes_[i].due > time_.time) continue;
        Behaviour* b = invokes_[i].target;
        MessageId method = invokes_[i].method;
        if (invokes_[i].repeat > 0) {
            invokes_[i].due += invokes_[i].repeat;
        } else {
            invokes_[i].cancelled = true;
            anyDone = true;
        }
        const MessageTable::Entry* entry = invokes_[i].entry;
        if (entry == nullptr) {
            Log::Error("Trying to Invoke method: " + b->TypeName() + "." + method.name() +
                       " couldn't be called.");
            continue;
        }
        // The name is looked up only when the call throws.
        try {
            entry->call(*b, MessageArg{});
        } catch (...) {
            ReportException(b, method.name().c_str(), std::current_exception());
        }
    }
    runningInvokes_ = false;
    if (anyDone) std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

// ---- routines ----

std::uint64_t Engine::StartRoutine(Behaviour& b, Routine routine) {
    if (!b.gameObject().activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the the game object '" + b.name() +
                   "' is inactive!");
        return 0;
    }
    if (!routine.handle()) return 0;
    auto record = std::make_unique<RoutineRecord>();
    record->id = nextRoutineId_++;
    record->owner = Ref<Behaviour>(&b);
    record->ownerWhileRunning = &b;
    record->top = std::move(routine);
    record->state.current = record->top.handle();
    record->top.handle().promise().state = &record->state;
    RoutineRecord& r = *record;
    routines_.push_back(std::move(record));
    Resume(r);
    return r.id;
}

void Engine::StopRoutine(const Behaviour& b, std::uint64_t id) {
    for (auto& r : routines_) {
        if (!r->stopped && r->id == id && r->ownerWhileRunning == &b)
            r->stopped = routinesStopped_ = true;
    }
}

void Engine::StopRoutines(const Behaviour& b) {
    for (auto& r : routines_) {
        if (!r->stopped && r->ownerWhileRunning == &b) r->stopped = routinesStopped_ = true;
    }
}

std::size_t Engine::runningRoutineCount() const {
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& r) {
        return !r->stopped && !r->state.finished;
    }));
}

bool Engine::WaitOver(const RoutineRecord& r, bool endOfFrame) const {
    const RoutineState& s = r.state;
    if (endOfFrame) return s.wait == WaitKind::EndOfFrame;
    if (s.wait == WaitKind::EndOfFrame || time_.frameCount <= s.sinceFrame) return false;
    switch (s.wait) {
        case WaitKind::NextFrame:
        case WaitKind::None:
            return true;
        case WaitKind::GameSeconds:
            return time_.time + 1e-9 >= s.until;
        case WaitKind::RealSeconds:
            return time_.unscaledTime + 1e-9 >= s.until;
        case WaitKind::Until:
            return !s.predicate || s.predicate();
        case WaitKind::EndOfFrame:
            return false;
    }
    return false;
}

void Engine::Resume(RoutineRecord& r) {
    r.running = true;
    r.state.wait = WaitKind::None;
    Routine::Handle h = r.state.current;
    Guard(r.owner.get(), "routine", [&] { h.resume(); });
    r.running = false;
    if (r.state.finished) {
        if (r.state.error) ReportException(r.owner.get(), "routine", r.state.error);
        r.stopped = routinesStopped_ = true;
    }
}

void Engine::ResumeRoutines(bool endOfFrame) {
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineRecord& r = *routines_[i];
        if (r.stopped || r.running) continue;
        if (endOfFrame && r.state.wait != WaitKind::EndOfFrame) continue;
        Behaviour* owner = r.ownerWhileRunning;
        if (owner == nullptr || owner->destroying_ || !owner->objectActive_) {
            r.stopped = routinesStopped_ = true;
            continue;
        }
        bool over = false;
        try {
            over = WaitOver(r, endOfFrame);
        } catch (...) {
            ReportException(owner, "routine wait", std::current_exception());
        }
        if (over) Resume(r);
    }
    if (!routinesStopped_) return;
    std::erase_if(routines_, [](const auto& r) { return r->stopped && !r->running; });
    // A routine stopped while it runs (its own StopCoroutine) goes on a later pass.
    routinesStopped_ =
        std::any_of(routines_.begin(), routines_.end(), [](const auto& r) { return r->stopped; });
}

// ---- destruction ----

void Engine::Destroy(GameObject& object, float delay) {
    if (delay > 0) {
        delayedDestroys_.push_back(
            PendingDestroy{Ref<GameObject>(&object), {}, time_.time + delay});
        return;
    }
    MarkDestroy(object);
}

void Engine::Destroy(Component& component, float delay) {
    if (dynamic_cast<Transform*>(&component) != nullptr) {
        Log::Error(
            "Destroying the transform component is not permitted. Destroy the GameObject instead.");
        return;
    }
    if (delay > 0) {
        delayedDestroys_.push_back(
            PendingDestroy{{}, Ref<Component>(&component), time_.time + delay});
        return;
    }
    if (component.destroying_) return;
    component.destroying_ = true;
    componentDestroyQueue_.push_back(&component);
}

void Engine::MarkDestroy(GameObject& object) {
    if (object.destroying_) return;
    object.destroying_ = true;
    destroyQueue_.push_back(&object);
}

void Engine::DontDestroyOnLoad(GameObject& object) {
    if (object.transform().parent() != nullptr) {
        Log::Warning(
            "DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return;
    }
    object.dontDestroyOnLoad_ = true;
}

void Engine::RemoveComponentNow(Component& c) {
    CallDisable(c);
    if (Behaviour* b = c.asBehaviour()) StopRoutines(*b);
    if (c.awoken_) Guard(&c, "OnDestroy", [&] { c.OnDestroy(); });
    for (auto& [type, sys] : systems_) sys->OnComponentRemoved(c);
}

void Engine::RemoveObjectNow(GameObject& root) {
    // The whole subtree goes: OnDisable and OnDestroy for each component, then removal.
    std::vector<GameObject*> subtree{&root};
    for (std::size_t i = 0; i < subtree.size(); ++i) {
        for (Transform* child : subtree[i]->transform().children()) {
            child->gameObject().destroying_ = true;
            subtree.push_back(&child->gameObject());
        }
    }
    for (GameObject* go : subtree) {
        for (std::size_t i = 0; i < go->components_.size(); ++i) {
            Component& c = *go->components_[i];
            c.destroying_ = true;
            RemoveComponentNow(c);
        }
    }
    if (Transform* p = root.transform().parent()) {
        auto& siblings = p->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &root.transform()),
                       siblings.end());
        root.transform().parent_ = nullptr;
    }
}

void Engine::ProcessDestructions() {
    std::unordered_set<const Object*> removed;
    std::vector<GameObject*> deadObjects;
    std::vector<Component*> deadComponents;
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (Component* c : comps) {
            if (removed.count(c) != 0 || removed.count(&c->gameObject()) != 0) continue;
            RemoveComponentNow(*c);
            removed.insert(c);
            deadComponents.push_back(c);
        }
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (GameObject* go : objs) {
            if (removed.count(go) != 0) continue;
            RemoveObjectNow(*go);
            std::vector<GameObject*> stack{go};
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                removed.insert(g);
                deadObjects.push_back(g);
                for (Transform* child : g->transform().children())
                    stack.push_back(&child->gameObject());
            }
        }
    }
    if (deadObjects.empty() && deadComponents.empty()) return;

    // Lists first (they point at what is about to be freed), then free.
    std::unordered_set<const Object*> deadSet;
    for (GameObject* g : deadObjects) {
        deadSet.insert(g);
        for (auto& c : g->components_) deadSet.insert(c.get());
    }
    for (Component* c : deadComponents) deadSet.insert(c);
    auto dead = [&](Behaviour* b) { return deadSet.count(b) != 0; };
    std::erase_if(waitingToStart_, dead);
    for (auto* list : {&updateList_, &lateUpdateList_, &fixedUpdateList_, &guiList_})
        std::erase_if(*list, dead);
    std::erase_if(awakeQueue_, [&](Component* c) { return deadSet.count(c) != 0; });
    for (InvokeEntry& e : invokes_) {
        if (!e.cancelled && deadSet.count(e.target) != 0) e.cancelled = true;
    }
    if (!runningInvokes_) std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
    std::erase_if(routines_, [&](const auto& r) {
        return !r->running && (r->owner.get() == nullptr || deadSet.count(r->owner.get()) != 0);
    });
    std::erase_if(objects_, [&](GameObject* g) { return deadSet.count(g) != 0; });

    for (Component* c : deadComponents) {
        GameObject& owner = c->gameObject();
        auto& list = owner.components_;
        std::erase_if(list, [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    std::unordered_set<const GameObject*> deadObjSet(deadObjects.begin(), deadObjects.end());
    std::erase_if(owned_, [&](const std::unique_ptr<GameObject>& g) {
        return deadObjSet.count(g.get()) != 0;
    });
}

void Engine::CompactLists() {}

// ---- lookups ----

Ref<GameObject> Engine::Find(std::string_view name) const {
    for (GameObject* go : objects_) {
        if (go->activeInHierarchy() && go->name() == name) return Ref<GameObject>(go);
    }
    return {};
}

Ref<GameObject> Engine::FindWithTag(std::string_view tag) const {
    for (GameObject* go : objects_) {
        if (go->activeInHierarchy() && go->tag() == tag) return Ref<GameObject>(go);
    }
    return {};
}

std::vector<Ref<GameObject>> Engine::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<Ref<GameObject>> out;
    for (GameObject* go : objects_) {
        if (go->activeInHierarchy() && go->tag() == tag) out.emplace_back(go);
    }
    return out;
}

// ---- scenes ----

void Engine::UnloadSceneObjects() {
    Application::Announce(AppEvent::SceneChanging);
    for (GameObject* go : objects_) {
        if (go->transform().parent() == nullptr && !go->dontDestroyOnLoad_) MarkDestroy(*go);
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
    std::stable_sort(systems_.begin(), systems_.end(), [](const auto& a, const auto& b) {
        return a.second->order() < b.second->order();
    });
}

// ---- free helpers ----

GameObject& CreateGameObject(std::string name) {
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
