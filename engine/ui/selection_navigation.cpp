/*
 * Moves the UI selection with the arrow keys and clicks the selected control with Return. Step
 * reads the keys and calls Move or Submit; both first run Collect, which gathers the usable
 * controls of the top canvas level into candidates_, then look the selection up there with Find.
 * Move lets a slider or scroll bar take the arrow through Adjust before it searches for a
 * neighbour. Candidates hold raw pointers and are rebuilt on each call, so they must not be kept.
 */
#include "engine/ui/selection_navigation.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Indexed by MoveDirection as a number, so the order must match that enum.
constexpr KeyCode kArrowKeys[4] = {KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::UpArrow,
                                   KeyCode::DownArrow};

Vector2 Unit(MoveDirection d) {
    switch (d) {
        case MoveDirection::Left:
            return {-1, 0};
        case MoveDirection::Right:
            return {1, 0};
        case MoveDirection::Up:
            return {0, 1};  // canvas +Y is up
        case MoveDirection::Down:
            return {0, -1};
    }
    return {0, 0};
}

// +1 when the arrow raises a control of that direction, -1 when it lowers it, 0 across it.
int Along(SliderDirection axis, MoveDirection d) {
    switch (axis) {
        case SliderDirection::LeftToRight:
            return d == MoveDirection::Right ? 1 : d == MoveDirection::Left ? -1 : 0;
        case SliderDirection::RightToLeft:
            return d == MoveDirection::Left ? 1 : d == MoveDirection::Right ? -1 : 0;
        case SliderDirection::BottomToTop:
            return d == MoveDirection::Up ? 1 : d == MoveDirection::Down ? -1 : 0;
        case SliderDirection::TopToBottom:
            return d == MoveDirection::Down ? 1 : d == MoveDirection::Up ? -1 : 0;
    }
    return 0;
}

// Visits the active selectables below a node in hierarchy order.
template <class Fn>
void VisitSelectables(Transform& node, Fn& fn) {
    GameObject& go = node.gameObject();
    if (!go.activeInHierarchy()) return;
    // A disabled canvas hides its whole subtree, not just its own controls.
    if (Canvas* canvas = Canvas::On(go); canvas != nullptr && !canvas->enabled()) return;
    for (const auto& c : go.components()) {
        if (auto* s = dynamic_cast<Selectable*>(c.get()); s != nullptr && s->IsActive()) fn(*s);
    }
    for (Transform* child : node.children()) VisitSelectables(*child, fn);
}

}  // namespace

SelectionNavigator::SelectionNavigator(Engine& engine, UiSystem& ui) : engine_(engine), ui_(ui) {
    candidates_.reserve(32);
}

Ref<GameObject> SelectionNavigator::selected() const {
    if (auto events = ui_.currentEventSystem()) return events->currentSelectedGameObject();
    return ownSelection_;
}

void SelectionNavigator::Select(Ref<GameObject> object) {
    if (auto events = ui_.currentEventSystem()) {
        events->SetSelectedGameObject(object);
        return;
    }
    if (object == ownSelection_) return;
    Ref<GameObject> previous = ownSelection_;
    // Stored before the handlers run, so one that asks for the selection gets the new object.
    ownSelection_ = object;
    ui_events::Execute<IDeselectHandler>(previous.get(), "OnDeselect",
                                         [](IDeselectHandler& h) { h.OnDeselect(); });
    ui_events::Execute<ISelectHandler>(ownSelection_.get(), "OnSelect",
                                       [](ISelectHandler& h) { h.OnSelect(); });
}

// Tests what a press at the control's centre would reach: the graphic hit there must lead to this
// object as its pointer-down handler. A control with nothing to hit at its centre, or with a
// dialog over it, is left out.
bool SelectionNavigator::Uncovered(const GameObject& object) const {
    const Vector2 centre = RectTransform::FrameOf(object.transform()).CanvasRect().center();
    Ref<Graphic> hit = ui_.Raycast(centre);
    if (!hit) return false;
    return ui_events::GetEventHandler<IPointerDownHandler>(&hit->gameObject()).get() == &object;
}

void SelectionNavigator::Collect() {
    candidates_.clear();
    ui_.SortCanvases();
    int top = 0;
    for (const auto& entry : ui_.canvases_) {
        Canvas* canvas = entry.canvas.get();
        // Nested canvases are reached through their root by VisitSelectables; taking them here too
        // would list their controls twice.
        if (canvas == nullptr || !canvas->isScreenSpace() || !canvas->isRootCanvas() ||
            !canvas->isActiveAndEnabled())
            continue;
        auto visit = [&](Selectable& s) {
            if (!s.IsInteractable()) return;
            if (!Uncovered(s.gameObject())) return;
            const Vector2 centre = RectTransform::FrameOf(s.transform()).CanvasRect().center();
            candidates_.push_back({&s, centre, canvas->sortingOrder});
            // The first candidate sets `top` outright, since the starting 0 would beat a canvas
            // with a negative order.
            top = candidates_.size() == 1 ? canvas->sortingOrder
                                          : std::max(top, canvas->sortingOrder);
        };
        VisitSelectables(canvas->transform(), visit);
    }
    // With controls on canvases of order 0 and 10, only those of order 10 remain; a higher canvas
    // without usable controls does not count.
    std::erase_if(candidates_, [top](const Candidate& c) { return c.canvasOrder != top; });
}

