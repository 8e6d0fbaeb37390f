/*
 * Scales the canvas to the screen, keeps canvases in drawing order and turns pointer input into
 * widget callbacks. A press or move records the position, queues a GUI event, raycasts for the
 * object hit, updates hovering and then runs the handlers; a slot per pointer id carries press,
 * drag and hover state from one call to the next. Drawing and raycasting share one tree walk, so
 * what is drawn last is hit first. Clicks by name go through the same pointer calls, while sliders
 * and scroll bars set by name skip them.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"

namespace engine {
namespace {

// The pointer the runner's clicks use; far from real touch ids.
constexpr int kRunnerPointerId = 99;

// Visits the enabled graphics below a node, back to front, with each node's frame.
template <class Fn>
void VisitNode(Transform& node, const CanvasFrame& frame, Fn& fn) {
    GameObject& go = node.gameObject();
    if (!go.activeInHierarchy()) return;
    // A disabled canvas hides its content.
    if (Canvas* canvas = Canvas::On(go); canvas != nullptr && !canvas->enabled()) return;
    // Component 0 is always the Transform; layout components are not graphics.
    const auto& all = go.components();
    for (std::size_t i = 1; i < all.size(); ++i) {
        const Component& component = *all[i];
        const std::type_info& type = typeid(component);
        // These two exact types are ruled out first to spare them the slower dynamic_cast.
        if (type == typeid(RectTransform) || type == typeid(Canvas)) continue;
        auto* g = dynamic_cast<Graphic*>(all[i].get());
        if (g != nullptr && g->enabled()) fn(*g, frame);
    }
    // A node's own graphics come before those of its children, and a later child's subtree comes
    // after an earlier one's and so lies over it.
    for (Transform* child : node.children())
        VisitNode(*child, RectTransform::ChildFrame(*child, frame), fn);
}

std::string Quoted(std::string_view name) {
    return "'" + std::string(name) + "'";
}

}  // namespace

int Screen::width() {
    Engine* e = Engine::Current();
    return e != nullptr ? static_cast<int>(e->System<UiSystem>().screenSize().x) : 1280;
}

int Screen::height() {
    Engine* e = Engine::Current();
    return e != nullptr ? static_cast<int>(e->System<UiSystem>().screenSize().y) : 720;
}

UiSystem::UiSystem(Engine& engine)
    : engine_(engine), navigation_(engine, *this), pressSource_(*this) {
    // The input system is given the address of a member, so the destructor has to take it out
    // again before that member is gone.
    engine_.input().AddSource(&pressSource_);
}

UiSystem::~UiSystem() {
    engine_.input().RemoveSource(&pressSource_);
}

// ---- screen and canvas scaling ----

void UiSystem::SetScreenSize(Vector2 pixels) {
    // A size below one pixel, as a minimised window may report, keeps the previous size;
    // scaleFactor takes the logarithm of it and canvasSize divides by the result.
    if (pixels.x >= 1 && pixels.y >= 1) screen_ = pixels;
}

// Blends the two ratios as logarithms, so that doubling one and halving the other cancel out. With
// a reference of 1280x720 and a match of 0.5, a 2560x360 screen gives 1 and -1, blended to 0,
// hence a factor of 1; a plain average of 2 and 0.5 would give 1.25.
float UiSystem::scaleFactor() const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    float byWidth = std::log2(screen_.x / referenceResolution.x);
    float byHeight = std::log2(screen_.y / referenceResolution.y);
    return std::exp2(Mathf::Lerp(byWidth, byHeight, matchWidthOrHeight));
}

Vector2 UiSystem::canvasSize() const {
    return screen_ / scaleFactor();
}

Vector2 UiSystem::ScreenToCanvas(Vector2 pixel) const {
    float s = scaleFactor();
    // Screen pixels count down from the top and canvas units count up from the bottom: on a screen
    // 720 high at factor 1, pixel y 100 becomes 620. CanvasToScreen is the exact inverse.
    return {pixel.x / s, (screen_.y - pixel.y) / s};
}

Vector2 UiSystem::CanvasToScreen(Vector2 p) const {
    float s = scaleFactor();
    return {p.x * s, screen_.y - p.y * s};
}

// ---- canvases and drawing order ----

void UiSystem::RegisterCanvas(Canvas& canvas) {
    // Registering twice must not leave two entries. The canvas gets a new order number, which puts
    // it above earlier ones of equal sortingOrder.
    UnregisterCanvas(canvas);
    canvases_.push_back(CanvasEntry{Ref<Canvas>(&canvas), nextCanvasOrder_++});
}

void UiSystem::UnregisterCanvas(Canvas& canvas) {
    std::erase_if(canvases_,
                  [&](const CanvasEntry& e) { return !e.canvas || e.canvas.get() == &canvas; });
}

void UiSystem::OnComponentRemoved(Component& c) {
    if (auto* canvas = dynamic_cast<Canvas*>(&c)) UnregisterCanvas(*canvas);
}

void UiSystem::SortCanvases() {
    // Dead entries must go before the sort, since the comparison dereferences both canvases.
    std::erase_if(canvases_, [](const CanvasEntry& e) { return !e.canvas; });
    std::sort(canvases_.begin(), canvases_.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        int orderA = a.canvas.get()->sortingOrder;
        int orderB = b.canvas.get()->sortingOrder;
        // The registration number settles ties; std::sort is not stable and could otherwise swap
        // canvases of equal sortingOrder.
        return orderA != orderB ? orderA < orderB : a.order < b.order;
    });
}

void UiSystem::ForEachGraphicInDrawOrder(
    const std::function<void(Graphic&, const CanvasFrame&)>& fn) {
    SortCanvases();
    auto visit = [&](Graphic& g, const CanvasFrame& f) { fn(g, f); };
    for (std::size_t i = 0; i < canvases_.size(); ++i) {
        Canvas& canvas = *canvases_[i].canvas.get();
        // A nested canvas is reached through its root's walk; starting from it as well would visit
        // its graphics twice.
        if (!canvas.isRootCanvas()) continue;
        VisitNode(canvas.transform(), RectTransform::FrameOf(canvas.transform()), visit);
    }
}

Ref<Graphic> UiSystem::Raycast(Vector2 position) {
    SortCanvases();
    Graphic* top = nullptr;
    auto visit = [&](Graphic& g, const CanvasFrame& f) {
        // The walk runs back to front, so each later match replaces the earlier one and the last
        // is the topmost. A point must lie in the graphic's rect and also inside the masks above
        // it.
        if (g.raycastTarget && f.CanvasRect().Contains(position) && f.Shows(position)) top = &g;
    };
    for (std::size_t i = 0; i < canvases_.size(); ++i) {
        Canvas& canvas = *canvases_[i].canvas.get();
        if (!canvas.isScreenSpace() || !canvas.isRootCanvas()) continue;
        VisitNode(canvas.transform(), RectTransform::FrameOf(canvas.transform()), visit);
    }
    return Ref<Graphic>(top);
}

Ref<GameObject> UiSystem::HitObject(Vector2 position) {
    Ref<Graphic> g = Raycast(position);
    return g ? Ref<GameObject>(&g->gameObject()) : Ref<GameObject>();
}

bool UiSystem::IsPointerOverUi(Vector2 position) {
    return static_cast<bool>(Raycast(position));
}

// ---- pointers ----

UiSystem::PointerState& UiSystem::Slot(int pointerId) {
    for (auto& p : pointers_) {
        if (p.used && p.data.pointerId == pointerId) return p;
    }
    // Clears whatever the slot's previous pointer left behind, so no press or hover carries over
    // to the new id.
    auto take = [&](PointerState& p) -> PointerState& {
        p = PointerState{};
        p.used = true;
        p.data.pointerId = pointerId;
        return p;
    };
    for (auto& p : pointers_) {
        if (!p.used) return take(p);
    }
    // A slot that is in use but not pressed loses only its hover state, so it is given up before
    // one with a press in progress.
    for (auto& p : pointers_) {
        if (!p.down) return take(p);
    }
    return take(pointers_[0]);
}

// Looks without claiming a slot, unlike Slot, so asking about an unknown pointer changes nothing.
const UiSystem::PointerState* UiSystem::FindSlot(int pointerId) const {
    for (const auto& p : pointers_) {
        if (p.used && p.data.pointerId == pointerId) return &p;
    }
    return nullptr;
}

bool UiSystem::IsPointerDown(int pointerId) const {
    const PointerState* p = FindSlot(pointerId);
    return p != nullptr && p->down;
}

Ref<GameObject> UiSystem::hoveredObject(int pointerId) const {
    const PointerState* p = FindSlot(pointerId);
    return p != nullptr ? p->data.pointerEnter : Ref<GameObject>();
}

void UiSystem::Hover(PointerState& p, Ref<GameObject> enter) {
    GameObject* old = p.data.pointerEnter.get();
    GameObject* now = enter.get();
    if (old == now) return;
    // The deepest object both are inside stays entered.
    Transform* common = nullptr;
    if (old != nullptr && now != nullptr) {
        for (Transform* t = &now->transform(); t != nullptr && common == nullptr; t = t->parent()) {
            if (old->transform().IsChildOf(*t)) common = t;
        }
    }
    // Set before the callbacks, so that handlers already see the new object. Moving between two
    // buttons of one panel exits the first and enters the second, each from the object upwards,
    // while the panel and its ancestors get neither call.
    p.data.pointerEnter = enter;
    PointerEventData& d = p.data;
    for (Transform* t = old != nullptr ? &old->transform() : nullptr; t != nullptr && t != common;
         t = t->parent()) {
        ui_events::Execute<IPointerExitHandler>(
            &t->gameObject(), "OnPointerExit", [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
    }
    for (Transform* t = now != nullptr ? &now->transform() : nullptr; t != nullptr && t != common;
         t = t->parent()) {
        ui_events::Execute<IPointerEnterHandler>(
            &t->gameObject(), "OnPointerEnter",
            [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
    }
}

bool UiSystem::PointerDown(int pointerId, Vector2 position) {
    if (IsPointerDown(pointerId))
        PointerUp(pointerId, Slot(pointerId).data.position);  // a lost release
    PointerState& p = Slot(pointerId);
    PointerEventData& d = p.data;
    d.delta = {0, 0};
    d.position = position;
    d.pressPosition = position;
    d.dragging = false;
    d.eligibleForClick = true;
    // Restored at each press because a drag handler may turn it off in OnInitializePotentialDrag,
    // as sliders and scroll bars do.
    d.useDragThreshold = true;
    p.down = true;
    // Remembers the press until the next Feed, even when the release comes before it.
    pressedSinceFeed_ = true;
    lastPointer_ = position;
    hasPointer_ = true;
    QueueGuiEvent(GuiPointerEvent::Type::Down, pointerId, position);

    Ref<GameObject> hit = HitObject(position);
    d.hitObject = hit;
    // A touch may arrive without an earlier move, so the enter callbacks have to run here, ahead
    // of OnPointerDown.
    Hover(p, hit);
    // Pressing anything but the selected control clears the selection (a control selects
    // itself when pressed).
    if (navigation_.selected() &&
        ui_events::GetEventHandler<ISelectHandler>(hit.get()) != navigation_.selected()) {
        navigation_.Select({});
    }
    Ref<GameObject> press = ui_events::ExecuteHierarchy<IPointerDownHandler>(
        hit.get(), "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // An object that takes clicks but not presses is still recorded, since PointerUp clicks only
    // what is in pointerPress.
    if (!press) press = ui_events::GetEventHandler<IPointerClickHandler>(hit.get());
    d.pointerPress = press;
    // This may be another object than the pressed one, for example a draggable list around a
    // button.
    d.pointerDrag = ui_events::GetEventHandler<IDragHandler>(hit.get());
    ui_events::Execute<IInitializePotentialDragHandler>(
        d.pointerDrag.get(), "OnInitializePotentialDrag",
        [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
    return static_cast<bool>(hit);
}

bool UiSystem::PointerMove(int pointerId, Vector2 position) {
    PointerState& p = Slot(pointerId);
    PointerEventData& d = p.data;
    // Must come before the position is overwritten, or the delta would be zero.
    d.delta = position - d.position;
    d.position = position;
    lastPointer_ = position;
    hasPointer_ = true;
    QueueGuiEvent(GuiPointerEvent::Type::Move, pointerId, position);

    Ref<GameObject> hit = HitObject(position);
    d.hitObject = hit;
    Hover(p, hit);
    if (p.down && d.pointerDrag) {
        auto events = currentEventSystem();
        // The distance is measured from the press, not from the last move: with a threshold of 10,
        // a press at (100, 100) starts to drag at (106, 108), which is exactly 10 away.
        float threshold = events ? events->pixelDragThreshold : 10.0f;
        if (!d.dragging &&
            (!d.useDragThreshold || (position - d.pressPosition).magnitude() >= threshold)) {
            ui_events::Execute<IBeginDragHandler>(d.pointerDrag.get(), "OnBeginDrag",
                                                  [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
            d.dragging = true;
        }
        if (d.dragging) {
            // Dragging something else than what was pressed cancels the press (no click).
            if (d.pointerPress && d.pointerPress != d.pointerDrag) {
                ui_events::Execute<IPointerUpHandler>(
                    d.pointerPress.get(), "OnPointerUp",
                    [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
                // The pressed object has had its OnPointerUp, and clearing it keeps PointerUp from
                // sending a second one.
                d.eligibleForClick = false;
                d.pointerPress = {};
            }
            // The move that begins a drag also delivers its first OnDrag, so the distance covered
            // so far is not lost.
            ui_events::Execute<IDragHandler>(d.pointerDrag.get(), "OnDrag",
                                             [&](IDragHandler& h) { h.OnDrag(d); });
        }
    }
    return static_cast<bool>(hit);
}

bool UiSystem::PointerUp(int pointerId, Vector2 position) {
    // A release without a press reaches the GUI queue but no widget.
    if (!IsPointerDown(pointerId)) {
        QueueGuiEvent(GuiPointerEvent::Type::Up, pointerId, position);
        return IsPointerOverUi(position);
    }
    PointerState& p = Slot(pointerId);
    PointerEventData& d = p.data;
    // Running the last stretch as a move brings hover, drag and hitObject up to date before the
    // release is judged.
    if (position != d.position) PointerMove(pointerId, position);
    QueueGuiEvent(GuiPointerEvent::Type::Up, pointerId, position);
    d.delta = {0, 0};
    Ref<GameObject> hit = d.hitObject;

    ui_events::Execute<IPointerUpHandler>(d.pointerPress.get(), "OnPointerUp",
                                          [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    // Handlers are compared, not the objects hit, so pressing a button's edge and releasing over
    // its label still counts as a click. The order is up, click, end of drag.
    Ref<GameObject> clickHandler = ui_events::GetEventHandler<IPointerClickHandler>(hit.get());
    if (d.pointerPress && d.pointerPress == clickHandler && d.eligibleForClick) {
        ui_events::Execute<IPointerClickHandler>(
            d.pointerPress.get(), "OnPointerClick",
            [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    }
    if (d.dragging) {
        ui_events::Execute<IEndDragHandler>(d.pointerDrag.get(), "OnEndDrag",
                                            [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    }
    // Cleared only after the callbacks, which receive this same data.
    d.pointerPress = {};
    d.pointerDrag = {};
    d.dragging = false;
    d.eligibleForClick = false;
    p.down = false;
    // The mouse keeps its slot and its hover after a release; other pointers leave what they were
    // over and free the slot.
    if (pointerId != kMousePointerId) {
        Hover(p, {});  // a lifted finger is over nothing
        p.used = false;
    }
    return static_cast<bool>(hit);
}

void UiSystem::ReleaseAllPointers() {
    for (auto& p : pointers_) {
        // Each press ends as an ordinary release at its last position, so the up, click and
        // end-of-drag callbacks can still run.
        if (p.used && p.down) PointerUp(p.data.pointerId, p.data.position);
    }
}

void UiSystem::PressSource::Feed(InputFrame& frame) {
    bool anyDown = std::any_of(ui_.pointers_.begin(), ui_.pointers_.end(),
                               [](const PointerState& p) { return p.used && p.down; });
    // A tap that starts and ends between two feeds leaves no pointer down; the flag still shows
    // the button as held for one frame.
    if (anyDown || ui_.pressedSinceFeed_) frame.mouseButtons[0] = true;
    ui_.pressedSinceFeed_ = false;
    // A position already supplied by another source takes precedence.
    if (ui_.hasPointer_ && !frame.hasPointer) {
        frame.pointerPosition = ui_.lastPointer_;
        frame.hasPointer = true;
    }
}

// ---- the runner's hands ----

bool UiSystem::ClickByName(std::string_view name) {
    Ref<GameObject> go = engine_.Find(name);
    if (!go) {
        Log::Warning("UI click: no active object named " + Quoted(name));
        return false;
    }
    // The handler may sit on an ancestor, so naming a button's label clicks the button.
    Ref<GameObject> handler = ui_events::GetEventHandler<IPointerClickHandler>(go.get());
    if (!handler) {
        Log::Warning("UI click: nothing on " + Quoted(name) + " takes clicks");
        return false;
    }
    for (const auto& c : handler->components()) {
        auto* s = dynamic_cast<Selectable*>(c.get());
        if (s != nullptr && s->enabled() && !s->IsInteractable()) {
            Log::Warning("UI click: " + Quoted(name) + " is not interactable");
            return false;
        }
    }
    // Only the centre is tested, so an object covered elsewhere can still be clicked, and one
    // covered just there cannot.
    Vector2 centre = RectTransform::FrameOf(go->transform()).CanvasRect().center();
    Ref<GameObject> hit = HitObject(centre);
    if (!hit) {
        Log::Warning("UI click: no raycast target under " + Quoted(name) +
                     ", a player could not press it");
        return false;
    }
    // What is hit may be a child such as the label; it counts as covered only when the click would
    // go to a different handler.
    if (ui_events::GetEventHandler<IPointerClickHandler>(hit.get()) != handler) {
        Log::Warning("UI click: " + Quoted(name) + " is covered by " + Quoted(hit->name()));
        return false;
    }
    // Press and release share one point, so no move comes between them and no drag can cancel the
    // click. True means the press was delivered, not that a handler did something with it.
    PointerDown(kRunnerPointerId, centre);
    PointerUp(kRunnerPointerId, centre);
    return true;
}

namespace {
// Unlike a click by name, this does not check whether something covers the control. The value goes
// through SetValue, so the control's own limits and change callback apply.
template <class Control>
bool SetControlByName(Engine& engine, std::string_view name, float value, const char* kind) {
    Ref<GameObject> go = engine.Find(name);
    Ref<Control> control = go ? go->GetComponent<Control>() : Ref<Control>();
    if (!control) {
        Log::Warning(std::string("UI: no active ") + kind + " named " + Quoted(name));
        return false;
    }
    if (!control->IsActive() || !control->IsInteractable()) {
        Log::Warning(std::string("UI: ") + kind + " " + Quoted(name) + " is not interactable");
        return false;
    }
    control->SetValue(value);
    return true;
}
}  // namespace

bool UiSystem::SetSliderByName(std::string_view name, float value) {
    return SetControlByName<Slider>(engine_, name, value, "slider");
}

bool UiSystem::SetScrollbarByName(std::string_view name, float value) {
    return SetControlByName<Scrollbar>(engine_, name, value, "scroll bar");
}

// ---- selection and GUI ----

void UiSystem::RegisterEventSystem(EventSystem& events) {
    // Registering again moves the event system to the end of the list, which makes it the current
    // one.
    UnregisterEventSystem(events);
    eventSystems_.emplace_back(&events);
}

void UiSystem::UnregisterEventSystem(EventSystem& events) {
    std::erase_if(eventSystems_,
                  [&](const Ref<EventSystem>& e) { return !e || e.get() == &events; });
}

Ref<EventSystem> UiSystem::currentEventSystem() const {
    // The newest registration that is still alive wins; when it goes away, the one before it takes
    // over again.
    for (auto it = eventSystems_.rbegin(); it != eventSystems_.rend(); ++it) {
        if (*it) return *it;
    }
    return {};
}

void UiSystem::QueueGuiEvent(GuiPointerEvent::Type type, int pointerId, Vector2 canvasPoint) {
    // The pointer calls work in canvas units while GUI events carry screen pixels, with y counted
    // from the top.
    gui_.QueueEvent(GuiPointerEvent{type, pointerId, CanvasToScreen(canvasPoint)});
}

void UiSystem::AfterUpdate(float) {
    navigation_.Step();
}

void UiSystem::AfterLateUpdate(float) {
    gui_.BeginPass();
}

}  // namespace engine
