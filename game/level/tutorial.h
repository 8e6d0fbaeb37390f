#pragma once
// The tutorial: pointers over the HUD at the control of the current step, shown until the
// player has watched the tutorial once; and a double-tap detector.

#include "engine/core/engine.h"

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
    void ShowOnly(const engine::Ref<engine::GameObject>& shown);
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
