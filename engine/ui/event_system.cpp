/*
 * Keeps one selected object per event system, telling the old and new objects as it changes, and
 * runs the configured callbacks of event triggers. An event system is registered with the UiSystem
 * only between OnEnable and OnDisable, and current() asks the running engine's UiSystem for it.
 * The initial selection from Start takes the same path as later ones, so it notifies handlers too.
 */
#include "engine/ui/event_system.h"

#include "engine/core/log.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace engine {

Ref<EventSystem> EventSystem::current() {
    Engine* e = Engine::Current();
    return e != nullptr ? e->System<UiSystem>().currentEventSystem() : Ref<EventSystem>();
}

void EventSystem::SetSelectedGameObject(Ref<GameObject> selected) {
    // The handlers run below can call back into this method. Such a nested request is logged and
    // dropped, not queued.
    if (selecting_) {
        Log::Error("Attempting to select " +
                   (selected ? selected->name() : std::string("nothing")) +
                   " while already selecting an object.");
        return;
    }
    if (selected == selected_) return;
    selecting_ = true;
    Ref<GameObject> previous = selected_;
    // Stored before either handler runs, so OnDeselect already sees the new object as the
    // selection.
    selected_ = selected;
    ui_events::Execute<IDeselectHandler>(previous.get(), "OnDeselect",
                                         [](IDeselectHandler& h) { h.OnDeselect(); });
    ui_events::Execute<ISelectHandler>(selected_.get(), "OnSelect",
                                       [](ISelectHandler& h) { h.OnSelect(); });
    selecting_ = false;
}

namespace {
// Tests the object before its children, so a usable parent wins over its descendants.
GameObject* FirstSelectable(GameObject& go) {
    for (const auto& c : go.components()) {
        auto* s = dynamic_cast<Selectable*>(c.get());
        if (s != nullptr && s->IsActive() && s->IsInteractable()) return &go;
    }
    for (Transform* child : go.transform().children()) {
        if (GameObject* found = FirstSelectable(child->gameObject())) return found;
    }
    return nullptr;
}
}  // namespace

Ref<GameObject> EventSystem::FirstEnabledSelectableIn(GameObject& root) {
    return Ref<GameObject>(FirstSelectable(root));
}

void EventSystem::Start() {
    // A selection made before Start is kept.
    if (firstSelectedGameObject && !selected_) SetSelectedGameObject(firstSelectedGameObject);
}

void EventSystem::OnEnable() {
    engine().System<UiSystem>().RegisterEventSystem(*this);
}

void EventSystem::OnDisable() {
    engine().System<UiSystem>().UnregisterEventSystem(*this);
}

void EventTrigger::AddTrigger(EventTriggerType type,
                              std::function<void(PointerEventData&)> callback) {
    // Callbacks for one type share an entry; a new entry is made only for a type not yet present.
    for (auto& entry : triggers) {
        if (entry.eventID == type) {
            entry.callback.AddListener(std::move(callback));
            return;
        }
    }
    triggers.push_back(Entry{type, {}});
    triggers.back().callback.BindOwner(this, "EventTrigger callback");
    triggers.back().callback.AddListener(std::move(callback));
}

// Goes through the whole list without stopping at a match, because triggers is public and may hold
// several entries of one type.
void EventTrigger::Fire(EventTriggerType type, PointerEventData& e) {
    for (std::size_t i = 0; i < triggers.size(); ++i) {
        if (triggers[i].eventID == type) triggers[i].callback.Invoke(e);
    }
}

}  // namespace engine
