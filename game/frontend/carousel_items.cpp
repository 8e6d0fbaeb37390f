/*
 * Turns what a carousel view tells its entries into what the player sees: position, drawing order,
 * scale, and whether an entry can be pressed or opens a panel. Layout arrives through
 * UpdateScrollViewItems and centring through SetSelectState; a click goes the other way, through
 * OnClickCarouselItem to the live view's MoveToCenter. Drags reach a view through the adapters.
 * Unlock flags are read afresh from DataCentre, not cached in the entry.
 */
#include "game/frontend/carousel_items.h"

#include <cmath>
#include <span>
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/frontend/screen_helpers.h"
#include "game/progress/data_centre.h"

namespace game {
namespace {

// A mis-numbered entry stays greyed instead of reading past the record.
bool Unlocked(std::span<const bool> unlocks, const char* arrayName,
              const MyWidgetCarouselItemHorizontal& entry) {
    return UnlockFlagAt(unlocks, arrayName, {entry, "buttonId", entry.buttonId},
                        "the entry stays locked")
        .value_or(false);
}

// A reference set in the scene wins. The lookup may still find nothing, so test the field before
// using it.
template <class T>
void FindOnObjectIfEmpty(engine::Ref<T>& ref, engine::Component& owner) {
    if (!ref) ref = owner.gameObject().template GetComponent<T>();
}

// The game entries' start step: find the picture and button when the scene left them empty,
// and let a click centre the entry.
template <class Entry>
void CacheAndHookClick(Entry& entry) {
    FindOnObjectIfEmpty(entry.rawImage, entry);
    FindOnObjectIfEmpty(entry.uButton, entry);
    if (!entry.uButton) return;
    engine::Ref<Entry> self(&entry);  // the button may outlive the entry
    entry.uButton->onClick.AddListener([self] {
        if (self) self->OnClickWidgetButton();
    });
}

void PlaceInDrawingOrder(engine::Transform& trs, float depthCurveValue, int itemCount) {
    trs.SetSiblingIndex(SiblingIndexFromDepth(depthCurveValue, itemCount));
}

}  // namespace

// Truncation drops the fraction toward zero: depth 0.5 of 5 items is 2.5 and gives index 2, and
// -0.5 gives -2 where rounding down would give -3.
int SiblingIndexFromDepth(float depthCurveValue, int itemCount) {
    return static_cast<int>(std::trunc(depthCurveValue * static_cast<float>(itemCount)));
}

// ---- base entry

template <class View>
void CarouselItem<View>::UpdateScrollViewItems(float xValue, float depthCurveValue,
                                               float depthFactor, int itemCount, float yValue,
                                               float scaleValue) {
    // mTrs is filled in Awake; an entry laid out before that falls back to its own transform.
    engine::Transform& trs = mTrs ? *mTrs : transform();
    trs.SetLocalPosition({xValue, yValue, 1.0f});
    SetItemDepth(depthCurveValue, depthFactor, itemCount);
    trs.SetLocalScale({scaleValue, scaleValue, 1.0f});
}

template <class View>
void CarouselItem<View>::Awake() {
    mTrs = &transform();
    OnAwake();
}

template <class View>
void CarouselItem<View>::Start() {
    OnStart();
}

template <class View>
void CarouselItem<View>::OnClickCarouselItem() {
    auto view = View::Instance();
    if (!view) {
        engine::Log::Error("'" + gameObject().name() + "': no live carousel to centre it in");
        return;
    }
    view->MoveToCenter(*this);
}

// The member templates are defined here and the header only declares these instantiations extern,
// so a new view type needs its own line here or its members will not link.
template class CarouselItem<engine::CarouselScrollViewHorizontal>;
template class CarouselItem<engine::CarouselScrollViewVertical>;

// ---- level and environment entry

void MyWidgetCarouselItemHorizontal::Start() {
    // Only a root object can survive a load; entries inside a carousel stay with their scene.
    if (transform().parent() == nullptr) engine::DontDestroyOnLoad(gameObject());
}

void MyWidgetCarouselItemHorizontal::OnStart() {
    CacheAndHookClick(*this);
}

void MyWidgetCarouselItemHorizontal::OnClickWidgetButton() {
    OnClickCarouselItem();
}

void MyWidgetCarouselItemHorizontal::SetItemDepth(float depthCurveValue, float, int itemCount) {
    PlaceInDrawingOrder(transform(), depthCurveValue, itemCount);
}

// Looks the components up itself, so it does not depend on an earlier step having filled them. An
// entry off centre skips the unlock lookup, so a wrong buttonId is noticed only once the entry is
// centred. With both flags set, the level test runs last and decides.
void MyWidgetCarouselItemHorizontal::SetSelectState(bool isCenter) {
    FindOnObjectIfEmpty(rawImage, *this);
    FindOnObjectIfEmpty(uButton, *this);
    if (isEnvironment) {
        ShowPressable(isCenter &&
                      Unlocked(DataCentre::UnlockEnvironment, "UnlockEnvironment", *this));
    }
    if (isLevel1) {
        ShowPressable(isCenter && Unlocked(DataCentre::UnlockLevels1, "UnlockLevels1", *this));
    }
}

void MyWidgetCarouselItemHorizontal::ShowPressable(bool pressable) {
    if (rawImage) rawImage->color = pressable ? engine::Color::white() : engine::Color::grey();
    if (uButton) {
        uButton->SetEnabled(pressable);
        uButton->interactable = pressable;
    }
}

// ---- weapon-kind entry

void MyWidgetCarouselItemVertical::OnStart() {
    CacheAndHookClick(*this);
}

void MyWidgetCarouselItemVertical::OnClickWidgetButton() {
    OnClickCarouselItem();
}

void MyWidgetCarouselItemVertical::SetItemDepth(float depthCurveValue, float, int itemCount) {
    PlaceInDrawingOrder(transform(), depthCurveValue, itemCount);
}

// Losing the centre does nothing here; a panel is requested only when a kind is centred. A
// ButtonID outside 0 to 2 returns quietly, while a known kind with an empty reference is logged.
void MyWidgetCarouselItemVertical::SetSelectState(bool isCenter) {
    FindOnObjectIfEmpty(rawImage, *this);
    if (!isCenter) return;
    engine::Ref<engine::Animator> panel;
    switch (ButtonID) {
        case kPistols:
            panel = _pistol;
            break;
        // The shotgun kind, ButtonID 1, uses the panel held in _smg.
        case kShotguns:
            panel = _smg;
            break;
        case kRocketLaunchers:
            panel = _rocketlauncher;
            break;
        default:
            return;
    }
    if (!panel || !_panelManager) {
        engine::Log::Error("'" + gameObject().name() + "': weapon kind " +
                           std::to_string(ButtonID) + " has no panel or no panel switcher");
        return;
    }
    _panelManager->OpenPanel(*panel);
}

// ---- drag adapters

template <class View>
void CarouselDragAdapter<View>::SetScrollView(View& view) {
    carouselScrollView = &view;
}

template <class View>
void CarouselDragAdapter<View>::OnBeginDrag(engine::PointerEventData& e) {
    engine::EventTrigger::OnBeginDrag(e);
}

// The trigger's own callbacks run first, then e.delta is passed on. OnBeginDrag tells the carousel
// nothing, so it first hears of a drag through DragBy.
template <class View>
void CarouselDragAdapter<View>::OnDrag(engine::PointerEventData& e) {
    engine::EventTrigger::OnDrag(e);
    if (carouselScrollView) carouselScrollView->DragBy(e.delta);
}

template <class View>
void CarouselDragAdapter<View>::OnEndDrag(engine::PointerEventData& e) {
    engine::EventTrigger::OnEndDrag(e);
    if (carouselScrollView) carouselScrollView->EndDrag();
}

template class CarouselDragAdapter<engine::CarouselScrollViewHorizontal>;
template class CarouselDragAdapter<engine::CarouselScrollViewVertical>;

// ---- panel opener

void VerticalScrolling::OpenPanel() {
    // Selecting the item that is already current changes nothing.
    if (currentitem == selecteditem) return;
    if (selecteditem) selecteditem->SetActive(true);
}

}  // namespace game
