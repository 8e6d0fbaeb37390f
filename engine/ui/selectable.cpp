/*
 * Turns pointer and selection events into a control state and a colour tint, and builds clicking
 * and on/off behaviour on top. The event methods set flags; RefreshState derives the state from
 * them and fades the target graphic, while Update catches changes that came without an event.
 * Toggle and ToggleGroup call each other: a toggle switched on tells its group, which switches the
 * others off through the same Toggle::Set, so the order of steps there matters.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/ui/ui_system.h"

namespace engine {
namespace {
Color Scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a * k};
}
}  // namespace

// ---- Selectable ----

SelectionState Selectable::currentSelectionState() const {
    // The first match wins: a disabled control never shows as pressed, and a held one whose
    // pointer has left shows Selected if it has the selection.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (IsPressed()) return SelectionState::Pressed;
    if (selected_) return SelectionState::Selected;
    if (inside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    auto events = EventSystem::current();
    // Called from inside a selection change, this would nest a second one, so it gives up.
    if (!events || events->alreadySelecting()) return;
    events->SetSelectedGameObject(Ref<GameObject>(&gameObject()));
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    // The flag may be stale after a time disabled, so the selection is asked for again.
    selected_ = engine().System<UiSystem>().navigation().selected().get() == &gameObject();
    RefreshState(true);
}

void Selectable::OnDisable() {
    // The release or exit may not arrive while disabled; kept flags would show a press or
    // highlight after enabling.
    pressed_ = false;
    inside_ = false;
    // Leave the graphic untinted while the control is off.
    if (transition == SelectableTransition::ColorTint && targetGraphic) {
        targetGraphic->CrossFadeColor(Scaled(colors.normalColor, colors.colorMultiplier), 0, true,
                                      true);
    }
    shownValid_ = false;
}

void Selectable::Update() {
    // `interactable` is a public field that changes without an event, so the state is compared on
    // each update.
    if (!shownValid_ || currentSelectionState() != shown_) RefreshState(false);
}

void Selectable::RefreshState(bool instant) {
    // Recorded before the early return, so a control without a tint does not refresh again on
    // every update.
    shown_ = currentSelectionState();
    shownValid_ = true;
    if (transition != SelectableTransition::ColorTint || !targetGraphic) return;
    Color tint = colors.normalColor;
    switch (shown_) {
        case SelectionState::Normal:
            tint = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            tint = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            tint = colors.pressedColor;
            break;
        case SelectionState::Selected:
            tint = colors.selectedColor;
            break;
        case SelectionState::Disabled:
            tint = colors.disabledColor;
            break;
    }
    targetGraphic->CrossFadeColor(Scaled(tint, colors.colorMultiplier),
                                  instant ? 0 : colors.fadeDuration, true, true);
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) Select();
    pressed_ = true;
    RefreshState(false);
}

void Selectable::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    RefreshState(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    inside_ = true;
    RefreshState(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    inside_ = false;
    RefreshState(false);
}

void Selectable::OnSelect() {
    selected_ = true;
    RefreshState(false);
}

void Selectable::OnDeselect() {
    selected_ = false;
    RefreshState(false);
}

// ---- Button ----

Button::Button() {
    onClick.BindOwner(this, "onClick");
}

bool Button::Press() {
    if (!IsActive() || !IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

// ---- Toggle ----

Toggle::Toggle() {
    onValueChanged.BindOwner(this, "onValueChanged");
}

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
    // Silences this toggle's event only; others that the group switches off still fire theirs.
    Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
    if (!on && isOn_ && group_ && group_->isActiveAndEnabled() && IsActive() &&
        !group_->allowSwitchOff) {
        // A group that may not be empty keeps its last toggle on.
        bool othersOn = false;
        for (auto& t : group_->ActiveToggles()) othersOn = othersOn || t.get() != this;
        if (!othersOn) return;
    }
    if (isOn_ == on) return;
    // Must be set before the group is told. In a group that may not be empty, with A on and B
    // switched on, the group calls A.SetIsOn(false), which finds B on and lets A go. Set later, A
    // would refuse and both would stay on. A's event therefore fires before B's.
    isOn_ = on;
    if (on && group_) group_->NotifyToggleOn(*this);
    ShowGraphic(false);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic(bool instant) {
    if (graphic) graphic->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::SetGroup(Ref<ToggleGroup> group) {
    // Leaves the old group before joining the new one; a toggle that joins while on switches the
    // others off.
    if (group_) group_->UnregisterToggle(*this);
    group_ = group;
    if (group_) {
        group_->RegisterToggle(*this);
        if (isOn_) group_->NotifyToggleOn(*this);
    }
}

void Toggle::Start() {
    ShowGraphic(true);
}

void Toggle::OnDestroy() {
    if (group_) group_->UnregisterToggle(*this);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActive() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

// ---- ToggleGroup ----

void ToggleGroup::Start() {
    if (allowSwitchOff || AnyTogglesOn()) return;
    for (auto& t : toggles_) {
        if (t) {
            t->SetIsOn(true);
            return;
        }
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(),
                       [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

std::vector<Ref<Toggle>> ToggleGroup::ActiveToggles() const {
    std::vector<Ref<Toggle>> out;
    for (auto& t : toggles_) {
        if (t && t->isOn()) out.push_back(t);
    }
    return out;
}

void ToggleGroup::SetAllTogglesOff() {
    // Without this, Toggle::Set would refuse to switch off the last toggle that is on.
    bool saved = allowSwitchOff;
    allowSwitchOff = true;
    for (auto& t : toggles_) {
        if (t) t->SetIsOn(false);
    }
    allowSwitchOff = saved;
}

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    for (auto& t : toggles_) {
        if (t.get() == &toggle) return;
    }
    toggles_.emplace_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    // Also drops references to toggles that are gone.
    std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return !t || t.get() == &toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle) {
    for (auto& t : toggles_) {
        // Switching off does not notify the group again, so the recursion ends here.
        if (t && t.get() != &toggle && t->isOn()) t->SetIsOn(false);
    }
}

}  // namespace engine
