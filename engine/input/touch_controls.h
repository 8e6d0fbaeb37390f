#pragma once
// The on-screen controls of a touch screen, as UI components: a floating stick, buttons and a
// drag-to-look area. Each takes pointers through the UI's event routing (so it needs a raycast
// target graphic on its object, which may be fully transparent) and feeds the touch input
// source, which the input registry samples at the start of every frame. Several fingers work
// at once: each control follows the pointer that pressed it.
//
// Lay buttons out beside the look area, not inside it: a drag that starts on a button inside
// the area would become a look and let go of the button.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class TouchControl;

// Owns the touch input source and the controls feeding it.
class TouchInputSystem : public EngineSystem {
  public:
    explicit TouchInputSystem(Engine& engine);
    ~TouchInputSystem() override;

    void Register(TouchControl& control);
    void Unregister(TouchControl& control);

  private:
    class Source : public InputSource {
      public:
        explicit Source(TouchInputSystem& owner) : owner_(owner) {}
        void Feed(InputFrame& frame) override;

      private:
        TouchInputSystem& owner_;
    };
    Engine& engine_;
    Source source_;
    std::vector<Ref<TouchControl>> controls_;
};

// What a control needs to turn its state into input for a frame.
struct TouchFeed {
    float lookSensitivity = 1;
    // The player's own factors per look axis, the same the mouse and the stick take.
    float lookSensitivityX = 1;
    float lookSensitivityY = 1;
    bool invertY = false;
    float frameSeconds = 1.0f / 60.0f;  // over which the fed movement was gathered
};

class TouchControl : public Behaviour {
  public:
    void OnEnable() override;
    void OnDisable() override;
    // Adds this control's state to the frame that is starting.
    virtual void FeedInput(InputFrame& frame, const TouchFeed& feed) = 0;

  protected:
    // The control was switched off or lost its object: forget any pointer.
    virtual void Release() = 0;
};

// A stick that appears where the finger lands inside its own rect and reads the finger's
// offset from there, up to `radius`, as two axes in -1..1.
class OnScreenStick : public TouchControl,
                      public IPointerDownHandler,
                      public IDragHandler,
                      public IPointerUpHandler,
                      public IInitializePotentialDragHandler {
  public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    float radius = 80;      // canvas units for full deflection
    float deadZone = 0.1f;  // fraction of the radius that reads as none
    bool floating = true;   // false: the stick stays where its base is drawn
    // Drawn base and knob; the knob is anchored at the base's centre.
    Ref<RectTransform> background;
    Ref<RectTransform> handle;

    Vector2 value() const { return value_; }
    bool isHeld() const { return pointer_ != kNoPointer; }

    void FeedInput(InputFrame& frame, const TouchFeed& feed) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }

  protected:
    void Release() override;

  private:
    static constexpr int kNoPointer = -1000;
    void Follow(Vector2 position);
    bool restKnown_ = false;
    int pointer_ = kNoPointer;
    Vector2 centre_;
    Vector2 value_;
    Vector2 restPosition_;
};

// A button held while any finger presses it; a tap between two frames still reads as a press.
class OnScreenButton : public TouchControl, public IPointerDownHandler, public IPointerUpHandler {
  public:
    std::string buttonName = "Fire1";
    // Tint of the graphic on the object while held.
    Color pressedColor{0.7f, 0.7f, 0.7f, 1};

    bool isHeld() const { return !pointers_.empty(); }

    void FeedInput(InputFrame& frame, const TouchFeed& feed) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

  protected:
    void Release() override;

  private:
    void Tint();
    std::vector<int> pointers_;
    bool tapped_ = false;
};

// Dragging a finger over it turns the view: the movement per second times `dragScale` reads
// as "Mouse X" and "Mouse Y", with the input layer's look settings applied as for the mouse:
// lookSensitivity, the per-axis lookSensitivityX/Y and invertY.
class TouchLookArea : public TouchControl,
                      public IPointerDownHandler,
                      public IDragHandler,
                      public IPointerUpHandler,
                      public IInitializePotentialDragHandler {
  public:
    std::string xAxis = "Mouse X";
    std::string yAxis = "Mouse Y";
    // Axis units per canvas unit per second of finger movement.
    float dragScale = 0.006f;
    // Movement in a frame shorter than this (canvas units) reads as none.
    float deadZone = 0;

    bool isHeld() const { return pointer_ != kNoPointer; }

    void FeedInput(InputFrame& frame, const TouchFeed& feed) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }

  protected:
    void Release() override;

  private:
    static constexpr int kNoPointer = -1000;
    int pointer_ = kNoPointer;
    Vector2 moved_;
};

// Shows its children while touch is the device the player used last and hides them while it is
// the keyboard, mouse or gamepad, so a desktop player sees no phone controls; the first touch
// brings them back. Put it on the object that holds the on-screen controls.
class TouchControlsGroup : public Behaviour {
  public:
    void OnEnable() override { Follow(); }
    void Update() override { Follow(); }

    bool shown() const { return shown_; }

  private:
    void Follow();
    bool known_ = false;
    bool shown_ = false;
};

}  // namespace engine
