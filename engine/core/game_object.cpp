/*
 * Wires components to their object, works out whether the object is active, and delivers messages
 * by name. Messages sent to one object, up the parents or down the children all end in Deliver,
 * which looks the name up in each component's receiver table. The calls run under Guard, so a
 * receiver that throws does not keep the message from the next one.
 */
#include "engine/core/game_object.h"

#include "engine/core/engine.h"

namespace engine {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    transform_->owner_ = this;
    transform_->engine_ = &engine;
    // The Transform does not go through Attach and is not registered with the engine here, so its
    // links and idle state are set by hand.
    transform_->SetIdle(Component::kAsleep, false);
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

// Valid layers are 0 to 31. Others are not clamped to the nearest one: 40 gives 0, not 31.
void GameObject::SetLayer(int layer) {
    layer_ = (layer >= 0 && layer < 32) ? layer : 0;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    engine_->UpdateActivation(*this);
}

void GameObject::RefreshActivation() {
    const Transform* p = transform_->parent();
    // Reads the parent's stored state, so a parent has to be refreshed before its children. With
    // activeSelf_ true under an inactive parent, the result is inactive.
    bool active = activeSelf_ && (p == nullptr || p->gameObject().activeInHierarchy_);
    if (active == activeInHierarchy_) return;
    activeInHierarchy_ = active;
    for (auto& c : components_) c->SetIdle(Component::kObjectInactive, !active);
}

void GameObject::Attach(std::unique_ptr<Component> component, Component& raw) {
    raw.owner_ = this;
    raw.engine_ = engine_;
    raw.SetIdle(Component::kObjectInactive, !activeInHierarchy_);
    components_.push_back(std::move(component));
    // Comes last, so that the engine is handed a component that is already wired and in the list.
    engine_->RegisterComponent(raw);
}

namespace {
// A receiver that takes another kind than was sent: converted when they can meet.
[[gnu::cold, gnu::noinline]] void CallConverted(MessageId name, Behaviour& b,
                                                const MessageTable::Entry& entry,
                                                const MessageArg& sent) {
    MessageArg converted;
    if (!AdaptMessageArg(entry.parameter, sent, converted)) {
        Log::Error("Failed to call function " + name.name() + " of class " + b.TypeName() +
                   ": the argument does not match");
        return;
    }
    Guard(&b, name, [&] { entry.Call(b, converted); });
}
}  // namespace

int GameObject::Deliver(MessageId name, const MessageArg& arg) {
    if (!activeInHierarchy_) return 0;
    int taken = 0;
    // Index loop: a receiver may add components.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        const Component& c = *components_[i];
        const MessageTable* table = c.receivers();
        if (table == nullptr) continue;
        const MessageTable::Entry* entry = table->Find(name);
        if (entry == nullptr) continue;
        // Counted before the call: a receiver that throws, or whose argument cannot be converted,
        // still counts, so no missing receiver is logged on top.
        ++taken;
        // The pointer is not checked: a component that returns a receiver table must be a
        // Behaviour.
        Behaviour& b = *c.asBehaviour();
        if (entry->parameter == arg.kind || entry->parameter == MessageArg::Kind::None) {
            Guard(&b, name, [&] { entry->Call(b, arg); });
        } else {
            CallConverted(name, b, *entry, arg);
        }
    }
    return taken;
}

void GameObject::LogMissingReceiver(MessageId name) const {
    engine_->LogMissingReceiver(name, *this);
}

void GameObject::SendMessageUpwards(MessageId name, MessageArg arg, SendMessageOptions o) {
    int taken = 0;
    Ref<GameObject> self(this);
    // Starts at this object itself. An inactive ancestor takes nothing, but the climb goes on past
    // it. A receiver may destroy this object, and the climb ends once self is empty.
    for (Transform* t = transform_; t != nullptr; t = t->parent()) {
        taken += t->gameObject().Deliver(name, arg);
        if (!self) break;
    }
    if (taken == 0 && o == SendMessageOptions::RequireReceiver)
        engine_->LogMissingReceiver(name, *this);
}

namespace {
// Goes parent first, then through each child's subtree. The deliver function is passed in because
// Deliver is private: the lambda inside BroadcastMessage may call it, this free function may not.
int BroadcastInto(GameObject& go, MessageId name, const MessageArg& arg,
                  int (*deliver)(GameObject&, MessageId, const MessageArg&)) {
    int taken = deliver(go, name, arg);
    auto children = go.transform().children();  // copy: receivers may reparent
    for (Transform* c : children) taken += BroadcastInto(c->gameObject(), name, arg, deliver);
    return taken;
}
}  // namespace

void GameObject::BroadcastMessage(MessageId name, MessageArg arg, SendMessageOptions o) {
    int taken = BroadcastInto(
        *this, name, arg,
        [](GameObject& g, MessageId n, const MessageArg& a) { return g.Deliver(n, a); });
    if (taken == 0 && o == SendMessageOptions::RequireReceiver)
        engine_->LogMissingReceiver(name, *this);
}

Ref<GameObject> GameObject::Find(std::string_view name) {
    Engine* e = Engine::Current();
    return e != nullptr ? e->Find(name) : Ref<GameObject>();
}

Ref<GameObject> GameObject::FindWithTag(std::string_view tag) {
    Engine* e = Engine::Current();
    return e != nullptr ? e->FindWithTag(tag) : Ref<GameObject>();
}

std::vector<Ref<GameObject>> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    Engine* e = Engine::Current();
    return e != nullptr ? e->FindGameObjectsWithTag(tag) : std::vector<Ref<GameObject>>{};
}

}  // namespace engine
