#pragma once
// UiSystem: per-engine owner of the UI. It scales the virtual canvas to the screen, keeps the
// canvases and event systems, routes pointers (hit test, enter/exit, press, click, drag) and
// feeds the immediate-mode GUI pass with the frame's pointer events.
//
// Pointer calls are handled at once, in the order made, with canvas-space positions; the
// desktop program converts window pixels with ScreenToCanvas. A pointer press also reads as
// mouse button 0 in the input registry from the next frame, as on a touch screen.

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/gui.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selection_navigation.h"

namespace engine {

class Canvas;
class Graphic;

// Window size in pixels, for code that lays out in pixels (the immediate-mode GUI).
class Screen {
  public:
    static int width();
    static int height();
};

class UiSystem : public EngineSystem {
  public:
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;

    // ---- screen and canvas scaling ----
    // The canvas is the reference resolution scaled by one factor to the screen, blending
    // width and height on a log scale (0 follows width, 1 height).
    Vector2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;
    void SetScreenSize(Vector2 pixels);
    Vector2 screenSize() const { return screen_; }
    float scaleFactor() const;
    Vector2 canvasSize() const;
    // Window pixels (origin top-left, +Y down) to canvas space and back.
    Vector2 ScreenToCanvas(Vector2 pixel) const;
    Vector2 CanvasToScreen(Vector2 canvasPoint) const;

    // ---- pointers (canvas space) ----
    // Each returns whether the pointer is over a UI raycast target, so the program can keep
    // such presses away from game input.
    bool PointerDown(int pointerId, Vector2 position);
    bool PointerMove(int pointerId, Vector2 position);
    bool PointerUp(int pointerId, Vector2 position);
    // Lifts every pointer that is down (the window lost focus, a scene is changing).
    void ReleaseAllPointers();
    bool IsPointerDown(int pointerId) const;
    // The object the pointer is over now (for hover highlights), or empty.
    Ref<GameObject> hoveredObject(int pointerId) const;
    bool IsPointerOverUi(Vector2 position);

    // The topmost raycast target under the point on a screen-space canvas, or empty.
    Ref<Graphic> Raycast(Vector2 position);
    // Every enabled graphic on an enabled canvas, back to front (the drawing order): canvases
    // by sorting order, then each canvas depth first in sibling order. fn gets the graphic
    // and its canvas-space frame. Pointers given to fn are valid during the call only.
    void ForEachGraphicInDrawOrder(const std::function<void(Graphic&, const CanvasFrame&)>& fn);

    // ---- the headless runner's hands ----
    // Clicks the active object of that name the way a player would: a press and release at
    // the centre of its rect. False (with a log line saying why) when there is no such object,
    // nothing on it takes clicks, another control covers it, or it is not interactable.
    bool ClickByName(std::string_view name);
    // Sets a slider or scroll bar by object name, firing its change event. False when there is
    // none or it is not interactable.
    bool SetSliderByName(std::string_view name, float value);
    bool SetScrollbarByName(std::string_view name, float value);

    // ---- selection and GUI ----
    Ref<EventSystem> currentEventSystem() const;
    ImmediateGui& gui() { return gui_; }
    // Arrow keys and Return over the menus; also keeps the selection of scenes without an
    // event system.
    SelectionNavigator& navigation() { return navigation_; }

    // ---- registration (called by the components) ----
    void RegisterCanvas(Canvas& canvas);
    void UnregisterCanvas(Canvas& canvas);
    void RegisterEventSystem(EventSystem& events);
    void UnregisterEventSystem(EventSystem& events);

    void AfterUpdate(float) override;
    void AfterLateUpdate(float) override;
    void OnComponentRemoved(Component& c) override;

  private:
    friend class SelectionNavigator;  // walks the canvases in drawing order
    struct PointerState {
        bool used = false;
        bool down = false;
        PointerEventData data;
    };
    struct CanvasEntry {
        Ref<Canvas> canvas;
        long order;  // enable order, the tie-breaker
    };
    // Feeds the press state to the input registry as mouse button 0.
    class PressSource : public InputSource {
      public:
        explicit PressSource(UiSystem& ui) : ui_(ui) {}
        void Feed(InputFrame& frame) override;

      private:
        UiSystem& ui_;
    };

    PointerState& Slot(int pointerId);
    const PointerState* FindSlot(int pointerId) const;
    Ref<GameObject> HitObject(Vector2 position);
    void Hover(PointerState& p, Ref<GameObject> enter);
    void SortCanvases();
    void QueueGuiEvent(GuiPointerEvent::Type type, int pointerId, Vector2 canvasPoint);

    Engine& engine_;
    Vector2 screen_{1280, 720};
    std::array<PointerState, 16> pointers_;
    std::vector<CanvasEntry> canvases_;
    long nextCanvasOrder_ = 0;
    std::vector<Ref<EventSystem>> eventSystems_;
    ImmediateGui gui_;
    SelectionNavigator navigation_;
    PressSource pressSource_;
    bool pressedSinceFeed_ = false;
    Vector2 lastPointer_;
    bool hasPointer_ = false;
};

}  // namespace engine
