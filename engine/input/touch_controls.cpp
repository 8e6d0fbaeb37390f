/*
 * Turns pointer events on UI controls into axes and buttons of the input frame. The event handlers
 * only store state in the control; when the input system samples the source, Feed passes the frame
 * to each active control, which writes that state out. Controls join the source when enabled, and
 * drop their pointers and leave it when disabled. A separate group component shows or hides its
 * children by whether touch is in use.
 */
#include "engine/input/touch_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/graphic.h"

namespace engine {

// ---- the source ----

TouchInputSystem::TouchInputSystem(Engine& engine) : engine_(engine), source_(*this) {
    engine_.input().AddSource(&source_);
}

TouchInputSystem::~TouchInputSystem() {
    engine_.input().RemoveSource(&source_);
}

void TouchInputSystem::Register(TouchControl& control) {
    // A control listed twice would be fed twice in a frame.
    for (auto& c : controls_) {
        if (c.get() == &control) return;
    }
    controls_.emplace_back(&control);
}

void TouchInputSystem::Unregister(TouchControl& control) {
    std::erase_if(controls_, [&](const Ref<TouchControl>& c) { return !c || c.get() == &control; });
}

void TouchInputSystem::Source::Feed(InputFrame& frame) {
    Engine& engine = owner_.engine_;
    TouchFeed feed;
    const InputSystem& input = engine.input();
    feed.lookSensitivity = input.lookSensitivity;
    feed.lookSensitivityX = input.lookSensitivityX;
    feed.lookSensitivityY = input.lookSensitivityY;
    feed.invertY = input.invertY;
    float dt = engine.time().unscaledDeltaTime;
    // A zero or tiny step keeps the 1/60 s default, because TouchLookArea divides by this value.
    if (dt > 1e-4f) feed.frameSeconds = dt;
    // An index stays usable if a FeedInput call registers another control and the vector
    // reallocates.
    for (std::size_t i = 0; i < owner_.controls_.size(); ++i) {
        TouchControl* c = owner_.controls_[i].get();
        if (c == nullptr || !c->isActiveAndEnabled()) continue;
        engine.Guard(c, "FeedInput", [&] { c->FeedInput(frame, feed); });
    }
}

void TouchControl::OnEnable() {
    engine().System<TouchInputSystem>().Register(*this);
}

void TouchControl::OnDisable() {
    // Without this, a stick disabled mid-drag would still hold its old deflection when enabled
    // again.
    Release();
    engine().System<TouchInputSystem>().Unregister(*this);
}

// ---- stick ----

void OnScreenStick::OnPointerDown(PointerEventData& e) {
    if (isHeld()) return;  // another finger has it
    pointer_ = e.pointerId;
    // Recorded once, before the first press can move the base.
    if (background && !restKnown_) {
        restPosition_ = background->anchoredPosition();  // where the base is drawn at rest
        restKnown_ = true;
    }
    // The centre is the touch point, so the first reading is zero. A fixed stick measures from its
    // base and can deflect at once.
    if (floating || !background) {
        centre_ = e.position;
        if (background) background->SetCanvasPosition(centre_);
    } else {
        centre_ = background->GetWorldRect().center();
    }
    Follow(e.position);
}

void OnScreenStick::OnDrag(PointerEventData& e) {
    if (e.pointerId == pointer_) Follow(e.position);
}

void OnScreenStick::OnPointerUp(PointerEventData& e) {
    if (e.pointerId == pointer_) Release();
}

// With radius 80 and dead zone 0.1, a finger 44 units out deflects 0.55 and reads (0.55 - 0.1) /
// 0.9 = 0.5. At 120 units it reads 1 and the knob stops at 80.
void OnScreenStick::Follow(Vector2 position) {
    Vector2 offset = position - centre_;
    float distance = offset.magnitude();
    if (radius <= 0 || distance <= 0) {
        value_ = {0, 0};
        if (handle) handle->SetAnchoredPosition({0, 0});
        return;
    }
    Vector2 direction = offset / distance;
    float deflection = std::min(1.0f, distance / radius);
    // The 0.99 cap keeps the divisor 1 - dz above zero.
    float dz = std::clamp(deadZone, 0.0f, 0.99f);
    float read = deflection <= dz ? 0.0f : (deflection - dz) / (1 - dz);
    value_ = direction * read;
    if (handle) handle->SetAnchoredPosition(direction * std::min(distance, radius));
}

void OnScreenStick::Release() {
    pointer_ = kNoPointer;
    value_ = {0, 0};
    if (background && floating) background->SetAnchoredPosition(restPosition_);
    if (handle) handle->SetAnchoredPosition({0, 0});
}

void OnScreenStick::FeedInput(InputFrame& frame, const TouchFeed&) {
    if (value_.x != 0) frame.SetAxis(horizontalAxis, value_.x);
    if (value_.y != 0) frame.SetAxis(verticalAxis, value_.y);
}

// ---- buttons ----

void OnScreenButton::OnPointerDown(PointerEventData& e) {
    if (std::find(pointers_.begin(), pointers_.end(), e.pointerId) == pointers_.end()) {
        pointers_.push_back(e.pointerId);
    }
    // Outlives the finger: OnPointerUp leaves it set, so a press and release between two feeds
    // still holds the button for one frame.
    tapped_ = true;
    Tint();
}

void OnScreenButton::OnPointerUp(PointerEventData& e) {
    std::erase(pointers_, e.pointerId);
    Tint();
}

void OnScreenButton::Release() {
    pointers_.clear();
    tapped_ = false;
    Tint();
}

void OnScreenButton::Tint() {
    if (auto g = GetComponent<Graphic>()) {
        g->CrossFadeColor(isHeld() ? pressedColor : Color::white(), 0.05f, true, true);
    }
}

void OnScreenButton::FeedInput(InputFrame& frame, const TouchFeed&) {
    if (isHeld() || tapped_) frame.HoldButton(buttonName);
    tapped_ = false;
}

// ---- look area ----

void TouchLookArea::OnPointerDown(PointerEventData& e) {
    if (isHeld()) return;
    pointer_ = e.pointerId;
}

void TouchLookArea::OnDrag(PointerEventData& e) {
    // Adds up, since several drag events can arrive between two feeds.
    if (e.pointerId == pointer_) moved_ += e.delta;
}

void TouchLookArea::OnPointerUp(PointerEventData& e) {
    if (e.pointerId == pointer_) pointer_ = kNoPointer;  // the last movement is still fed
}

void TouchLookArea::Release() {
    pointer_ = kNoPointer;
    moved_ = {0, 0};
}

void TouchLookArea::FeedInput(InputFrame& frame, const TouchFeed& feed) {
    Vector2 moved = moved_;
    // Cleared before the dead zone test, so movement too short to count is dropped, not saved up
    // for later frames.
    moved_ = {0, 0};
    if (moved.sqrMagnitude() == 0 || moved.magnitude() < deadZone) return;
    // Dividing by the frame time gives a speed: 10 units in 1/60 s at scale 0.006 reads 3.6 with
    // sensitivities of 1, and the same 10 units in 1/30 s reads 1.8.
    float k = dragScale * feed.lookSensitivity / feed.frameSeconds;
    frame.SetAxis(xAxis, moved.x * k * feed.lookSensitivityX);
    frame.SetAxis(yAxis, moved.y * k * feed.lookSensitivityY * (feed.invertY ? -1.0f : 1.0f));
}

// ---- the group ----

void TouchControlsGroup::Follow() {
    const bool touch = engine().input().touchInUse();
    // known_ makes the first call apply the state even if it equals shown_'s initial false.
    if (known_ && touch == shown_) return;
    known_ = true;
    shown_ = touch;
    const Transform& group = transform();
    // Only the children are switched; the group's own object stays active so that Update can bring
    // them back.
    for (int i = 0; i < group.childCount(); ++i) group.GetChild(i).gameObject().SetActive(touch);
}

}  // namespace engine
