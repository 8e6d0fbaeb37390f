#pragma once
// Layout of UI objects. Canvas space is the virtual 1280x720 canvas scaled to the screen
// (UiSystem::canvasSize()): origin at the bottom-left corner, +Y up, in canvas units.
//
// A RectTransform sits beside the object's Transform. Its rectangle is placed inside the
// parent's rectangle by anchors (fractions of the parent rect), a pivot (fraction of its own
// rect) and sizeDelta (size beyond the anchor span). The anchored position, the offset of the
// pivot from the anchor point, is the Transform's local x/y, so moving the Transform moves the
// rect; the Transform's local x/y scale scales the rect about its pivot and everything inside
// it. Rotation is not taken into account (UI rects stay axis-aligned).

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    static constexpr Rect MinMax(Vector2 min, Vector2 max) {
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 min() const { return {x, y}; }
    constexpr Vector2 max() const { return {x + width, y + height}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included on the min side, excluded on the max side, so neighbours never share a point.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax();
    }
    constexpr bool operator==(const Rect&) const = default;
};

// Where a node's local rect sits in canvas space: canvas = origin + local * scale.
struct CanvasFrame {
    Vector2 origin;
    Vector2 scale = Vector2::one();
    Rect local;  // in the node's own units, relative to its pivot
    // Below a RectMask2D the node is seen only inside `clip` (canvas space).
    bool clipped = false;
    Rect clip;

    Vector2 ToCanvas(Vector2 localPoint) const {
        return {origin.x + localPoint.x * scale.x, origin.y + localPoint.y * scale.y};
    }
    Vector2 ToLocal(Vector2 canvasPoint) const;
    Rect CanvasRect() const;
    // Whether a canvas point is where the node can be seen (and pointed at).
    bool Shows(Vector2 canvasPoint) const { return !clipped || clip.Contains(canvasPoint); }
};

class RectTransform final : public Component {
  public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};

    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);

    // Convenience for builders: anchors, pivot, position and size in one call.
    void Set(Vector2 anchorMinValue, Vector2 anchorMaxValue, Vector2 anchored, Vector2 size,
             Vector2 pivotValue = {0.5f, 0.5f});
    // Anchors and pivot at one point of the parent (e.g. {0, 0} the bottom-left corner).
    void Anchor(Vector2 at, Vector2 anchored, Vector2 size);
    // Fills the parent rect (anchors 0..1, no size beyond it).
    void Stretch();
    // Moves the pivot to a canvas point (keeping anchors and size).
    void SetCanvasPosition(Vector2 canvasPoint);

    // The rect in its own units, relative to the pivot (like the layout sees it).
    Rect rect() const;
    // The rect in canvas space, used for hit tests and drawing.
    Rect GetWorldRect() const;
    Rect GetCanvasRect() const { return GetWorldRect(); }
    CanvasFrame frame() const;

    // The frame a child of `parent` gets, given the parent's frame (RectTransform or not); a
    // mask on the child narrows the clip of the child and all below it to the child's rect.
    static CanvasFrame ChildFrame(const Transform& child, const CanvasFrame& parentFrame);
    // The frame of any object: walks up to its root canvas.
    static CanvasFrame FrameOf(const Transform& node);
    // The RectTransform on an object, or null; cheaper than GetComponent (layout asks often).
    static RectTransform* On(const GameObject& go);

  private:
    // ChildFrame's placement, before any clip.
    static CanvasFrame PlacedChildFrame(const Transform& child, const CanvasFrame& parentFrame);
};

}  // namespace engine
