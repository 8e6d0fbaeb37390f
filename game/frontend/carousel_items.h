#pragma once
// The entries the carousel views drive, the drag adapters that feed them and a small panel
// opener. Each family comes in a horizontal and a vertical form that differ only in the
// carousel they talk to.

#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/ui/carousel.h"
#include "engine/ui/event_system.h"
#include "engine/ui/panel_switcher.h"

namespace engine {
class Button;
class RawImage;
}  // namespace engine

namespace game {

// The base entry: the carousel writes its indexes and offset and lays it out.
template <class View>
class CarouselItem : public engine::Behaviour, public engine::ICarouselItem {
  public:
    int curveOffSetIndex = 0;
    int curRealIndex = 0;
    float dCurveCenterOffset = 0;
    engine::Ref<engine::Transform> mTrs;  // cached when the object is created

    int CurveOffSetIndex() const override { return curveOffSetIndex; }
    void SetCurveOffSetIndex(int index) override { curveOffSetIndex = index; }
    int RealIndex() const override { return curRealIndex; }
    void SetRealIndex(int index) override { curRealIndex = index; }
    float CenterOffSet() const override { return dCurveCenterOffset; }
    void SetCenterOffSet(float offset) override { dCurveCenterOffset = offset; }

    // Local position (xValue, yValue, 1), then the drawing order, then scale (s, s, 1).
    void UpdateScrollViewItems(float xValue, float depthCurveValue, float depthFactor,
                               int itemCount, float yValue, float scaleValue) override;
    void SetSelectState(bool) override {}

    void Awake() override;
    void Start() override;

  protected:
    // Asks this orientation's live carousel to bring the entry to the centre.
    virtual void OnClickCarouselItem();
    virtual void OnStart() {}
    virtual void OnAwake() {}
    virtual void SetItemDepth(float /*depthCurveValue*/, float /*depthFactor*/, int /*itemCount*/) {
    }
};

extern template class CarouselItem<engine::CarouselScrollViewHorizontal>;
extern template class CarouselItem<engine::CarouselScrollViewVertical>;

class CarouselItemHorizontal : public CarouselItem<engine::CarouselScrollViewHorizontal> {};
class CarouselItemVertical : public CarouselItem<engine::CarouselScrollViewVertical> {};

// A level or environment entry: white and pressable only while centred and unlocked. Its
// object is kept across scene loads (when it is a root object); its button's click action is
// scene wiring.
class MyWidgetCarouselItemHorizontal : public CarouselItemHorizontal {
  public:
    engine::Ref<engine::Button> uButton;
    engine::Ref<engine::RawImage> rawImage;  // looked up on first use when empty
    int buttonId = 0;                        // index into UnlockEnvironment or UnlockLevels1
    bool isEnvironment = false;
    bool isLevel1 = false;

    void Start() override;  // replaces the base's start step: no OnStart
    void SetSelectState(bool isCenter) override;
    void OnClickWidgetButton();

  protected:
    void OnStart() override;
    void SetItemDepth(float depthCurveValue, float depthFactor, int itemCount) override;

  private:
    void ShowPressable(bool pressable);
};

// A weapon kind of the shop: centring it opens that kind's panel.
class MyWidgetCarouselItemVertical : public CarouselItemVertical {
  public:
    static constexpr int kPistols = 0;
    static constexpr int kShotguns = 1;
    static constexpr int kRocketLaunchers = 2;

    engine::Ref<engine::Button> uButton;
    engine::Ref<engine::RawImage> rawImage;
    int ButtonID = 0;  // 0 pistols, 1 shotguns, 2 rocket launchers
    engine::Ref<engine::Animator> _pistol;
    engine::Ref<engine::Animator> _smg;
    engine::Ref<engine::Animator> _rocketlauncher;
    engine::Ref<engine::PanelSwitcher> _panelManager;

    void SetSelectState(bool isCenter) override;
    void OnClickWidgetButton();

  protected:
    void OnStart() override;  // caches the picture and button; clicks centre the entry
    void SetItemDepth(float depthCurveValue, float depthFactor, int itemCount) override;
};

// Passes the drags on its object to the carousel, after the event trigger's own callbacks.
template <class View>
class CarouselDragAdapter : public engine::EventTrigger, public engine::ICarouselDragAdapter<View> {
  public:
    engine::Ref<View> carouselScrollView;  // set by the carousel at its start, or a caller

    void SetScrollView(View& view) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
};

extern template class CarouselDragAdapter<engine::CarouselScrollViewHorizontal>;
extern template class CarouselDragAdapter<engine::CarouselScrollViewVertical>;

class UDragCarouselViewHorizontal
    : public CarouselDragAdapter<engine::CarouselScrollViewHorizontal> {};
class UDragCarouselViewVertical : public CarouselDragAdapter<engine::CarouselScrollViewVertical> {};

// Opens the selected item unless it is the current one.
class VerticalScrolling : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> currentitem;
    engine::Ref<engine::GameObject> selecteditem;

    void OpenPanel();
};

// The drawing order an entry takes among its siblings: depth x count, toward zero.
int SiblingIndexFromDepth(float depthCurveValue, int itemCount);

}  // namespace game
