#pragma once
// Menus by keyboard and gamepad: the arrow keys move the selection to the nearest control in
// that direction, Return presses the selected one. Only controls a player could press take
// part: active, enabled, interactable selectables on screen-space canvases, not covered by
// other UI at their centre, on the topmost canvas that has any. With nothing selected (or the
// selection gone) the first press selects the first of them in hierarchy order and does
// nothing else. On a selected slider or scroll bar, the arrows along it change its value.
//
// The selection is the event system's when the scene has one, else the UI's own. Held arrows
// repeat after a pause, in real time (menus run at time scale 0). The gamepad source turns
// its d-pad, left stick and south button into these keys while the game is in its menus.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Engine;
class GameObject;
class Selectable;
class UiSystem;

enum class MoveDirection { Left, Right, Up, Down };

class SelectionNavigator {
  public:
    SelectionNavigator(Engine& engine, UiSystem& ui);

    // Off while the game has the keys (the desktop program turns it off during play).
    bool enabled = true;
    // Real seconds a held arrow waits before repeating, then between repeats.
    float repeatDelay = 0.45f;
    float repeatInterval = 0.12f;

    // Reads this frame's keys and acts on them; the UiSystem calls it once per frame.
    void Step();

    // One move or press by hand; true when the selection or a control changed.
    bool Move(MoveDirection direction);
    bool Submit();

    // The selected object, whether a player could press it now or not.
    Ref<GameObject> selected() const;
    // Whether a press at the object's centre would land on it (nothing covers it).
    bool Uncovered(const GameObject& object) const;
    void Select(Ref<GameObject> object);

  private:
    struct Candidate {
        Selectable* selectable = nullptr;
        Vector2 centre;
        int canvasOrder = 0;
    };
    // Fills candidates_ with what a player could press now, on the topmost canvas only.
    void Collect();
    const Candidate* Find(const GameObject* object) const;
    bool Adjust(Selectable& control, MoveDirection direction);
    bool DirectionHeld(MoveDirection direction) const;

    Engine& engine_;
    UiSystem& ui_;
    std::vector<Candidate> candidates_;  // reused between presses
    Ref<GameObject> ownSelection_;       // used when the scene has no event system
    bool held_[4] = {};
    double nextRepeat_[4] = {};
};

}  // namespace engine
