#pragma once
// Controls the player presses: Selectable (the shared part: interactable flag, selection and
// colour tints of its target graphic), Button, Toggle and ToggleGroup. Sliders and scroll bars
// are in slider.h.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_event.h"

namespace engine {

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
enum class SelectableTransition { None, ColorTint };

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.95f, 0.95f, 0.95f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.95f, 0.95f, 0.95f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;  // real time
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
  public:
    bool interactable = true;
    SelectableTransition transition = SelectableTransition::ColorTint;
    ColorBlock colors;
    // The graphic the tints apply to; the Graphic on the same object when left empty.
    Ref<Graphic> targetGraphic;

    // The interactable flag; a press also needs IsActive (active object, enabled component).
    bool IsInteractable() const { return interactable; }
    bool IsActive() const { return isActiveAndEnabled(); }
    SelectionState currentSelectionState() const;
    bool IsPressed() const { return pressed_ && inside_; }
    bool IsHighlighted() const { return inside_ && !pressed_; }
    // Makes this the event system's selection.
    void Select();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;

  protected:
    // Applies the tint of the current state (at once, or with the configured fade).
    void RefreshState(bool instant);

  private:
    bool pressed_ = false;
    bool inside_ = false;
    bool selected_ = false;
    SelectionState shown_ = SelectionState::Normal;
    bool shownValid_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
  public:
    Button();
    UiEvent<> onClick;

    // A click: runs the handlers when the button is active, enabled and interactable.
    // Returns whether it did.
    bool Press();
    void OnPointerClick(PointerEventData& e) override;
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
  public:
    Toggle();
    // Shown while the toggle is on (faded in and out).
    Ref<Graphic> graphic;
    UiEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Sets the state; fires onValueChanged when it changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    Ref<ToggleGroup> group() const { return group_; }
    void SetGroup(Ref<ToggleGroup> group);

    void Start() override;
    void OnDestroy() override;
    void OnPointerClick(PointerEventData& e) override;

  private:
    void Set(bool on, bool notify);
    void ShowGraphic(bool instant);
    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

// Keeps at most one of its toggles on (exactly one unless allowSwitchOff).
class ToggleGroup : public Behaviour {
  public:
    bool allowSwitchOff = false;

    void Start() override;
    bool AnyTogglesOn() const;
    std::vector<Ref<Toggle>> ActiveToggles() const;
    void SetAllTogglesOff();

    // Called by toggles.
    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    void NotifyToggleOn(Toggle& toggle);

  private:
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
