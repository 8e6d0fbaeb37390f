#pragma once
// The tutorial: pointers over the HUD at the control of the current step, shown until the
// player has watched the tutorial once, each naming the control the player actually has; and a
// double-tap detector.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace engine {
class RectTransform;
struct Rect;
class Text;
}  // namespace engine

namespace game {

// Shows exactly the pointer of step GameState while the tutorial has not been watched.
class TutorialScript : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> aimPointer;
    engine::Ref<engine::GameObject> zoomPointer;
    engine::Ref<engine::GameObject> firePointerLeft;
    engine::Ref<engine::GameObject> firePointerRight;
    engine::Ref<engine::GameObject> switchWeaponPointer;
    engine::Ref<engine::GameObject> joystickPointer;
    engine::Ref<engine::GameObject> jumpPointer;
    int GameState = 0;  // tutorial step, 0 to 5

    static constexpr int kLastStep = 5;

    void OnEnable() override;
    void Start() override;
    void Update() override;

    // The pointer of a step; empty for a value outside 0..5.
    engine::Ref<engine::GameObject> PointerOfStep(int step) const;
    void HideAllPointers();

  private:
    static constexpr int kNoStepShown = -1;
    void ShowOnly(const engine::Ref<engine::GameObject>& shown);
    // The pointers are set when the step changes, not every frame.
    int shownStep_ = kNoStepShown;
};

// On a tutorial pointer: says which control does its step, in the words of the device the
// player is on. With keyboard and mouse or a pad the label names the bound keys or buttons
// ("Aim: right mouse button", "Aim: LT") and follows a rebind; on a touch screen the pointer
// moves next to the on-screen control it teaches and says `touchHint` instead of naming keys.
class TutorialPointer : public engine::Behaviour {
  public:
    std::string action;               // what the step teaches: "Aim", "Move"
    std::vector<std::string> inputs;  // the game inputs doing it, named in this order
    std::string touchHint;            // the label on a touch screen: "Hold to aim"
    engine::Ref<engine::Text> label;
    engine::Ref<engine::RectTransform> touchControl;  // pointed at on a touch screen
    // The object holding the on-screen controls: the pointer keeps clear of the others.
    engine::Ref<engine::GameObject> touchControls;
    // Canvas units between the pointer and the touch control beside it.
    float touchGap = 10;
    // Its size on a touch screen, where it stands among the controls.
    engine::Vector2 touchSize{250, 40};

    void OnEnable() override;
    // Redoes the pointer only when the device in use or the bindings changed.
    void Update() override;

    // The label for a device; it builds a string, so it is made only on a change.
    std::string TextFor(engine::InputDevice device) const;

  private:
    void Refresh();
    void PlaceForTouch();
    void PlaceForDesktop();
    // Canvas area of the other on-screen controls a rect would cover.
    float CoveredControls(const engine::Rect& rect) const;
    bool shownOnce_ = false;
    engine::InputDevice device_ = engine::InputDevice::Touch;
    std::uint64_t bindingsRevision_ = 0;
    // Where the layout put it: its place whenever touch is not in use.
    bool desktopPlaceKept_ = false;
    engine::Vector2 desktopPosition_;
    engine::Vector2 desktopSize_;
};

// Moves the tutorial on when the player uses the control its pointer shows: aim, move, zoom,
// fire, switch weapon, move. After the last step the tutorial counts as watched and is saved,
// so it never shows again.
class TutorialProgress : public engine::Behaviour {
  public:
    engine::Ref<TutorialScript> tutorial;

    void Update() override;

    // Whether the player used the control of this step in this frame.
    static bool StepDone(int step);
};

// Counts taps of the primary pointer; two within `delay` seconds are a double tap.
class DoubleClickControl : public engine::Behaviour {
  public:
    float delay = 0;  // seconds of game time for the second tap

    void Update() override;
    int tapsInWindow() const { return counter; }

    MESSAGE_TABLE(DoubleClickControl, engine::Behaviour,
                  Receiver("ResetCounter", &DoubleClickControl::ResetCounter))

  private:
    void ResetCounter() { counter = 0; }
    int counter = 0;
};

// Placed on the tutorial HUD and its stick graphic; they carry no behaviour of their own.
class TutorialHUDScript : public engine::Behaviour {};

class JoystickRotator : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> walk;
    engine::Ref<engine::GameObject> run;
};

}  // namespace game