const SelectionNavigator::Candidate* SelectionNavigator::Find(const GameObject* object) const {
    if (object == nullptr) return nullptr;
    for (const Candidate& c : candidates_) {
        if (&c.selectable->gameObject() == object) return &c;
    }
    return nullptr;
}

// Returns true when the arrow lies along the control's axis, even at the end of the range, so the
// selection stays put. An arrow across the axis returns false and Move goes on to a neighbour.
bool SelectionNavigator::Adjust(Selectable& control, MoveDirection d) {
    if (auto* slider = dynamic_cast<Slider*>(&control)) {
        const int sign = Along(slider->direction, d);
        if (sign == 0) return false;
        const float range = slider->maxValue - slider->minValue;
        // A range of 0 to 50 moves by 5 at a time, or by 1 in whole numbers.
        const float step = slider->wholeNumbers ? 1.0f : range * 0.1f;
        slider->SetValue(slider->value() + static_cast<float>(sign) * step);
        return true;
    }
    if (auto* bar = dynamic_cast<Scrollbar*>(&control)) {
        const int sign = Along(bar->direction, d);
        if (sign == 0) return false;
        // Five steps have four gaps, so one press moves by 0.25.
        const float step =
            bar->numberOfSteps > 1 ? 1.0f / static_cast<float>(bar->numberOfSteps - 1) : 0.1f;
        bar->SetValue(std::clamp(bar->value() + static_cast<float>(sign) * step, 0.0f, 1.0f));
        return true;
    }
    return false;
}

bool SelectionNavigator::Move(MoveDirection d) {
    Collect();
    if (candidates_.empty()) return false;
    const Candidate* current = Find(selected().get());
    // With no selection, or one that is covered or not interactable, the first press only picks a
    // starting point, whatever the direction.
    if (current == nullptr) {
        Select(Ref<GameObject>(&candidates_.front().selectable->gameObject()));
        return true;
    }
    if (Adjust(*current->selectable, d)) return true;
    // The best neighbour lies ahead and close to the line: nearness along the direction over
    // the squared distance.
    const Vector2 dir = Unit(d);
    const Candidate* best = nullptr;
    float bestScore = 0;
    for (const Candidate& c : candidates_) {
        if (&c == current) continue;
        const Vector2 to = c.centre - current->centre;
        const float ahead = Vector2::Dot(to, dir);
        // Skips what lies behind or level, and keeps the squared distance above zero for the
        // division.
        if (ahead <= 0.5f) continue;
        // Straight ahead by 100 scores 100 / 10000 = 0.01; 100 ahead and 100 aside scores 100 /
        // 20000 = 0.005. On a tie the earlier candidate stays.
        const float score = ahead / to.sqrMagnitude();
        if (score > bestScore) {
            bestScore = score;
            best = &c;
        }
    }
    if (best == nullptr) return false;
    Select(Ref<GameObject>(&best->selectable->gameObject()));
    return true;
}

bool SelectionNavigator::Submit() {
    Collect();
    if (candidates_.empty()) return false;
    const Candidate* current = Find(selected().get());
    if (current == nullptr) {
        Select(Ref<GameObject>(&candidates_.front().selectable->gameObject()));
        return true;
    }
    // Imitates a mouse click at the control's centre, so buttons and toggles run the same handler
    // as for a real click.
    PointerEventData data;
    data.pointerId = kMousePointerId;
    data.position = current->centre;
    data.pressPosition = current->centre;
    data.eligibleForClick = true;
    GameObject* target = &current->selectable->gameObject();
    data.pointerPress = Ref<GameObject>(target);
    return ui_events::Execute<IPointerClickHandler>(
        target, "OnPointerClick", [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
}

bool SelectionNavigator::DirectionHeld(MoveDirection d) const {
    return engine_.input().GetKey(kArrowKeys[static_cast<int>(d)]);
}

void SelectionNavigator::Step() {
    if (!enabled) {
        // A key still held when navigation is enabled again does nothing until it is pressed anew.
        std::fill(std::begin(held_), std::end(held_), false);
        return;
    }
    const InputSystem& input = engine_.input();
    // Unscaled time keeps repeats going while the game's time scale is zero.
    const double now = engine_.time().unscaledTime;
    for (int i = 0; i < 4; ++i) {
        const auto d = static_cast<MoveDirection>(i);
        if (input.GetKeyDown(kArrowKeys[i])) {
            held_[i] = true;
            nextRepeat_[i] = now + repeatDelay;
            Move(d);
        } else if (held_[i] && DirectionHeld(d)) {
            if (now >= nextRepeat_[i]) {
                // Counted from now, so a slow frame gives one move and not a burst. With a delay
                // of 0.5 and an interval of 0.1, a press at 2.0 moves at about 2.0, 2.5 and 2.6.
                nextRepeat_[i] = now + repeatInterval;
                Move(d);
            }
        } else {
            held_[i] = false;
        }
    }
    // Runs after the arrows, so with both in one frame it acts on the new selection.
    if (input.GetKeyDown(KeyCode::Return)) Submit();
}

}  // namespace engine
