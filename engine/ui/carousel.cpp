/*
 * Scrolls a row or column of entries by changing one number, position_, measured in entries rather
 * than pixels. Layout turns each entry's distance from position_ into place, depth and scale
 * through the curves. Drags shift position_ directly, while MoveToCenter and EndDrag start a tween
 * that Update advances. Selection moves to the nearest entry when a tween finishes, not during the
 * motion. Start gathers the entries first; until then MoveToCenter only records where to begin.
 */
#include "engine/ui/carousel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

// Takes at most one item per child, the first component that implements the interface. Child order
// becomes the real index.
void CarouselScrollView::CollectEntries() {
    entries_.clear();
    Transform& parent = content ? *content : transform();
    for (Transform* child : parent.children()) {
        for (const auto& c : child->gameObject().components()) {
            if (auto* item = dynamic_cast<ICarouselItem*>(c.get())) {
                // The item pointer alone cannot tell whether its component still exists, so the
                // owner reference is kept beside it and tested before use.
                entries_.push_back(Entry{Ref<Component>(c.get()), item});
                break;
            }
        }
    }
}

// Null covers both an index out of range, such as the -1 of an empty carousel, and an entry whose
// component is gone.
ICarouselItem* CarouselScrollView::ItemAt(int realIndex) const {
    if (realIndex < 0 || realIndex >= itemCount()) return nullptr;
    const Entry& e = entries_[static_cast<std::size_t>(realIndex)];
    return e.owner ? e.item : nullptr;
}

void CarouselScrollView::Start() {
    CollectEntries();
    collected_ = true;
    // In this mode the adapters on the entries receive the view, since OnDrag and OnEndDrag ignore
    // events here.
    if (inputMode == CarouselInputMode::UI) {
        for (auto& e : entries_) {
            if (e.owner) HandOverTo(e.owner->gameObject());
        }
    }
    // Each entry knows its index and is deselected before SelectCenter picks one.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.owner) continue;
        engine().Guard(e.owner.get(), "SetSelectState", [&] {
            e.item->SetRealIndex(static_cast<int>(i));
            e.item->SetSelectState(false);
        });
    }
    if (entries_.empty()) return;
    int n = itemCount();
    // The double remainder handles negatives: with 5 entries, -1 becomes 4 and 7 becomes 2.
    // Without looping, 7 is clamped to 4.
    position_ = static_cast<float>(loop ? ((startCenterIndex % n) + n) % n
                                        : std::clamp(startCenterIndex, 0, n - 1));
    Layout();
    SelectCenter();
}

float CarouselScrollView::Normalised(float position) const {
    float n = static_cast<float>(itemCount());
    if (n <= 0) return 0;
    // Floor also wraps negatives: with 5 entries, -0.5 becomes 4.5 and 5.25 becomes 0.25.
    if (loop) return position - n * std::floor(position / n);
    return std::clamp(position, 0.0f, n - 1);
}

float CarouselScrollView::Offset(int index) const {
    float d = static_cast<float>(index) - position_;
    if (loop) {
        float n = static_cast<float>(itemCount());
        // Picks the nearer way round: with 5 entries and position 4, entry 0 has d = -4, the floor
        // gives -1, and d becomes 1, just after the centre.
        d -= n * std::floor(d / n + 0.5f);  // into [-n/2, n/2)
    }
    return d;
}

int CarouselScrollView::NearestIndex() const {
    int n = itemCount();
    if (n == 0) return -1;
    int i = static_cast<int>(std::lround(position_));
    // Rounding can step past the end: 4.6 of 5 entries rounds to 5, which wraps to 0.
    return loop ? ((i % n) + n) % n : std::clamp(i, 0, n - 1);
}

void CarouselScrollView::Layout() {
    const int n = itemCount();
    for (int i = 0; i < n; ++i) {
        Entry& e = entries_[static_cast<std::size_t>(i)];
        if (!e.owner) continue;
        float d = Offset(i);
        // Curves take the signed distance in entries; cellWidth scales the results for both axes,
        // but not depth or scale.
        float along = positionCurve.Evaluate(d) * cellWidth;
        float across = crossCurve.Evaluate(d) * cellWidth;
        float x = horizontal() ? along : across;
        float y = horizontal() ? across : -along;  // a column counts downwards
        float depth = depthCurve.Evaluate(d);
        float scale = scaleCurve.Evaluate(d);
        engine().Guard(e.owner.get(), "UpdateScrollViewItems", [&] {
            e.item->SetCenterOffSet(d);
            e.item->SetCurveOffSetIndex(static_cast<int>(std::lround(d)));
            e.item->UpdateScrollViewItems(x, depth, depthFactor, n, y, scale);
        });
    }
}

void CarouselScrollView::SelectCenter() {
    int next = NearestIndex();
    // If the centre has not changed, the same entry is told false and then true.
    if (ICarouselItem* old = ItemAt(center_)) {
        engine().Guard(entries_[static_cast<std::size_t>(center_)].owner.get(), "SetSelectState",
                       [&] { old->SetSelectState(false); });
    }
    center_ = next;
    if (ICarouselItem* now = ItemAt(next)) {
        engine().Guard(entries_[static_cast<std::size_t>(next)].owner.get(), "SetSelectState",
                       [&] { now->SetSelectState(true); });
    }
}

