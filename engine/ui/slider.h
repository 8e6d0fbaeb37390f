#pragma once
// Value controls dragged by a pointer: Slider (a value between min and max) and Scrollbar
// (a 0-to-1 position with a handle of some size). Both keep their fill and handle rects in
// step with the value so the renderer shows it.

#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  public:
    Slider();
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    // Stretched from the start to the value.
    Ref<RectTransform> fillRect;
    // Placed at the value; its parent's rect is the track the pointer moves along.
    Ref<RectTransform> handleRect;
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    // Clamps (and rounds, for whole numbers); fires onValueChanged when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    void OnEnable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }

  private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();
    void FollowPointer(Vector2 position);
    bool horizontal() const;
    bool reversed() const;
    float value_ = 0;
};

class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
  public:
    Scrollbar();
    SliderDirection direction = SliderDirection::LeftToRight;
    // Its parent's rect is the track.
    Ref<RectTransform> handleRect;
    // Steps the value snaps to (0 or 1: continuous).
    int numberOfSteps = 0;
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float size() const { return size_; }
    void SetSize(float s);

    void OnEnable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }

  private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    Rect Track() const;
    float Along(Vector2 p) const;
    float Length(const Rect& r) const;
    bool horizontal() const;
    bool reversed() const;
    void MoveHandleTo(float centre);
    float value_ = 0;
    float size_ = 0.2f;
    float grabOffset_ = 0;  // pointer position minus handle centre, along the track
};

}  // namespace engine
