#include "game/level/tutorial.h"

#include <cmath>
#include <string>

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
    Ref<GameObject> shown = PointerOfStep(GameState);
    if (!shown) return;  // an unknown step leaves the pointers as they are
    ShowOnly(shown);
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

void TutorialScript::ShowOnly(const Ref<GameObject>& shown) {
    for (const Ref<GameObject>* pointer :
         {&aimPointer, &zoomPointer, &firePointerLeft, &firePointerRight, &switchWeaponPointer,
          &joystickPointer, &jumpPointer}) {
        SetShown(*pointer, pointer->get() == shown.get());
    }
}

void TutorialScript::HideAllPointers() {
    ShowOnly({});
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
            return Input::GetButtonDown("CycleWeapons");
        default:
            return false;
    }
}

void TutorialProgress::Update() {
    if (DataCentre::isTutorialWatched || !tutorial || !tutorial->hasStarted()) return;
    const int step = tutorial->GameState;
    if (!StepDone(step)) return;
    engine::Log::Info("Tutorial step " + std::to_string(step) + " done");
    if (step < TutorialScript::kLastStep) {
        tutorial->GameState = step + 1;
        return;
    }
    DataCentre::isTutorialWatched = true;
    DataCentre::Save();
    tutorial->HideAllPointers();
    engine::Log::Info("Tutorial watched");
}

void DoubleClickControl::Update() {
    if (!Input::GetMouseButtonDown(0)) return;
    const int previous = counter++;
    if (previous == 0) Invoke("ResetCounter", delay);
    if (previous == 1) {
        counter = 0;
        engine::Log::Info("Double Clikckkc");
    }
}

}  // namespace game
