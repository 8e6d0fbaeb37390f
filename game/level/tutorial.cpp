/*
 * Walks the player through steps 0 to 5 by showing one pointer at a time. GameState in
 * TutorialScript is the shared step: TutorialProgress polls the input and raises it, and
 * TutorialScript notices the change in its own Update and switches the pointers. Each
 * TutorialPointer separately words its label and chooses its place, redoing both when the input
 * device or the bindings change. The watched flag in DataCentre stops both progress and display.
 * DoubleClickControl stands apart and counts taps.
 */
#include "game/level/tutorial.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/progress/data_centre.h"

namespace game {

using engine::GameObject;
using engine::Input;
using engine::Ref;

namespace {
// How far the stick must be pushed to count as moving.
constexpr float kMoveThreshold = 0.5f;

void SetShown(const Ref<GameObject>& pointer, bool shown) {
    if (pointer) pointer->SetActive(shown);
}
}  // namespace

void TutorialScript::OnEnable() {
    HideAllPointers();
}

void TutorialScript::Start() {
    GameState = 0;
}

void TutorialScript::Update() {
    if (DataCentre::isTutorialWatched) return;
    if (GameState == shownStep_) return;
    Ref<GameObject> shown = PointerOfStep(GameState);
    // shownStep_ is not updated here, so the lookup is repeated each frame until the step has a
    // pointer.
    if (!shown) return;  // an unknown step leaves the pointers as they are
    ShowOnly(shown);
    shownStep_ = GameState;
}

Ref<GameObject> TutorialScript::PointerOfStep(int step) const {
    switch (step) {
        case 0:
            return aimPointer;
        case 1:
            return joystickPointer;
        case 2:
            return zoomPointer;
        case 3:
            return firePointerRight;
        case 4:
            return switchWeaponPointer;
        case 5:
            return joystickPointer;
        default:
            return {};
    }
}

// Compares object identity, which lets joystickPointer serve both step 1 and step 5. With an empty
// `shown` every pointer that is set gets hidden; an unset one compares equal to it, but SetShown
// skips it.
void TutorialScript::ShowOnly(const Ref<GameObject>& shown) {
    for (const Ref<GameObject>* pointer :
         {&aimPointer, &zoomPointer, &firePointerLeft, &firePointerRight, &switchWeaponPointer,
          &joystickPointer, &jumpPointer}) {
        SetShown(*pointer, pointer->get() == shown.get());
    }
}

void TutorialScript::HideAllPointers() {
    ShowOnly({});
    // Forgetting the step makes the next Update show its pointer again, unless the tutorial has
    // been watched.
    shownStep_ = kNoStepShown;
}

// ---- TutorialPointer ----

void TutorialPointer::OnEnable() {
    Refresh();
}

void TutorialPointer::Update() {
    const engine::InputSystem& input = engine().input();
    // shownOnce_ forces the first refresh: the initial device_ and bindingsRevision_ could happen
    // to match the real ones while the label is still unset.
    if (shownOnce_ && input.lastDevice() == device_ &&
        input.bindingsRevision() == bindingsRevision_)
        return;
    Refresh();
}

std::string TutorialPointer::TextFor(engine::InputDevice device) const {
    if (device == engine::InputDevice::Touch) return touchHint.empty() ? action : touchHint;
    // Each input's control once, in order: "W A S D", but "left stick" for all four directions.
    std::vector<std::string> names;
    for (const std::string& input : inputs) {
        // An input without a control on this device gives an empty name and is left out. With
        // action "Move" and four inputs that all name "left stick", the result is "Move: left
        // stick".
        std::string name = engine().input().ControlName(input, device);
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    if (names.empty()) return action;  // nothing bound: the action alone
    std::string text = action + ":";
    for (const std::string& name : names) text += " " + name;
    return text;
}

void TutorialPointer::Refresh() {
    const engine::InputSystem& input = engine().input();
    device_ = input.lastDevice();
    bindingsRevision_ = input.bindingsRevision();
    shownOnce_ = true;
    if (label) label->text = TextFor(device_);
    if (device_ == engine::InputDevice::Touch) {
        PlaceForTouch();
    } else {
        PlaceForDesktop();
    }
}

namespace {

// Both sides must be tested: for rects apart on both axes, w = -2 and h = -3 would multiply to a
// false overlap of 6.
float OverlapArea(const engine::Rect& a, const engine::Rect& b) {
    const float w = std::min(a.max().x, b.max().x) - std::max(a.min().x, b.min().x);
    const float h = std::min(a.max().y, b.max().y) - std::max(a.min().y, b.min().y);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

// The score PlaceForTouch minimises; 0 means nothing is in the way. Covering 100 square units of
// the taught control counts as 400, the same area of a neighbour as 100. Needs touchControl to be
// set, which the caller checks.
float TutorialPointer::CoveredControls(const engine::Rect& rect) const {
    // Hiding the control it teaches is worse than covering a neighbour.
    constexpr float kOwnControlWeight = 4;
    float covered = kOwnControlWeight * OverlapArea(rect, touchControl->GetWorldRect());
    if (!touchControls) return covered;
    const engine::Transform& all = touchControls->transform();
    float screenArea = 0;
    if (auto area = touchControls->GetComponent<engine::RectTransform>()) {
        const engine::Rect r = area->GetWorldRect();
        screenArea = r.width * r.height;
    }
    for (int i = 0; i < all.childCount(); ++i) {
        const engine::Transform& child = all.GetChild(i);
        // The control itself (or the stick zone holding its base) is not in the way.
        if (touchControl->transform().IsChildOf(child)) continue;
        auto other = child.gameObject().GetComponent<engine::RectTransform>();
        if (!other) continue;
        // With a 1280 by 720 area the limit is 921600 / 6 = 153600, so a 400 by 400 zone (160000)
        // is ignored and a 100 by 100 button counts. If the holder has no RectTransform,
        // screenArea stays 0 and nothing is ignored for its size.
        const engine::Rect r = other->GetWorldRect();
        // Zones as big as the look area are drawn clear: the pointer may stand on them.
        if (screenArea > 0 && r.width * r.height > screenArea / 6) continue;
        covered += OverlapArea(rect, r);
    }
    return covered;
}

void TutorialPointer::PlaceForTouch() {
    auto rect = GetComponent<engine::RectTransform>();
    if (!rect || !touchControl) return;  // no control to point at: it stays where it was laid out
    // Kept once, before the first move. A later touch refresh would otherwise record the touch
    // place as the desktop one.
    if (!desktopPlaceKept_) {
        desktopPosition_ = rect->anchoredPosition();
        desktopSize_ = rect->sizeDelta;
        desktopPlaceKept_ = true;
    }
    // The size is set before it is measured, since all the candidate corners below depend on it.
    rect->sizeDelta = touchSize;
    const engine::Vector2 size = rect->GetWorldRect().size();
    const engine::Rect control = touchControl->GetWorldRect();
    engine::Rect screen = engine::Rect::MinMax({0, 0}, {1280, 720});
    if (const engine::Transform* parent = transform().parent()) {
        if (auto area = parent->gameObject().GetComponent<engine::RectTransform>())
            screen = area->GetWorldRect();
    }
    // Beside the control, the first of above, towards the middle of the screen, below and away
    // from it that covers no other control; failing that, the one covering least.
    const bool rightHalf = control.center().x > screen.center().x;
    const float midX = control.center().x - size.x * 0.5f;
    const float midY = control.center().y - size.y * 0.5f;
    // These are lower-left corners. For a control spanning x 1000 to 1100, a gap of 10 and a
    // pointer 250 wide, leftX is 740 and rightX is 1110.
    const float leftX = control.min().x - touchGap - size.x;
    const float rightX = control.max().x + touchGap;
    const engine::Vector2 corners[] = {
        {midX, control.max().y + touchGap},
        {rightHalf ? leftX : rightX, midY},
        {midX, control.min().y - touchGap - size.y},
        {rightHalf ? rightX : leftX, midY},
    };
    engine::Vector2 best = corners[0];
    // Negative means no candidate has been measured yet, so the first one is always taken. After
    // that the comparison is strict, and a tie keeps the earlier, preferred side.
    float bestCovered = -1;
    for (engine::Vector2 corner : corners) {
        // Clamping can push the pointer back over its own control, which the own-control weight
        // then penalises. The inner max keeps the upper bound from falling below the lower one
        // when the pointer is larger than the area, a case std::clamp does not allow.
        corner.x =
            std::clamp(corner.x, screen.min().x, std::max(screen.min().x, screen.max().x - size.x));
        corner.y =
            std::clamp(corner.y, screen.min().y, std::max(screen.min().y, screen.max().y - size.y));
        const float covered = CoveredControls(engine::Rect::MinMax(corner, corner + size));
        if (bestCovered < 0 || covered < bestCovered) {
            best = corner;
            bestCovered = covered;
        }
        if (covered <= 0) break;
    }
    // Turns the lower-left corner into the pivot's position: a 250 by 40 pointer with its pivot at
    // 0.5, 0.5 is set 125 right of and 20 above the corner.
    rect->SetCanvasPosition(best + engine::Vector2(size.x * rect->pivot.x, size.y * rect->pivot.y));
}

void TutorialPointer::PlaceForDesktop() {
    if (!desktopPlaceKept_) return;  // never moved
    if (auto rect = GetComponent<engine::RectTransform>()) {
        rect->sizeDelta = desktopSize_;
        rect->SetAnchoredPosition(desktopPosition_);
    }
}

bool TutorialProgress::StepDone(int step) {
    switch (step) {
        case 0:
            return Input::GetButtonDown("Aim");
        case 1:
        case 5:
            return std::fabs(Input::GetAxis("Horizontal")) > kMoveThreshold ||
                   std::fabs(Input::GetAxis("Vertical")) > kMoveThreshold;
        case 2:
            return Input::GetButtonDown("Fire2");
        case 3:
            return Input::GetButtonDown("Fire1");
        case 4:
            // A keyboard's Q and E and the wheel cycle through the axis, not the button.
            return Input::GetButtonDown("CycleWeapons") || Input::GetAxis("CycleWeapons") != 0;
        default:
            return false;
    }
}

void TutorialProgress::Update() {
    // TutorialScript::Start resets GameState to 0, so a step counted before it has run would be
    // lost.
    if (DataCentre::isTutorialWatched || !tutorial || !tutorial->hasStarted()) return;
    const int step = tutorial->GameState;
    // At most one step is completed per frame, so an input that would also satisfy the next step
    // is not tested against it until the next frame.
    if (!StepDone(step)) return;
    engine::Log::Info("Tutorial step " + std::to_string(step) + " done");
    if (step < TutorialScript::kLastStep) {
        tutorial->GameState = step + 1;
        return;
    }
    // Set before the pointers are hidden: HideAllPointers forgets the shown step, and without the
    // flag TutorialScript::Update would show the last pointer again.
    DataCentre::isTutorialWatched = true;
    DataCentre::Save();
    tutorial->HideAllPointers();
    engine::Log::Info("Tutorial watched");
}

void DoubleClickControl::Update() {
    if (!Input::GetMouseButtonDown(0)) return;
    // The old count tells the taps apart: 0 is a first tap, which opens the window by scheduling
    // ResetCounter; 1 is a second tap inside it, which completes the pair and clears the count.
    const int previous = counter++;
    if (previous == 0) Invoke("ResetCounter", delay);
    if (previous == 1) {
        counter = 0;
        engine::Log::Info("Double Clikckkc");
    }
}

}  // namespace game
