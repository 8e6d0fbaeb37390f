/*
 * Turns anchors, pivots, sizes and Transform positions into frames in canvas space. Frames are
 * computed on demand: FrameOf finds the layout root, then FrameBelow climbs to it and applies
 * ChildFrame once per level on the way back down. A caller that walks a tree downwards can hand
 * each frame to ChildFrame itself and save the repeated climb.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// The part of a rect inside another; empty (zero size) when they do not meet.
Rect Intersect(const Rect& a, const Rect& b) {
    const Vector2 lo{std::max(a.xMin(), b.xMin()), std::max(a.yMin(), b.yMin())};
    const Vector2 hi{std::min(a.xMax(), b.xMax()), std::min(a.yMax(), b.yMax())};
    // Rects that do not meet give hi below lo, so the max clamps the size to zero: x spans 0..10
    // and 20..30 give lo 20, hi 10 and width 0.
    return Rect::MinMax(lo, {std::max(lo.x, hi.x), std::max(lo.y, hi.y)});
}

Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}
Vector2 XY(Vector3 v) {
    return {v.x, v.y};
}

// The climb goes on past the first canvas found, so a nested canvas is laid out inside the
// outermost one. Without a canvas the topmost ancestor is the root.
const Transform& LayoutRoot(const Transform& node) {
    const Transform* top = &node;
    const Transform* outermostCanvas = nullptr;
    for (const Transform* t = &node; t != nullptr; t = t->parent()) {
        top = t;
        if (Canvas::On(t->gameObject()) != nullptr) outermostCanvas = t;
    }
    return outermostCanvas != nullptr ? *outermostCanvas : *top;
}

CanvasFrame RootFrame(const Transform& root) {
    CanvasFrame f;
    Canvas* canvas = Canvas::On(root.gameObject());
    if (canvas != nullptr && !canvas->isScreenSpace()) {
        // World space: the canvas's own rect, placed by its Transform, in its own units.
        RectTransform* rt = RectTransform::On(root.gameObject());
        Vector2 size = rt != nullptr ? rt->sizeDelta : Vector2{100, 100};
        Vector2 pivot = rt != nullptr ? rt->pivot : Vector2{0.5f, 0.5f};
        f.origin = XY(root.localPosition());
        f.scale = XY(root.localScale());
        f.local = Rect(-size.x * pivot.x, -size.y * pivot.y, size.x, size.y);
        return f;
    }
    // Screen space, or no canvas at all: the root's own Transform is ignored. A 1280x720 canvas
    // has its origin at (640, 360) and a local rect from (-640, -360) to (640, 360).
    Vector2 size = root.engine().System<UiSystem>().canvasSize();
    f.origin = size * 0.5f;
    f.local = Rect(-size.x * 0.5f, -size.y * 0.5f, size.x, size.y);
    return f;
}

CanvasFrame FrameBelow(const Transform& node, const Transform& root) {
    if (&node == &root || node.parent() == nullptr) return RootFrame(node);
    return RectTransform::ChildFrame(node, FrameBelow(*node.parent(), root));
}

}  // namespace

Rect CanvasFrame::CanvasRect() const {
    // A negative scale swaps the corners, so they are sorted again to keep width and height
    // positive.
    Vector2 a = ToCanvas(local.min());
    Vector2 b = ToCanvas(local.max());
    return Rect::MinMax({std::min(a.x, b.x), std::min(a.y, b.y)},
                        {std::max(a.x, b.x), std::max(a.y, b.y)});
}

Vector2 CanvasFrame::ToLocal(Vector2 p) const {
    // A scale of nearly zero has no inverse; such an axis maps to 0 instead of infinity.
    auto div = [](float v, float s) { return std::fabs(s) > 1e-6f ? v / s : 0.0f; };
    return {div(p.x - origin.x, scale.x), div(p.y - origin.y, scale.y)};
}

void RectTransform::SetCanvasPosition(Vector2 canvasPoint) {
    const Transform* parent = transform().parent();
    if (parent == nullptr) {
        SetAnchoredPosition(canvasPoint);
        return;
    }
    CanvasFrame parentFrame = FrameOf(*parent);
    const Rect& r = parentFrame.local;
    Vector2 anchorLo = r.min() + Mul(r.size(), anchorMin);
    Vector2 anchorHi = r.min() + Mul(r.size(), anchorMax);
    // Undoes the placement in PlacedChildFrame, so both must compute the same reference. With a
    // parent spanning -100..100 and both anchors at 0, the reference is -100, and a point at local
    // 30 is stored as 130.
    Vector2 reference = anchorLo + Mul(anchorHi - anchorLo, pivot);
    SetAnchoredPosition(parentFrame.ToLocal(canvasPoint) - reference);
}

Vector2 RectTransform::anchoredPosition() const {
    return XY(transform().localPosition());
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    Vector3 p = transform().localPosition();
    transform().SetLocalPosition({position.x, position.y, p.z});
}

void RectTransform::Set(Vector2 anchorMinValue, Vector2 anchorMaxValue, Vector2 anchored,
                        Vector2 size, Vector2 pivotValue) {
    anchorMin = anchorMinValue;
    anchorMax = anchorMaxValue;
    pivot = pivotValue;
    sizeDelta = size;
    SetAnchoredPosition(anchored);
}

// Sharing one point between anchor and pivot makes the offset a margin: at {1, 1}, an offset of
// {-10, -10} leaves 10 units to the top and right edges.
void RectTransform::Anchor(Vector2 at, Vector2 anchored, Vector2 size) {
    Set(at, at, anchored, size, at);
}

void RectTransform::Stretch() {
    Set({0, 0}, {1, 1}, {0, 0}, {0, 0});
}

Rect RectTransform::rect() const {
    return frame().local;
}

Rect RectTransform::GetWorldRect() const {
    return frame().CanvasRect();
}

CanvasFrame RectTransform::frame() const {
    return FrameOf(transform());
}

CanvasFrame RectTransform::ChildFrame(const Transform& child, const CanvasFrame& parentFrame) {
    CanvasFrame f = PlacedChildFrame(child, parentFrame);
    f.clipped = parentFrame.clipped;
    f.clip = parentFrame.clip;
    if (RectMask2D::On(child.gameObject()) != nullptr) {
        const Rect own = f.CanvasRect();
        // Nested masks can only shrink the clip. The first mask must not intersect, because the
        // clip it inherits is still the empty default.
        f.clip = f.clipped ? Intersect(f.clip, own) : own;
        f.clipped = true;
    }
    return f;
}

CanvasFrame RectTransform::PlacedChildFrame(const Transform& child,
                                            const CanvasFrame& parentFrame) {
    CanvasFrame f;
    Vector2 position = XY(child.localPosition());
    Vector2 scale = XY(child.localScale());
    f.scale = Mul(parentFrame.scale, scale);
    const Rect& parentRect = parentFrame.local;
    if (const RectTransform* rt = On(child.gameObject())) {
        Vector2 anchorLo = parentRect.min() + Mul(parentRect.size(), rt->anchorMin);
        Vector2 anchorHi = parentRect.min() + Mul(parentRect.size(), rt->anchorMax);
        // Anchors 0.25 and 0.75 in a parent 200 wide span 100; a sizeDelta of 20 makes the width
        // 120.
        Vector2 size = (anchorHi - anchorLo) + rt->sizeDelta;
        Vector2 reference = anchorLo + Mul(anchorHi - anchorLo, rt->pivot);
        f.origin = parentFrame.ToCanvas(reference + position);
        f.local = Rect(-size.x * rt->pivot.x, -size.y * rt->pivot.y, size.x, size.y);
        return f;
    }
    // A plain object groups its children inside the parent's rect, shifted by its position.
    f.origin = parentFrame.ToCanvas(position);
    auto toLocal = [](float v, float s) { return std::fabs(s) > 1e-6f ? v / s : 0.0f; };
    // Undoing the shift and scale keeps the parent's rect in place for the children. With a parent
    // spanning -100..100, position 20 and scale 2, the local rect starts at -60 and is 100 wide,
    // which maps back to -100..100.
    Vector2 lo = parentRect.min() - position;
    f.local = Rect(toLocal(lo.x, scale.x), toLocal(lo.y, scale.y),
                   toLocal(parentRect.width, scale.x), toLocal(parentRect.height, scale.y));
    return f;
}

CanvasFrame RectTransform::FrameOf(const Transform& node) {
    return FrameBelow(node, LayoutRoot(node));
}

RectTransform* RectTransform::On(const GameObject& go) {
    return go.ComponentOfExactType<RectTransform>();
}

}  // namespace engine