void CarouselScrollView::TweenTo(float target) {
    tweenFrom_ = position_;
    tweenTo_ = target;
    tweenElapsed_ = 0;
    tweening_ = true;
    // Finishing at once also keeps Update from dividing by a zero duration.
    if (tweenDuration <= 0) FinishTween();
}

void CarouselScrollView::FinishTween() {
    tweening_ = false;
    // A looping tween may aim outside the range, so a target of 5 with 5 entries settles at 0.
    position_ = Normalised(tweenTo_);
    Layout();
    SelectCenter();
}

void CarouselScrollView::MoveToCenter(int realIndex) {
    if (!collected_) {
        startCenterIndex = realIndex;  // not laid out yet: start there instead
        return;
    }
    if (realIndex < 0 || realIndex >= itemCount()) {
        Log::Warning("Carousel '" + name() + "': no entry " + std::to_string(realIndex) +
                     " to centre");
        return;
    }
    float target = static_cast<float>(realIndex);
    // From position 4 of 5, entry 0 is at offset 1, so the target is 5 and the view moves one step
    // instead of back through four.
    if (loop) target = position_ + Offset(realIndex);  // the shorter way round
    TweenTo(target);
}

void CarouselScrollView::MoveToCenter(const ICarouselItem& item) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // Compares addresses, so an equal but separate item does not match.
        if (entries_[i].item == &item && entries_[i].owner) {
            MoveToCenter(static_cast<int>(i));
            return;
        }
    }
    Log::Warning("Carousel '" + name() + "': the entry to centre is not one of its entries");
}

void CarouselScrollView::DragBy(Vector2 delta) {
    if (entries_.empty() || cellWidth <= 0) return;
    // A drag takes over from a running tween, which would otherwise overwrite position_ on the
    // next update.
    tweening_ = false;
    // Dragging right by 50 with a cell width of 200 moves position_ by -0.25, towards earlier
    // entries. In a column later entries lie lower, so dragging up moves towards them.
    float moved = horizontal() ? -delta.x / cellWidth : delta.y / cellWidth;
    position_ = Normalised(position_ + moved);
    Layout();
}

void CarouselScrollView::EndDrag() {
    if (entries_.empty()) return;
    // Snaps to the nearest whole entry. The selection follows when this tween ends.
    TweenTo(std::round(position_));
}

void CarouselScrollView::Update() {
    if (!tweening_) return;
    // Unscaled time keeps the motion going while the game's time scale is zero.
    tweenElapsed_ += engine().time().unscaledDeltaTime;
    float t = std::min(1.0f, tweenElapsed_ / tweenDuration);
    if (t >= 1) {
        FinishTween();
        return;
    }
    // position_ may leave the range during a looping tween, such as 4.5 on the way from 4 to 5;
    // Offset wraps it, so Layout still places entries correctly.
    position_ = Mathf::LerpUnclamped(tweenFrom_, tweenTo_, Mathf::SmoothStep(0, 1, t));
    Layout();
}

void CarouselScrollView::OnDrag(PointerEventData& e) {
    if (inputMode == CarouselInputMode::Pointer) DragBy(e.delta);
}

void CarouselScrollView::OnEndDrag(PointerEventData&) {
    if (inputMode == CarouselInputMode::Pointer) EndDrag();
}

// ---- the two orientations ----

namespace {
// One reference per orientation; the view that woke last replaces the earlier one.
Ref<CarouselScrollViewHorizontal> g_horizontal;
Ref<CarouselScrollViewVertical> g_vertical;

template <class View>
void HandOver(View& view, GameObject& go) {
    // Indexed, with the size read again each step, so the loop stays valid if SetScrollView adds a
    // component. Adapters for the other orientation fail the cast and are skipped.
    for (std::size_t i = 0; i < go.components().size(); ++i) {
        auto* adapter = dynamic_cast<ICarouselDragAdapter<View>*>(go.components()[i].get());
        if (adapter != nullptr) {
            go.engine().Guard(go.components()[i].get(), "SetScrollView",
                              [&] { adapter->SetScrollView(view); });
        }
    }
}
}  // namespace

Ref<CarouselScrollViewHorizontal> CarouselScrollViewHorizontal::Instance() {
    return g_horizontal;
}
void CarouselScrollViewHorizontal::Awake() {
    g_horizontal = this;
}
void CarouselScrollViewHorizontal::OnDestroy() {
    // Destroying an older view must not clear the reference to a newer one.
    if (g_horizontal.get() == this) g_horizontal.Reset();
}
void CarouselScrollViewHorizontal::HandOverTo(GameObject& go) {
    HandOver(*this, go);
}

Ref<CarouselScrollViewVertical> CarouselScrollViewVertical::Instance() {
    return g_vertical;
}
void CarouselScrollViewVertical::Awake() {
    g_vertical = this;
}
void CarouselScrollViewVertical::OnDestroy() {
    // Cleared only by its current holder, as in the horizontal case.
    if (g_vertical.get() == this) g_vertical.Reset();
}
void CarouselScrollViewVertical::HandOverTo(GameObject& go) {
    HandOver(*this, go);
}

}  // namespace engine
