#pragma once
// Pointer and selection events. A behaviour takes an event by implementing its handler
// interface. The UiSystem hit-tests a pointer against the raycast targets, then hands the event
// to the first object, from the hit object up through its ancestors, that has an enabled
// behaviour implementing the handler (so a label inside a button lets the button take the
// click).
//
// EventSystem keeps the input selection: the control that currently has focus. A scene
// without one still routes pointers; it just has no selection.

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/ui_event.h"

namespace engine {

// Pointer ids: touches are 0 and up; the mouse is kMousePointerId.
inline constexpr int kMousePointerId = -1;

struct PointerEventData {
    int pointerId = 0;
    Vector2 position;       // canvas space
    Vector2 delta;          // movement since this pointer's previous event
    Vector2 pressPosition;  // where it went down
    bool dragging = false;
    bool eligibleForClick = false;
    // Drags start only after the pointer moved the event system's threshold; a potential-drag
    // handler may turn that off so the drag starts at once (sliders, look areas).
    bool useDragThreshold = true;
    Ref<GameObject> hitObject;     // topmost raycast target under the pointer now
    Ref<GameObject> pointerEnter;  // object the pointer is over (for enter/exit)
    Ref<GameObject> pointerPress;  // handler of the press, while down
    Ref<GameObject> pointerDrag;   // handler of the drag, while down
};

class IPointerEnterHandler {
  public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
  public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class ISelectHandler {
  public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
  public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

namespace ui_events {

// Whether the object has an enabled behaviour implementing Handler.
template <class Handler>
bool CanHandle(const GameObject& go) {
    if (!go.activeInHierarchy()) return false;
    for (const auto& c : go.components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (b != nullptr && b->enabled() && dynamic_cast<Handler*>(b) != nullptr) return true;
    }
    return false;
}

// The object, from `start` up through its ancestors, that takes Handler events; or empty.
template <class Handler>
Ref<GameObject> GetEventHandler(GameObject* start) {
    for (Transform* t = start != nullptr ? &start->transform() : nullptr; t != nullptr;
         t = t->parent()) {
        if (CanHandle<Handler>(t->gameObject())) return Ref<GameObject>(&t->gameObject());
    }
    return {};
}

// Calls fn(handler) on every enabled behaviour of the object implementing Handler, each as one
// guarded unit. Returns whether any took it.
template <class Handler, class Fn>
bool Execute(GameObject* go, const char* callback, Fn&& fn) {
    if (go == nullptr || !go->activeInHierarchy()) return false;
    Ref<GameObject> keep(go);
    bool any = false;
    // Index loop: a handler may add components; the object may be destroyed meanwhile.
    for (std::size_t i = 0; keep && i < go->components().size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(go->components()[i].get());
        if (b == nullptr || !b->enabled()) continue;
        auto* h = dynamic_cast<Handler*>(b);
        if (h == nullptr) continue;
        any = true;
        go->engine().Guard(b, callback, [&] { fn(*h); });
        if (!go->activeInHierarchy()) break;
    }
    return any;
}

// Execute on the first object up the chain that takes Handler; returns that object.
template <class Handler, class Fn>
Ref<GameObject> ExecuteHierarchy(GameObject* start, const char* callback, Fn&& fn) {
    Ref<GameObject> target = GetEventHandler<Handler>(start);
    if (target) Execute<Handler>(target.get(), callback, fn);
    return target;
}

}  // namespace ui_events

class EventSystem : public Behaviour {
  public:
    // Selected when the event system starts.
    Ref<GameObject> firstSelectedGameObject;
    // Canvas units a pointer must move before a drag begins.
    float pixelDragThreshold = 10;

    // The active event system of the current engine (the last one enabled), or empty.
    static Ref<EventSystem> current();

    Ref<GameObject> currentSelectedGameObject() const { return selected_; }
    // Deselects the old control, then selects the new one (empty clears the selection).
    void SetSelectedGameObject(Ref<GameObject> selected);
    bool alreadySelecting() const { return selecting_; }

    // The first active, enabled and interactable selectable in the object's subtree, depth
    // first in sibling order; empty when there is none.
    static Ref<GameObject> FirstEnabledSelectableIn(GameObject& root);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    Ref<GameObject> selected_;
    bool selecting_ = false;
};

// A behaviour that turns pointer events into configurable callbacks. Subclasses override the
// handlers and call the base to keep the configured callbacks.
enum class EventTriggerType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    InitializePotentialDrag,
    BeginDrag,
    Drag,
    EndDrag,
};

class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
  public:
    struct Entry {
        EventTriggerType eventID;
        UiEvent<PointerEventData&> callback;
    };
    std::vector<Entry> triggers;

    // Adds a callback for one event type.
    void AddTrigger(EventTriggerType type, std::function<void(PointerEventData&)> callback);

    void OnPointerEnter(PointerEventData& e) override { Fire(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Fire(EventTriggerType::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Fire(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Fire(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Fire(EventTriggerType::PointerClick, e); }
    void OnInitializePotentialDrag(PointerEventData& e) override {
        Fire(EventTriggerType::InitializePotentialDrag, e);
    }
    void OnBeginDrag(PointerEventData& e) override { Fire(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Fire(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Fire(EventTriggerType::EndDrag, e); }

  private:
    void Fire(EventTriggerType type, PointerEventData& e);
};

}  // namespace engine
