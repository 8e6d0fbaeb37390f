#pragma once
// The carousel scroll view: a row (or column) of entries that slides along its axis, each entry
// placed, scaled and put in drawing order by curves of its offset from the centre (in entries:
// 0 at the centre, -1 the neighbour before it, ...). A click tweens an entry to the centre; a
// drag moves the row and, when it ends, the nearest entry tweens to the centre.
//
// The entries are the children of `content` that carry an ICarouselItem, taken in sibling
// order when the view starts (entries reorder their siblings to draw in depth order later).
// The view tells them:
// - UpdateScrollViewItems, on every entry, each time it lays them out;
// - SetSelectState(false) on every entry when it starts;
// - once its start placement is done, and each time a tween to a centre ends,
//   SetSelectState(false) on the entry that was the centre (if any), then SetSelectState(true)
//   on the new centre.
// In the UI input mode it hands itself, at start, to the drag adapters on the entries'
// objects, which pass it the drags (DragBy, EndDrag); in the Pointer mode it takes the drags
// that reach its own object.
//
// There is one live view per orientation, CarouselScrollViewHorizontal::Instance() and
// CarouselScrollViewVertical::Instance(): the last one woken.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/float_curve.h"

namespace engine {

// What the view drives on each entry; implemented by the game's entry behaviours.
class ICarouselItem {
  public:
    virtual ~ICarouselItem() = default;
    // Written by the view at each layout.
    virtual int CurveOffSetIndex() const = 0;
    virtual void SetCurveOffSetIndex(int index) = 0;
    virtual int RealIndex() const = 0;
    virtual void SetRealIndex(int index) = 0;
    virtual float CenterOffSet() const = 0;
    virtual void SetCenterOffSet(float offset) = 0;
    // Local position (xValue, yValue), depth in 0..1 (1 front) and scale of the entry.
    virtual void UpdateScrollViewItems(float xValue, float depthCurveValue, float depthFactor,
                                       int itemCount, float yValue, float scaleValue) = 0;
    virtual void SetSelectState(bool isCenter) = 0;
};

// A behaviour on an entry's object that passes drags to a view of type View.
template <class View>
class ICarouselDragAdapter {
  public:
    virtual ~ICarouselDragAdapter() = default;
    virtual void SetScrollView(View& view) = 0;
};

enum class CarouselInputMode {
    UI,       // drag adapters on the entries feed the view
    Pointer,  // drags on the view's own object (bubbling up from the entries) move it
};

class CarouselScrollView : public Behaviour,
                           public IBeginDragHandler,
                           public IDragHandler,
                           public IEndDragHandler {
  public:
    // The entry centred when the view starts (clamped to the entries there are).
    int startCenterIndex = 0;
    // Canvas units between neighbouring entries at a position-curve slope of 1.
    float cellWidth = 200;
    // Seconds of real time a tween to a new centre takes.
    float tweenDuration = 0.3f;
    // Whether the row wraps round (the last entry sits before the first).
    bool loop = false;
    CarouselInputMode inputMode = CarouselInputMode::UI;
    // Offset from the centre (entries) -> position along the axis (cells).
    FloatCurve positionCurve = FloatCurve::Linear({{-100, -100}, {100, 100}});
    // Offset -> position across the axis (cells), for arcs.
    FloatCurve crossCurve = FloatCurve::Constant(0);
    // Offset -> scale.
    FloatCurve scaleCurve = FloatCurve::Linear({{-2, 0.7f}, {0, 1}, {2, 0.7f}});
    // Offset -> depth, 0 at the back to 1 in front.
    FloatCurve depthCurve = FloatCurve::Linear({{-4, 0}, {0, 1}, {4, 0}});
    // Passed on to the entries with their depth.
    float depthFactor = 1;
    // Parent of the entries; the view's own transform when empty.
    Ref<Transform> content;

    // Tweens the entry to the centre.
    void MoveToCenter(const ICarouselItem& item);
    void MoveToCenter(int realIndex);
    // Moves the row by a pointer's movement (canvas units); stops a running tween.
    void DragBy(Vector2 delta);
    // Tweens the entry nearest the centre to it.
    void EndDrag();

    int itemCount() const { return static_cast<int>(entries_.size()); }
    // The centre entry's index, -1 before the view starts.
    int centerIndex() const { return center_; }
    // Where the row stands, in entries (whole numbers when at rest).
    float scrollPosition() const { return position_; }
    bool isTweening() const { return tweening_; }
    // The entry at an index, or null (valid during the caller's callback only).
    ICarouselItem* ItemAt(int realIndex) const;

    void Start() override;
    void Update() override;
    void OnBeginDrag(PointerEventData&) override {}
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

  protected:
    virtual bool horizontal() const = 0;
    // Calls SetScrollView on the drag adapters of this view's type on the object.
    virtual void HandOverTo(GameObject& entryObject) = 0;

  private:
    struct Entry {
        Ref<Component> owner;
        ICarouselItem* item;
    };
    void CollectEntries();
    void Layout();
    void TweenTo(float target);
    void FinishTween();
    void SelectCenter();
    float Offset(int index) const;
    float Normalised(float position) const;
    int NearestIndex() const;

    std::vector<Entry> entries_;
    bool collected_ = false;
    int center_ = -1;
    float position_ = 0;
    bool tweening_ = false;
    float tweenFrom_ = 0;
    float tweenTo_ = 0;
    float tweenElapsed_ = 0;
};

class CarouselScrollViewHorizontal : public CarouselScrollView {
  public:
    static Ref<CarouselScrollViewHorizontal> Instance();
    void Awake() override;
    void OnDestroy() override;

  protected:
    bool horizontal() const override { return true; }
    void HandOverTo(GameObject& entryObject) override;
};

class CarouselScrollViewVertical : public CarouselScrollView {
  public:
    static Ref<CarouselScrollViewVertical> Instance();
    void Awake() override;
    void OnDestroy() override;

  protected:
    bool horizontal() const override { return false; }
    void HandOverTo(GameObject& entryObject) override;
};

}  // namespace engine
