/*
 * Converts pointer positions into slider and scroll bar values, and values into anchors for the
 * fill and handle rects. SetValue and the pointer handlers of both controls end in a private Set,
 * which limits the value, stores it, moves the rects and then notifies, so a listener finds value
 * and visuals in agreement. Direction is split into two questions, which axis and whether it runs
 * backwards, so one piece of arithmetic serves all four directions.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace engine {
namespace {

// The rect of the object's parent, when it has a RectTransform; else the fallback.
Rect ParentRectOr(const Ref<RectTransform>& child, const Rect& fallback) {
    if (!child) return fallback;
    const Transform* parent = child->transform().parent();
    if (parent == nullptr || !parent->gameObject().GetComponent<RectTransform>()) return fallback;
    return RectTransform::FrameOf(*parent).CanvasRect();
}

Rect OwnRect(const Component& c) {
    if (auto rt = c.GetComponent<RectTransform>()) return rt->GetWorldRect();
    return {};
}

// Writes anchors as fractions of the parent, so the rect follows when the parent is resized; the
// other axis is stretched over the whole parent. Equal from and to pin the rect to one point, as
// the slider's handle needs.
void SetSpan(RectTransform& rt, bool horizontal, float from, float to) {
    if (horizontal) {
        rt.anchorMin = {from, 0};
        rt.anchorMax = {to, 1};
    } else {
        rt.anchorMin = {0, from};
        rt.anchorMax = {1, to};
    }
}

bool IsHorizontal(SliderDirection d) {
    return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft;
}
bool IsReversed(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}

}  // namespace

// ---- Slider ----

Slider::Slider() {
    onValueChanged.BindOwner(this, "onValueChanged");
}

bool Slider::horizontal() const {
    return IsHorizontal(direction);
}
bool Slider::reversed() const {
    return IsReversed(direction);
}

// The limits are sorted first because std::clamp requires lo <= hi and minValue may be the larger.
// NaN would pass through std::clamp unchanged, so it becomes the lower limit.
float Slider::Clamp(float v) const {
    float lo = std::min(minValue, maxValue);
    float hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? Mathf::Round(v) : v;
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

// The comparison uses the clamped value: asking for 1.3 when the value already sits at a maximum
// of 1 notifies nobody. The visuals are refreshed even without a change, which picks up new limits
// or a new direction.
void Slider::Set(float v, bool notify) {
    v = Clamp(v);
    bool changed = v != value_;
    value_ = v;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    // Equal limits leave no range to divide by, so the fraction is defined as 0.
    if (Mathf::Approximately(minValue, maxValue)) return 0;
    return Mathf::InverseLerp(minValue, maxValue, value_);
}

void Slider::SetNormalizedValue(float n) {
    SetValue(Mathf::Lerp(minValue, maxValue, n));
}

// The limits are public fields that can change without passing through Set, so the value is
// brought back into range here, without firing onValueChanged.
void Slider::OnEnable() {
    Selectable::OnEnable();
    value_ = Clamp(value_);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    if (fillRect) {
        if (reversed()) {
            SetSpan(*fillRect, horizontal(), 1 - n, 1);
        } else {
            SetSpan(*fillRect, horizontal(), 0, n);
        }
    }
    if (handleRect) {
        float at = reversed() ? 1 - n : n;
        SetSpan(*handleRect, horizontal(), at, at);
    }
}

// The track is the handle's parent, else the fill's parent, else the slider's own rect. With a
// track starting at x = 100 and 200 wide, a pointer at 150 gives 0.25, or 0.75 when reversed.
void Slider::FollowPointer(Vector2 position) {
    Rect track = ParentRectOr(handleRect, ParentRectOr(fillRect, OwnRect(*this)));
    float length = horizontal() ? track.width : track.height;
    if (length <= 0) return;
    float along = horizontal() ? position.x - track.x : position.y - track.y;
    float n = std::clamp(along / length, 0.0f, 1.0f);
    SetNormalizedValue(reversed() ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsActive() && IsInteractable()) FollowPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsActive() && IsInteractable()) FollowPointer(e.position);
}

// ---- Scrollbar ----

Scrollbar::Scrollbar() {
    onValueChanged.BindOwner(this, "onValueChanged");
}

bool Scrollbar::horizontal() const {
    return IsHorizontal(direction);
}
bool Scrollbar::reversed() const {
    return IsReversed(direction);
}

void Scrollbar::SetValue(float v) {
    Set(v, true);
}
void Scrollbar::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Scrollbar::Set(float v, bool notify) {
    v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    // The steps include both ends, so 5 steps make 4 gaps: 0.3 * 4 = 1.2 rounds to 1 and the value
    // becomes 0.25.
    if (numberOfSteps > 1) {
        float steps = static_cast<float>(numberOfSteps - 1);
        v = Mathf::Round(v * steps) / steps;
    }
    bool changed = v != value_;
    value_ = v;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Scrollbar::SetSize(float s) {
    size_ = std::isnan(s) ? 0.0f : std::clamp(s, 0.0f, 1.0f);
    UpdateVisuals();
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

// The handle takes up size_ of the track, so the value moves it through the remaining 1 - size_.
// At size 0.2, value 0.5 spans 0.4 to 0.6 and value 1 spans 0.8 to 1.
void Scrollbar::UpdateVisuals() {
    if (!handleRect) return;
    float from = value_ * (1 - size_);
    float to = from + size_;
    if (reversed()) {
        SetSpan(*handleRect, horizontal(), 1 - to, 1 - from);
    } else {
        SetSpan(*handleRect, horizontal(), from, to);
    }
}

Rect Scrollbar::Track() const {
    return ParentRectOr(handleRect, OwnRect(*this));
}

float Scrollbar::Length(const Rect& r) const {
    return horizontal() ? r.width : r.height;
}

// Measures from the end where the value is 0, so callers can ignore reversal: 30 into a track of
// 200 becomes 170 when reversed.
float Scrollbar::Along(Vector2 p) const {
    Rect r = Track();
    float along = horizontal() ? p.x - r.x : p.y - r.y;
    return reversed() ? Length(r) - along : along;
}

// The inverse of UpdateVisuals, in canvas units. On a track of 200 with size 0.2 the handle is 40
// and 160 is free, so centre 100 gives (100 - 20) / 160 = 0.5. A handle that fills the track has
// nowhere to go; a centre beyond the ends is clamped by Set.
void Scrollbar::MoveHandleTo(float centre) {
    float length = Length(Track());
    float handle = size_ * length;
    float free = length - handle;
    if (free <= 0) return;
    SetValue((centre - handle * 0.5f) / free);
}

void Scrollbar::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsActive() || !IsInteractable()) return;
    float length = Length(Track());
    float handle = size_ * length;
    // With a handle of 40 centred at 100, a press at 110 stores an offset of 10 and leaves the
    // value alone; dragging to 130 then puts the centre at 120.
    float centre = value_ * (length - handle) + handle * 0.5f;
    float at = Along(e.position);
    if (std::fabs(at - centre) <= handle * 0.5f) {
        grabOffset_ = at - centre;  // grabbed the handle: keep hold of the same spot
    } else {
        grabOffset_ = 0;  // pressed the track: the handle jumps under the pointer
        MoveHandleTo(at);
    }
}

void Scrollbar::OnBeginDrag(PointerEventData&) {}

void Scrollbar::OnDrag(PointerEventData& e) {
    if (IsActive() && IsInteractable()) MoveHandleTo(Along(e.position) - grabOffset_);
}

}  // namespace engine
