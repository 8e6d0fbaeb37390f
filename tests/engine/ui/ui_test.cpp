/*
 * Checks layout, graphics, pointer input, controls, the immediate-mode GUI, the carousel and the
 * panel switcher on small object trees built in code. Most tests feed presses, moves and releases
 * to the UI system in canvas points, then compare component state or a list filled by listeners.
 * Button, slider and toggle input takes effect within the call, while fades, tints, tweens,
 * immediate-mode controls and closing panels need frames to be stepped first. Recording components
 * write down what the engine calls on them, so that the order of calls can be checked as well as
 * the outcome.
 */
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/carousel.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/gui.h"
#include "engine/ui/panel_switcher.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"
#include "ui_fixture.h"

using namespace engine;

namespace {

// Where a click lands and the button expected to take it ("" for none).
struct ClickCase {
    Vector2 at;
    const char* expected;
};

// Adds click helpers to the shared fixture; the carousel and panel fixtures further down build on
// it too.
class UiTest : public testing_support::UiFixture {
  protected:
    // Press and release happen at one point with no frame between them, and a button's listeners
    // have run by the time this returns. Points are in canvas space, with y growing upwards.
    void Click(Vector2 at, int pointer = 0) {
        ui().PointerDown(pointer, at);
        ui().PointerUp(pointer, at);
    }
    // Each button adds its name to `clicked` when it is clicked.
    static void RecordClicks(std::vector<std::string>& clicked,
                             std::initializer_list<Button*> buttons) {
        // The listeners keep a reference to the caller's vector, so it has to outlive any click on
        // these buttons.
        for (Button* b : buttons) {
            b->onClick.AddListener([&clicked, b] { clicked.push_back(b->name()); });
        }
    }
};

// ---- layout ----

TEST_F(UiTest, RectTransformPlacesRectsByAnchorsPivotAndScale) {
    GameObject& canvas = MakeCanvas("Canvas");
    // Takes the anchors' lower and upper corners as fractions of the parent, then position, size
    // and pivot. Where the two anchors differ, the size is added to the span between them.
    auto add = [&](GameObject& parent, Vector2 aMin, Vector2 aMax, Vector2 pos, Vector2 size,
                   Vector2 pivot) -> GameObject& {
        GameObject& go = eng().CreateGameObject("r", &parent.transform());
        go.AddComponent<RectTransform>().Set(aMin, aMax, pos, size, pivot);
        return go;
    };
    // On the 1280 x 720 canvas the anchor is (640, 360); moved by (10, -20) the pivot stands at
    // (650, 340), and half the size back from there gives the corner (550, 290).
    GameObject& centred =
        add(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {200, 100}, {0.5f, 0.5f});
    GameObject& topRight = add(canvas, {1, 1}, {1, 1}, {-10, -10}, {50, 40}, {1, 1});
    // The anchors span 1280 x 360 and the size takes 40 off the width, leaving 1240 centred on x =
    // 640, hence a left edge at 20. The child then counts from that corner: 20 + 10 = 30.
    GameObject& stretched = add(canvas, {0, 0}, {1, 0.5f}, {0, 0}, {-40, 0}, {0.5f, 0.5f});
    GameObject& child = add(stretched, {0, 0}, {0, 0}, {10, 10}, {20, 20}, {0, 0});
    GameObject& scaled = add(canvas, {0, 0}, {0, 0}, {100, 100}, {40, 40}, {0.5f, 0.5f});
    // Scaling works about the pivot: 40 x 40 around (100, 100) becomes 80 x 80 from 60 to 140. The
    // child at the top-right corner inherits the scale, so its 10 x 10 covers 120 to 140.
    scaled.transform().SetLocalScale({2, 2, 1});
    GameObject& insideScaled = add(scaled, {1, 1}, {1, 1}, {0, 0}, {10, 10}, {1, 1});

    struct Case {
        GameObject* go;
        Rect expected;
    } cases[] = {
        {&centred, {550, 290, 200, 100}}, {&topRight, {1220, 670, 50, 40}},
        {&stretched, {20, 0, 1240, 360}}, {&child, {30, 10, 20, 20}},
        {&scaled, {60, 60, 80, 80}},      {&insideScaled, {120, 120, 20, 20}},
    };
    for (const Case& c : cases) {
        Rect r = c.go->GetComponent<RectTransform>()->GetWorldRect();
        EXPECT_NEAR(r.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(r.width, c.expected.width, 1e-3f);
        EXPECT_NEAR(r.height, c.expected.height, 1e-3f);
    }
}

TEST_F(UiTest, CanvasScalesTheVirtualCanvasToTheScreen) {
    struct Case {
        Vector2 screen;
        float scale;
        Vector2 canvas;
    } cases[] = {
        {{1280, 720}, 1.0f, {1280, 720}},
        {{1920, 1080}, 1.5f, {1280, 720}},
        {{640, 360}, 0.5f, {1280, 720}},
        // A 20:9 phone: wider than the reference, a little shorter.
        {{2400, 1080},
         std::sqrt(1.875f * 1.5f),
         {2400 / std::sqrt(1.875f * 1.5f), 1080 / std::sqrt(1.875f * 1.5f)}},
    };
    // The expected scale is the geometric mean of the width and height ratios to 1280 x 720. For
    // the phone that is sqrt(1.875 * 1.5), about 1.677, and a canvas of about 1431 x 644, which
    // keeps the reference canvas's area.
    for (const Case& c : cases) {
        ui().SetScreenSize(c.screen);
        EXPECT_NEAR(ui().scaleFactor(), c.scale, 1e-4f);
        EXPECT_NEAR(ui().canvasSize().x, c.canvas.x, 0.05f);
        EXPECT_NEAR(ui().canvasSize().y, c.canvas.y, 0.05f);
    }
    ui().SetScreenSize({1920, 1080});
    // Screen y counts down from the top and canvas y up from the bottom, so the screen's last row
    // becomes canvas y = 0.
    Vector2 p = ui().ScreenToCanvas({0, 1080});  // bottom-left pixel row
    EXPECT_NEAR(p.x, 0, 1e-4f);
    EXPECT_NEAR(p.y, 0, 1e-4f);
    Vector2 back = ui().CanvasToScreen(ui().ScreenToCanvas({300, 200}));
    EXPECT_NEAR(back.x, 300, 1e-3f);
    EXPECT_NEAR(back.y, 200, 1e-3f);
}

// ---- graphics ----

TEST_F(UiTest, FillAmountStaysWithinZeroAndOne) {
    GameObject& go = MakeRect(MakeCanvas("Canvas"), "bar", {0, 0}, {100, 10});
    Image& bar = go.AddComponent<Image>();
    struct Case {
        float set;
        float expected;
    } cases[] = {{0.25f, 0.25f},
                 {1.5f, 1},
                 {-0.2f, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {2.5f, 1}};
    // The limit holds for whatever is assigned. NaN needs a case of its own because it compares
    // false with both bounds; it has to end as 0.
    for (const Case& c : cases) {
        bar.fillAmount = c.set;
        EXPECT_EQ(static_cast<float>(bar.fillAmount), c.expected) << c.set;
    }
    bar.fillAmount = 0.95f;
    for (int i = 0; i < 5; ++i) bar.fillAmount = bar.fillAmount + 0.1f;  // a timed bar running on
    EXPECT_EQ(static_cast<float>(bar.fillAmount), 1.0f);
    // Compound assignment is held to the same range: 1 - 3 gives 0, not -2.
    bar.fillAmount -= 3;
    EXPECT_EQ(static_cast<float>(bar.fillAmount), 0.0f);
}

TEST_F(UiTest, CrossFadeFollowsScaledOrRealTime) {
    GameObject& canvas = MakeCanvas("Canvas");
    RawImage& scaled = MakeRect(canvas, "scaled", {0, 0}, {10, 10}).AddComponent<RawImage>();
    RawImage& real = MakeRect(canvas, "real", {0, 0}, {10, 10}).AddComponent<RawImage>();
    // The last argument chooses real time over scaled time. A duration of 0 sets the alpha within
    // the call, with no frame needed.
    scaled.CrossFadeAlpha(0, 0, true);  // at once
    EXPECT_EQ(scaled.GetAlpha(), 0);
    scaled.CrossFadeAlpha(1, 0.5f, false);
    real.CrossFadeAlpha(0, 0.5f, true);
    // Half of a 0.5 second fade: one goes from 0 up to 0.5, the other from 1 down to 0.5.
    StepSeconds(0.25);
    EXPECT_NEAR(scaled.GetAlpha(), 0.5f, 1e-3f);
    EXPECT_NEAR(real.GetAlpha(), 0.5f, 1e-3f);

    Time::SetTimeScale(0);  // paused: only the real-time fade goes on
    // Six frames of a sixtieth of a second are 0.1 s, a fifth of the fade, so the real-time alpha
    // drops from 0.5 to 0.3 while the other stands still.
    StepFrames(6);
    EXPECT_NEAR(scaled.GetAlpha(), 0.5f, 1e-3f);
    EXPECT_NEAR(real.GetAlpha(), 0.3f, 1e-3f);
    EXPECT_TRUE(scaled.isFading());

    Time::SetTimeScale(1);
    StepSeconds(1);
    EXPECT_EQ(scaled.GetAlpha(), 1);
    EXPECT_EQ(real.GetAlpha(), 0);
    EXPECT_FALSE(scaled.isFading());
    // A new fade starts from where the old one stands.
    scaled.CrossFadeAlpha(0.4f, 0.5f, false);
    // Starting a timed fade changes nothing yet; the alpha moves once time is stepped.
    EXPECT_EQ(scaled.GetAlpha(), 1);
    // The fade's alpha multiplies the colour's own, 0.4 * 0.5 = 0.2, and leaves the other channels
    // alone, so green stays 0.5.
    scaled.color = Color(1, 0.5f, 1, 0.5f);
    StepSeconds(0.5);
    EXPECT_NEAR(scaled.effectiveColor().a, 0.2f, 1e-4f);
    EXPECT_NEAR(scaled.effectiveColor().g, 0.5f, 1e-4f);
}

TEST_F(UiTest, TextFitsUsesTheFontsGlyphWidths) {
    GameObject& go = MakeRect(MakeCanvas("Canvas"), "label", {0, 0}, {100, 40});
    Text& label = go.AddComponent<Text>();
    // At size 20 a line is 23.3 high, so the 40 high rect has room for one line but not for two at
    // 46.6. In Overflow mode the text stays on one line and has to fit the width of 100.
    label.fontSize = 20;
    struct Case {
        const char* text;
        HorizontalWrapMode wrap;
        bool fits;
    } cases[] = {
        {"", HorizontalWrapMode::Wrap, true},
        {"100%", HorizontalWrapMode::Overflow, true},
        {"1234567", HorizontalWrapMode::Overflow, true},    // 7 digits: 89 units
        {"12345678", HorizontalWrapMode::Overflow, false},  // 8 digits: 102 units
        {"WWWWW", HorizontalWrapMode::Overflow, true},      // 98.9 units
        {"play now", HorizontalWrapMode::Wrap, true},       // one line
        {"play it now", HorizontalWrapMode::Wrap, false},   // wraps to two lines, too tall
        {"a\nb", HorizontalWrapMode::Wrap, false},          // two lines of 23.3 units
    };
    for (const Case& c : cases) {
        label.text = c.text;
        label.horizontalOverflow = c.wrap;
        EXPECT_EQ(label.Fits(), c.fits) << c.text;
    }
    label.text = "play it now";
    EXPECT_EQ(label.Extent().lines, 2);
    // Raising the height to 50 makes room for the two lines of 46.6 that did not fit in 40.
    go.GetComponent<RectTransform>()->sizeDelta = {100, 50};
    EXPECT_TRUE(label.Fits());
    // A word longer than the line breaks inside the word rather than spilling out.
    label.text = "WWWWWWWWWW";
    // Five of these letters take 98.9 of the 100 available, so ten of them fill exactly two lines.
    EXPECT_EQ(label.Extent().lines, 2);
    // Widths add up per letter and scale with the font size: 2109 / 2048 * 10 is about 10.3.
    EXPECT_NEAR(text_metrics::Measure("Hi", 10).width, (1540 + 569) / 2048.0f * 10, 1e-4f);
}

// ---- buttons and hit testing ----

TEST_F(UiTest, ButtonClicksOnlyWhenActiveEnabledAndInteractable) {
    GameObject& canvas = MakeCanvas("Canvas");
    // The button covers x 100 to 300 and y 100 to 180, so (150, 120) is inside and (400, 400) is
    // not.
    Button& button = MakeButton(canvas, "Play", {100, 100}, {200, 80});
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    StepFrames(1);

    Click({150, 120});
    EXPECT_EQ(clicks, 1);
    // Clicking by name runs the same listeners as a pointer and returns whether the click was
    // taken.
    EXPECT_TRUE(ui().ClickByName("Play"));
    EXPECT_EQ(clicks, 2);

    // Three ways to switch a button off follow: not interactable, component disabled, object
    // inactive. Each is undone before the next is tried, so that each one alone has to stop the
    // click.
    button.interactable = false;
    Click({150, 120});
    EXPECT_FALSE(ui().ClickByName("Play"));
    EXPECT_EQ(clicks, 2);

    button.interactable = true;
    button.SetEnabled(false);
    Click({150, 120});
    EXPECT_FALSE(button.Press());
    EXPECT_EQ(clicks, 2);

    button.SetEnabled(true);
    button.gameObject().SetActive(false);
    Click({150, 120});
    EXPECT_FALSE(ui().ClickByName("Play"));
    EXPECT_EQ(clicks, 2);

    button.gameObject().SetActive(true);
    // Released outside: no click. Pressed outside and released inside: no click either.
    ui().PointerDown(0, {150, 120});
    ui().PointerUp(0, {400, 400});
    ui().PointerDown(0, {400, 400});
    ui().PointerUp(0, {150, 120});
    EXPECT_EQ(clicks, 2);
    // A normal click still works after the two mismatched pairs, so neither left a stale press
    // behind.
    Click({150, 120});
    EXPECT_EQ(clicks, 3);
}

TEST_F(UiTest, ClickHandlersThatThrowAreLoggedAndTheOthersStillRun) {
    GameObject& canvas = MakeCanvas("Canvas");
    Button& button = MakeButton(canvas, "Buy", {0, 0}, {100, 100});
    int after = 0;
    // The throwing listener is added first on purpose: the second one runs only if the exception
    // is caught around each listener rather than around the whole list.
    button.onClick.AddListener([] { throw std::runtime_error("shop closed"); });
    button.onClick.AddListener([&] { ++after; });
    Click({50, 50});
    EXPECT_EQ(after, 1);
    // The log has to carry both the exception's text and the name of the event it came from.
    EXPECT_TRUE(Log::Contains("shop closed"));
    EXPECT_TRUE(Log::Contains("onClick"));
}

TEST_F(UiTest, PointerHitsTheTopmostTargetAcrossSiblingsAndCanvases) {
    // The canvas with the higher sorting order lies on top, so what is in High covers Low wherever
    // both have a pointer target.
    GameObject& low = MakeCanvas("Low", 0);
    GameObject& high = MakeCanvas("High", 5);
    Button& back = MakeButton(low, "Back", {0, 0}, {300, 300});
    Button& front = MakeButton(low, "Front", {100, 100}, {100, 100});
    GameObject& label = MakeRect(front.gameObject(), "Label", {0, 0}, {50, 50});
    label.AddComponent<Text>().text = "Go";
    Button& overlay = MakeButton(high, "Overlay", {250, 250}, {100, 100});
    GameObject& glass = MakeRect(high, "Glass", {0, 0}, {60, 60});
    // Glass is on the upper canvas over (50, 50) but refuses pointers, so the press falls through
    // to Back.
    glass.AddComponent<Image>().raycastTarget = false;

    std::vector<std::string> clicked;
    RecordClicks(clicked, {&back, &front, &overlay});
    const ClickCase cases[] = {
        {{50, 50}, "Back"},       // under glass that takes no pointers
        {{150, 150}, "Front"},    // front drawn after back
        {{110, 110}, "Front"},    // on the label: its button takes the click
        {{280, 280}, "Overlay"},  // the higher canvas covers both
        {{320, 320}, "Overlay"}, {{500, 500}, ""},
    };
    // One click at most may be recorded per point: the topmost target takes it and nothing beneath
    // hears of it.
    for (const ClickCase& c : cases) {
        clicked.clear();
        Click(c.at);
        EXPECT_EQ(clicked.empty() ? "" : clicked.back(), std::string(c.expected)) << c.at.x;
        EXPECT_LE(clicked.size(), 1u);
    }
    // The raycast returns the graphic that was hit, here the text, while a click at the same point
    // climbs from it to the button that is its parent.
    Ref<Graphic> hit = ui().Raycast({110, 110});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->name(), "Label");

    // Reordering siblings changes which is on top; disabling a canvas removes its content.
    front.transform().SetAsFirstSibling();
    clicked.clear();
    Click({150, 150});
    EXPECT_EQ(clicked, std::vector<std::string>{"Back"});
    high.GetComponent<Canvas>()->SetEnabled(false);
    clicked.clear();
    Click({280, 280});
    EXPECT_EQ(clicked, std::vector<std::string>{"Back"});
    // A click by name respects what lies on top: Back now covers Front, so the call fails and the
    // log names the cover.
    EXPECT_FALSE(ui().ClickByName("Front"));  // covered by Back now
    EXPECT_TRUE(Log::Contains("covered by 'Back'"));
}

// A mask shows what lies below it only inside its rect, and inside every mask above it: points
// outside are neither drawn (the frames say so) nor hit, and a disabled mask clips nothing.
TEST_F(UiTest, WhatLiesBelowAMaskIsSeenAndHitOnlyInsideIt) {
    GameObject& canvas = MakeCanvas("Canvas");
    // In canvas points Under spans x 0 to 600, View 100 to 400, Wide 50 to 550, and Inner and Deep
    // 250 to 550. Positions count from the parent's corner, so Wide's -50 becomes 100 - 50 = 50.
    Button& under = MakeButton(canvas, "Under", {0, 0}, {600, 300});
    GameObject& view = MakeRect(canvas, "View", {100, 0}, {300, 300});
    RectMask2D& mask = view.AddComponent<RectMask2D>();
    Button& wide = MakeButton(view, "Wide", {-50, 100}, {500, 100});  // spills out both sides
    GameObject& inner = MakeRect(wide.gameObject(), "Inner", {200, 0}, {300, 100});
    inner.AddComponent<RectMask2D>();
    Button& deep = MakeButton(inner, "Deep", {0, 0}, {300, 100});

    // A frame carries the clip that applies to it: Wide gets the whole of View's rect, although
    // Wide itself is larger.
    const CanvasFrame wideFrame = RectTransform::FrameOf(wide.transform());
    EXPECT_TRUE(wideFrame.clipped);
    EXPECT_EQ(wideFrame.clip, Rect(100, 0, 300, 300));
    // The object holding the mask is clipped by it as well, to its own rect.
    EXPECT_EQ(RectTransform::FrameOf(view.transform()).clip, Rect(100, 0, 300, 300));
    // Deep sits in Inner (canvas x 250..550) inside View (100..400).
    EXPECT_EQ(RectTransform::FrameOf(deep.transform()).clip, Rect(250, 100, 150, 100));

    std::vector<std::string> clicked;
    RecordClicks(clicked, {&under, &wide, &deep});
    const ClickCase cases[] = {
        {{75, 150}, "Under"},   // Wide reaches here, but outside the view
        {{150, 150}, "Wide"},   // inside the view, left of Inner
        {{300, 150}, "Deep"},   // inside both masks
        {{450, 150}, "Under"},  // Deep reaches here, but outside the view
    };
    for (const ClickCase& c : cases) {
        clicked.clear();
        Click(c.at);
        // Comparing the whole list demands exactly one click, so a press cut off by the mask must
        // reach what lies behind and nothing else.
        EXPECT_EQ(clicked, std::vector<std::string>{c.expected}) << c.at.x;
    }
    mask.SetEnabled(false);
    // With View's mask off, Wide shows at its full width again and takes the click at x = 75 that
    // went to Under before.
    EXPECT_FALSE(RectTransform::FrameOf(wide.transform()).clipped);
    clicked.clear();
    Click({75, 150});
    EXPECT_EQ(clicked, std::vector<std::string>{"Wide"});
}

// ---- drags ----

class DragRecorder : public Behaviour,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
  public:
    std::vector<std::string> events;
    // The sum of the deltas shows whether movement was lost or counted twice along the way.
    Vector2 total;
    void OnBeginDrag(PointerEventData&) override { events.push_back("begin"); }
    // Adds up the change since the previous pointer position, not the distance from where the
    // press began.
    void OnDrag(PointerEventData& e) override {
        events.push_back("drag");
        total += e.delta;
    }
    void OnEndDrag(PointerEventData&) override { events.push_back("end"); }
};

TEST_F(UiTest, DragsBeginPastTheThresholdAndCarryThePointerDelta) {
    GameObject& canvas = MakeCanvas("Canvas");
    canvas.AddComponent<EventSystem>();
    GameObject& area = MakeRect(canvas, "Area", {0, 0}, {400, 400});
    area.AddComponent<Image>();
    auto& drags = area.AddComponent<DragRecorder>();
    // Item handles clicks but not drags, so a drag that starts on it has to find the recorder on
    // its parent, Area.
    Button& item = MakeButton(area, "Item", {50, 50}, {100, 100});
    int clicks = 0;
    item.onClick.AddListener([&] { ++clicks; });

    // Pressing the item then dragging moves the area (the first drag handler up the chain)
    // and cancels the item's click.
    ui().PointerDown(3, {60, 60});
    ui().PointerMove(3, {65, 60});  // under the threshold of 10
    EXPECT_TRUE(drags.events.empty());
    // About 20 points from the press, so this one move both begins the drag and delivers its first
    // delta. That delta is (15, 2), from the last position (65, 60); the 5 points moved under the
    // threshold are not made up for.
    ui().PointerMove(3, {80, 62});
    ui().PointerMove(3, {70, 70});
    ui().PointerUp(3, {70, 70});
    EXPECT_EQ(drags.events, (std::vector<std::string>{"begin", "drag", "drag", "end"}));
    EXPECT_NEAR(drags.total.x, 5, 1e-4f);  // 15 then -10
    EXPECT_NEAR(drags.total.y, 10, 1e-4f);
    // The release at (70, 70) is still over Item, so it is the drag that cancels the click, not
    // the place of the release.
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(item.IsPressed());

    // Two pointers at once keep their own state.
    drags.events.clear();
    ui().PointerDown(0, {300, 300});
    ui().PointerDown(1, {60, 60});
    // Pointer 1 completes a click on Item while pointer 0 is held on Area; neither the click nor
    // the later drag may disturb the other.
    ui().PointerUp(1, {60, 60});
    EXPECT_EQ(clicks, 1);
    ui().PointerMove(0, {330, 300});
    ui().PointerUp(0, {330, 300});
    EXPECT_EQ(drags.events, (std::vector<std::string>{"begin", "drag", "end"}));
}

TEST_F(UiTest, SliderFollowsTheDragAndReportsChanges) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& go = MakeRect(canvas, "Music", {100, 100}, {200, 20});
    go.AddComponent<Image>();
    // The fill starts with no size; the slider sets it from the value, up to the full 200 at value
    // 1.
    GameObject& fill = MakeRect(go, "Fill", {0, 0}, {0, 0});
    Slider& slider = go.AddComponent<Slider>();
    slider.fillRect = fill.GetComponent<RectTransform>();
    std::vector<float> seen;
    slider.onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    StepFrames(1);

    // The track runs from x = 100 to 300, so 150 gives (150 - 100) / 200 = 0.25.
    ui().PointerDown(0, {150, 110});  // a quarter along: jumps there at once
    EXPECT_NEAR(slider.value(), 0.25f, 1e-5f);
    ui().PointerMove(0, {250, 110});
    EXPECT_NEAR(slider.value(), 0.75f, 1e-5f);
    ui().PointerMove(0, {900, 110});  // past the end: clamped
    EXPECT_EQ(slider.value(), 1.0f);
    ui().PointerMove(0, {950, 110});  // no change, no event
    ui().PointerUp(0, {950, 110});
    // Three events for four changes of position: 0.25, 0.75 and 1. The move from 900 to 950 leaves
    // the value at 1 and is not reported.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_NEAR(fill.GetComponent<RectTransform>()->GetWorldRect().width, 200, 1e-3f);

    EXPECT_TRUE(ui().SetSliderByName("Music", 0.5f));
    EXPECT_EQ(seen.back(), 0.5f);
    // Changes the value silently, so the count stays at the four events reached by the call by
    // name.
    slider.SetValueWithoutNotify(0.1f);
    EXPECT_EQ(seen.size(), 4u);

    slider.minValue = 0;
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    // Ties go to the even neighbour, which is why 3.5 rises to 4 but 2.5 falls to 2; plain
    // rounding up would give 3 for the second.
    slider.SetValue(3.5f);  // rounds half to even
    EXPECT_EQ(slider.value(), 4);
    slider.SetValue(2.5f);
    EXPECT_EQ(slider.value(), 2);

    slider.interactable = false;
    // A press here would set a twentieth of the track, 0.5, if the slider took input; it has to
    // stay at 2.
    ui().PointerDown(0, {110, 110});
    ui().PointerUp(0, {110, 110});
    EXPECT_EQ(slider.value(), 2);
    // A name that is found but cannot be used and a name that does not exist both return false.
    EXPECT_FALSE(ui().SetSliderByName("Music", 7));
    EXPECT_FALSE(ui().SetSliderByName("Nothing", 7));
}

TEST_F(UiTest, ScrollbarJumpsOnTheTrackAndKeepsTheGrabOnTheHandle) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& go = MakeRect(canvas, "Sound", {0, 0}, {200, 20});
    go.AddComponent<Image>();
    GameObject& area = MakeRect(go, "Area", {0, 0}, {200, 20});
    GameObject& handle = eng().CreateGameObject("Handle", &area.transform());
    handle.AddComponent<RectTransform>().Stretch();
    Scrollbar& bar = go.AddComponent<Scrollbar>();
    bar.handleRect = handle.GetComponent<RectTransform>();
    // A size of 0.2 on a track of 200 makes the handle 40 long. Its left edge then moves over 160,
    // and the value is that edge divided by 160.
    bar.SetSize(0.2f);  // the handle is 40 long; it travels 160
    float last = -1;
    bar.onValueChanged.AddListener([&](float v) { last = v; });

    ui().PointerDown(0, {100, 10});  // the track's middle
    EXPECT_NEAR(bar.value(), 0.5f, 1e-5f);
    ui().PointerUp(0, {100, 10});
    // At 0.5 the handle covers 80 to 120, so this press lands on it and must not move it; the 10
    // points from its centre are kept for the drag.
    ui().PointerDown(0, {110, 10});  // grabbed 10 right of the handle's centre
    EXPECT_NEAR(bar.value(), 0.5f, 1e-5f);
    // The pointer at 150 less the kept 10 puts the centre at 140 and the left edge at 120: 120 /
    // 160 = 0.75.
    ui().PointerMove(0, {150, 10});
    EXPECT_NEAR(bar.value(), 0.75f, 1e-5f);
    ui().PointerUp(0, {150, 10});
    EXPECT_NEAR(last, 0.75f, 1e-5f);
    Rect h = handle.GetComponent<RectTransform>()->GetWorldRect();
    EXPECT_NEAR(h.x, 120, 1e-3f);
    EXPECT_NEAR(h.width, 40, 1e-3f);

    EXPECT_TRUE(ui().SetScrollbarByName("Sound", 0.25f));
    EXPECT_EQ(last, 0.25f);
    bar.numberOfSteps = 3;
    // Three steps allow 0, 0.5 and 1, and 0.3 lies nearest to 0.5.
    bar.SetValue(0.3f);
    EXPECT_EQ(bar.value(), 0.5f);
}

TEST_F(UiTest, TogglesFlipOnClickAndAGroupKeepsOneOn) {
    GameObject& canvas = MakeCanvas("Canvas");
    ToggleGroup& group = canvas.AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        GameObject& go = MakeRect(canvas, "T" + std::to_string(i), {i * 100.0f, 0}, {50, 50});
        go.AddComponent<Image>();
        Toggle& t = go.AddComponent<Toggle>();
        // Joining a group gives up free flipping: the group turns the others off when one goes on
        // and, by default, keeps the last one on.
        t.SetGroup(&group);
        t.onValueChanged.AddListener(
            [&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(&t);
    }
    StepFrames(1);  // the group turns its first toggle on
    EXPECT_TRUE(toggles[0]->isOn());

    Click({120, 20});
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    Click({120, 20});  // the only one on stays on
    EXPECT_TRUE(toggles[1]->isOn());
    // The order matters to listeners: the old toggle reports off before the new one reports on.
    // The second click on the same toggle changes nothing and so adds no entry.
    EXPECT_EQ(changes, (std::vector<std::string>{"0+", "0-", "1+"}));

    // With this set, clicking the one that is on may leave the group with none on.
    group.allowSwitchOff = true;
    Click({120, 20});
    EXPECT_FALSE(group.AnyTogglesOn());

    // Outside a group a toggle just flips.
    GameObject& solo = MakeRect(canvas, "Solo", {500, 0}, {50, 50});
    solo.AddComponent<Image>();
    Toggle& t = solo.AddComponent<Toggle>();
    EXPECT_TRUE(ui().ClickByName("Solo"));
    EXPECT_TRUE(t.isOn());
    EXPECT_TRUE(ui().ClickByName("Solo"));
    EXPECT_FALSE(t.isOn());
}

// ---- selection and tints ----

TEST_F(UiTest, PressingSelectsTheControlAndPressingElsewhereClearsIt) {
    GameObject& canvas = MakeCanvas("Canvas");
    EventSystem& events = canvas.AddComponent<EventSystem>();
    Button& a = MakeButton(canvas, "A", {0, 0}, {100, 100});
    Button& b = MakeButton(canvas, "B", {200, 0}, {100, 100});
    // Set before the first frame so that B serves as the control that is pressed but cannot be
    // selected.
    b.interactable = false;
    StepFrames(1);
    EXPECT_EQ(EventSystem::current().get(), &events);

    Click({50, 50});
    EXPECT_EQ(events.currentSelectedGameObject().get(), &a.gameObject());
    EXPECT_EQ(a.currentSelectionState(), SelectionState::Selected);
    // The press still clears the old selection although B takes none, so A does not remain
    // selected.
    Click({250, 50});  // a non-interactable control takes no selection
    EXPECT_FALSE(events.currentSelectedGameObject());
    EXPECT_EQ(b.currentSelectionState(), SelectionState::Disabled);

    // While held, a control shows Pressed even though the press has also selected it; after the
    // release it falls back to Selected.
    ui().PointerDown(0, {50, 50});
    EXPECT_EQ(a.currentSelectionState(), SelectionState::Pressed);
    ui().PointerUp(0, {50, 50});

    // Tints follow the state in real time, pause or not.
    Time::SetTimeScale(0);
    // Long enough for both tints to finish; with the time scale at 0, scaled time would have left
    // them where they were.
    StepSeconds(0.2);
    EXPECT_EQ(b.targetGraphic->GetTint(), b.colors.disabledColor);
    EXPECT_EQ(a.targetGraphic->GetTint(), a.colors.selectedColor);

    b.interactable = true;
    // Both buttons qualify and A comes first among the children. An inactive object is passed
    // over, as is a disabled component, and with neither left the result is empty.
    EXPECT_EQ(EventSystem::FirstEnabledSelectableIn(canvas).get(), &a.gameObject());
    a.gameObject().SetActive(false);
    EXPECT_EQ(EventSystem::FirstEnabledSelectableIn(canvas).get(), &b.gameObject());
    b.SetEnabled(false);
    EXPECT_FALSE(EventSystem::FirstEnabledSelectableIn(canvas));
}

// ---- immediate-mode GUI ----

class SkyToggle : public Behaviour {
  public:
    bool toggle = false;
    int nextPresses = 0;
    // Runs afresh on each GUI pass, so the state lives in this component: Toggle takes the old
    // value and returns the new one. The colour set halfway applies to what is drawn after it.
    void OnGUI() override {
        toggle = GUI::Toggle(Rect(100, 600, 200, 30), toggle, "Toogle buttons");
        GUI::color = Color(1, 0.75f, 0.5f);
        if (GUI::Button(Rect(10, 10, 50, 30), "Next")) ++nextPresses;
    }
};

TEST_F(UiTest, ImmediateGuiToggleFlipsOnAClickInsideItsRectOnly) {
    auto& gui = eng().CreateGameObject("Gui").AddComponent<SkyToggle>();
    StepFrames(1);
    // GUI rects are in window pixels from the top-left; pointers come in canvas space.
    auto at = [&](float x, float y) { return ui().ScreenToCanvas({x, y}); };

    // The immediate-mode toggle reads the pointer when OnGUI runs, so a frame has to pass before
    // its value can change.
    Click(at(150, 615));
    StepFrames(1);
    EXPECT_TRUE(gui.toggle);
    Click(at(350, 615));  // beside it
    StepFrames(1);
    EXPECT_TRUE(gui.toggle);
    ui().PointerDown(0, at(150, 615));  // pressed inside, released outside
    StepFrames(1);
    // Window y = 700 lies below the toggle's rect, which ends at 630, so the press that began
    // inside must not flip it.
    ui().PointerUp(0, at(150, 700));
    StepFrames(1);
    EXPECT_TRUE(gui.toggle);
    ui().PointerDown(0, at(150, 615));  // a press and release in different frames
    StepFrames(1);
    ui().PointerUp(0, at(160, 620));
    StepFrames(1);
    EXPECT_FALSE(gui.toggle);

    Click(at(20, 20));
    // Two frames follow a single click: the button may return true in one of them only, or the
    // count would be 2.
    StepFrames(2);
    EXPECT_EQ(gui.nextPresses, 1);
    auto drawn = ui().gui().drawCommands();
    // The list holds just the latest pass, two commands, despite all the frames stepped. The
    // toggle is white again, so the colour set in an earlier frame does not carry over.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].kind, GuiDrawCommand::Kind::Toggle);
    EXPECT_EQ(drawn[0].text, "Toogle buttons");
    EXPECT_EQ(drawn[0].color, Color::white());
    EXPECT_EQ(drawn[1].text, "Next");
    EXPECT_EQ(drawn[1].color, Color(1, 0.75f, 0.5f));
}

// ---- carousel ----

// Records what the view tells it, as the game's entries see it.
class RecordingItem : public Behaviour, public ICarouselItem {
  public:
    // Must be set before the view starts, because SetSelectState writes through it unchecked.
    std::vector<std::string>* journal = nullptr;
    int curveIndex = 0, realIndex = 0;
    float centerOffset = 0;
    float x = 0, y = 0, depth = 0, scale = 0;
    int count = 0;

    int CurveOffSetIndex() const override { return curveIndex; }
    void SetCurveOffSetIndex(int i) override { curveIndex = i; }
    int RealIndex() const override { return realIndex; }
    void SetRealIndex(int i) override { realIndex = i; }
    float CenterOffSet() const override { return centerOffset; }
    void SetCenterOffSet(float d) override { centerOffset = d; }
    // Keeps what the view computed for this entry in its last layout; the unnamed third float is
    // ignored.
    void UpdateScrollViewItems(float xValue, float depthValue, float, int itemCount, float yValue,
                               float scaleValue) override {
        x = xValue;
        y = yValue;
        depth = depthValue;
        scale = scaleValue;
        count = itemCount;
    }
    // Writes the entry's index with + when it becomes the centre and - when it does not, so "4+"
    // means entry 4 was selected.
    void SetSelectState(bool isCenter) override {
        journal->push_back(std::to_string(realIndex) + (isCenter ? "+" : "-"));
    }
};

class RecordingAdapter : public Behaviour,
                         public ICarouselDragAdapter<CarouselScrollViewHorizontal> {
  public:
    // Stays empty unless the view hands itself over, which is how the tests tell the two input
    // modes apart.
    Ref<CarouselScrollViewHorizontal> view;
    void SetScrollView(CarouselScrollViewHorizontal& v) override { view = v; }
};

TEST(FloatCurveTest, PassesThroughItsKeysAndIsFlatBeyondThem) {
    // The keys are given out of order on purpose; evaluation has to work on them sorted by time,
    // 0, 1, 2.
    FloatCurve smooth = FloatCurve::Smooth({{2, 1}, {0, 0}, {1, 3}});  // keys sorted by time
    // Four up over two across: the value at 0 is 2, at 0.5 it is 3, and at 3, past the last key,
    // it stays at 4.
    FloatCurve line = FloatCurve::Linear({{-1, 0}, {1, 4}});
    struct Case {
        const FloatCurve* curve;
        float t, expected;
    } cases[] = {
        {&smooth, 0, 0}, {&smooth, 1, 3}, {&smooth, 2, 1},  {&smooth, -5, 0},
        {&smooth, 9, 1}, {&line, 0, 2},   {&line, 0.5f, 3}, {&line, 3, 4},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-5f) << c.t;
    EXPECT_GT(smooth.Evaluate(0.9f), smooth.Evaluate(0.5f));  // rises smoothly into the peak
    // A curve without keys evaluates to 0 instead of reading a key that is not there.
    EXPECT_EQ(FloatCurve().Evaluate(3), 0);
}

class CarouselTest : public UiTest {
  protected:
    std::vector<std::string> journal;
    // Grows with each carousel made, so a test that makes a second one clears it first to let the
    // indices start at 0 again.
    std::vector<RecordingItem*> items;

    // Builds a view that fills its own canvas, with entries in child order. The view has not
    // started when this returns, so a test can still set the start index or looping before it
    // steps the first frame.
    template <class View>
    View& MakeCarousel(int count, CarouselInputMode mode = CarouselInputMode::UI) {
        GameObject& canvas = MakeCanvas("Canvas");
        GameObject& go = eng().CreateGameObject("Carousel", &canvas.transform());
        go.AddComponent<RectTransform>().Stretch();
        go.AddComponent<Image>();
        View& view = go.AddComponent<View>();
        // One cell is 100 points, so a drag of 140 moves the scroll position by 1.4 entries.
        view.cellWidth = 100;
        view.tweenDuration = 0.5f;
        view.inputMode = mode;
        for (int i = 0; i < count; ++i) {
            GameObject& entry =
                eng().CreateGameObject("Entry" + std::to_string(i), &go.transform());
            entry.AddComponent<RectTransform>().sizeDelta = {80, 80};
            entry.AddComponent<Image>();
            auto& item = entry.AddComponent<RecordingItem>();
            item.journal = &journal;
            items.push_back(&item);
            entry.AddComponent<RecordingAdapter>();
        }
        return view;
    }
};

TEST_F(CarouselTest, SelectStateOnStartAndAfterEachTween) {
    auto& view = MakeCarousel<CarouselScrollViewHorizontal>(5);
    view.startCenterIndex = 2;
    StepFrames(1);
    // At the start all entries are told they are not the centre, and then the centre is told that
    // it is.
    EXPECT_EQ(journal, (std::vector<std::string>{"0-", "1-", "2-", "3-", "4-", "2+"}));
    EXPECT_EQ(view.centerIndex(), 2);
    // Each cell away from the centre moves an entry by 100 and takes 0.25 off its depth and 0.15
    // off its scale: two cells away gives 0.5 and 0.7.
    struct Expect {
        float x, depth, scale;
        int curveIndex;
    } placed[] = {{-200, 0.5f, 0.7f, -2},
                  {-100, 0.75f, 0.85f, -1},
                  {0, 1, 1, 0},
                  {100, 0.75f, 0.85f, 1},
                  {200, 0.5f, 0.7f, 2}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(items[i]->x, placed[i].x, 1e-4f) << i;
        EXPECT_NEAR(items[i]->depth, placed[i].depth, 1e-4f) << i;
        EXPECT_NEAR(items[i]->scale, placed[i].scale, 1e-4f) << i;
        EXPECT_EQ(items[i]->curveIndex, placed[i].curveIndex);
        EXPECT_EQ(items[i]->count, 5);
        EXPECT_EQ(items[i]->y, 0);
    }

    // A tween runs in real time, also while the game is paused, and reports only at its end.
    journal.clear();
    Time::SetTimeScale(0);
    view.MoveToCenter(*items[4]);
    // Halfway through the 0.5 seconds the position is strictly between 2 and 4. The bounds are
    // loose so as not to tie the test to the easing.
    StepSeconds(0.25);
    EXPECT_TRUE(journal.empty());
    EXPECT_GT(view.scrollPosition(), 2.0f);
    EXPECT_LT(view.scrollPosition(), 4.0f);
    StepSeconds(0.3);
    // After the start, a change tells just the old centre and the new one, the old one first.
    EXPECT_EQ(journal, (std::vector<std::string>{"2-", "4+"}));
    EXPECT_EQ(view.scrollPosition(), 4.0f);
    EXPECT_NEAR(items[4]->x, 0, 1e-4f);
    EXPECT_NEAR(items[4]->centerOffset, 0, 1e-4f);

    // A drag moves the row without selecting; its end snaps to the nearest entry.
    journal.clear();
    // Pulling the row right brings earlier entries in, so the position falls: 4 - 1.4 = 2.6. Entry
    // 3 is then 0.4 of a cell past the centre.
    view.DragBy({140, 0});  // right by 1.4 cells: entry 2.6 is at the centre
    EXPECT_NEAR(view.scrollPosition(), 2.6f, 1e-4f);
    EXPECT_NEAR(items[3]->centerOffset, 0.4f, 1e-4f);
    EXPECT_TRUE(journal.empty());
    view.EndDrag();
    StepSeconds(0.6);
    // Entry 4 is the one told off because it was still the selected centre during the drag; 2.6
    // then snaps to 3.
    EXPECT_EQ(journal, (std::vector<std::string>{"4-", "3+"}));
    EXPECT_EQ(view.centerIndex(), 3);
    // A hundred cells to the left would run far past the end; the position stops at 4, the last
    // index.
    view.DragBy({-10000, 0});  // a row that does not wrap stops at its ends
    EXPECT_EQ(view.scrollPosition(), 4.0f);
}

TEST_F(CarouselTest, UiModeHandsTheViewToTheAdaptersAndPointerModeTakesDragsItself) {
    auto& uiView = MakeCarousel<CarouselScrollViewHorizontal>(3);
    StepFrames(1);
    for (auto* item : items) EXPECT_EQ(item->GetComponent<RecordingAdapter>()->view.get(), &uiView);
    // Each kind of view keeps its own current instance, so a horizontal one does not show up as
    // the vertical one.
    EXPECT_EQ(CarouselScrollViewHorizontal::Instance().get(), &uiView);
    EXPECT_FALSE(CarouselScrollViewVertical::Instance());

    items.clear();
    auto& column = MakeCarousel<CarouselScrollViewVertical>(4, CarouselInputMode::Pointer);
    column.startCenterIndex = 9;  // clamped to the last entry
    StepFrames(1);
    EXPECT_EQ(CarouselScrollViewVertical::Instance().get(), &column);
    // In Pointer mode the view reads the pointer itself and leaves the adapters without a view.
    EXPECT_FALSE(items[0]->GetComponent<RecordingAdapter>()->view);
    EXPECT_EQ(column.centerIndex(), 3);
    EXPECT_NEAR(items[2]->y, 100, 1e-4f);  // the entry before the centre sits above it

    // Dragging an entry downwards by two cells brings entry 1 to the centre once it ends.
    Vector2 start = items[3]->GetComponent<RectTransform>()->GetWorldRect().center();
    ui().PointerDown(0, start);
    ui().PointerMove(0, start + Vector2{0, -120});
    // In all 190 points, or 1.9 cells: the position goes from 3 to 1.1 and snaps to entry 1.
    // Dragging down lowers the index because earlier entries sit above.
    ui().PointerMove(0, start + Vector2{0, -190});
    ui().PointerUp(0, start + Vector2{0, -190});
    StepSeconds(0.6);
    EXPECT_EQ(column.centerIndex(), 1);
    // The journal still holds the first carousel's entries, so just the last one is checked.
    EXPECT_EQ(journal.back(), "1+");
}

TEST_F(CarouselTest, ALoopingRowWrapsAndTakesTheShorterWayRound) {
    auto& view = MakeCarousel<CarouselScrollViewHorizontal>(6);
    view.loop = true;
    // A looping row wraps an index out of range, -1 to 5, where a row without looping clamps it.
    view.startCenterIndex = -1;
    StepFrames(1);
    EXPECT_EQ(view.centerIndex(), 5);
    EXPECT_NEAR(items[0]->x, 100, 1e-4f);  // the first entry follows the last
    // From 5 to 1 is two steps forwards, through 0, but four steps back.
    view.MoveToCenter(1);
    StepSeconds(0.25);
    EXPECT_GT(view.scrollPosition(), 5.0f);  // forwards through 6 = 0, not back through 4, 3, 2
    StepSeconds(0.3);
    EXPECT_EQ(view.centerIndex(), 1);
    // The tween runs on to 7, past the last index; at its end the position is brought back into
    // range, 7 - 6 = 1.
    EXPECT_EQ(view.scrollPosition(), 1.0f);
}

// ---- panel switcher ----

// Stands in for a panel's animator: the test moves its state by hand.
class ScriptedPanelAnimator : public Behaviour {
  public:
    struct StateInfo {
        std::string name;
        bool IsName(std::string_view n) const { return name == n; }
    };
    std::string state = "Closed";
    bool inTransition = false;
    // Counts calls, even ones that write the value already there, so a test can tell that a panel
    // was left alone.
    int boolWrites = 0;

    // Ids need to agree only within one run: the same name gives the same id to the switcher and
    // to open().
    static int StringToHash(std::string_view name) {
        return static_cast<int>(std::hash<std::string_view>{}(name));
    }
    void SetBool(int id, bool value) {
        bools_[id] = value;
        ++boolWrites;
    }
    // A bool that was never set reads as false, so a new panel counts as not open.
    bool GetBool(int id) const {
        auto it = bools_.find(id);
        return it != bools_.end() && it->second;
    }
    bool open() const { return GetBool(StringToHash("Open")); }
    // The layer argument is ignored: this animator has one state, moved by hand.
    bool IsInTransition(int) const { return inTransition; }
    StateInfo GetCurrentAnimatorStateInfo(int) const { return {state}; }

  private:
    std::map<int, bool> bools_;
};

using TestPanelSwitcher = BasicPanelSwitcher<ScriptedPanelAnimator>;

class PanelSwitcherTest : public UiTest {
  protected:
    void SetUp() override {
        // Holds enabling back until the scope ends. The switcher is added before it is told which
        // panel to open, so without this it would be enabled with no first panel.
        Engine::BuildScope scope(eng());
        GameObject& canvas = MakeCanvas("Canvas");
        events = &canvas.AddComponent<EventSystem>();
        outside = &MakeButton(canvas, "Outside", {0, 600}, {100, 50}).gameObject();
        GameObject& panels = MakeRect(canvas, "Panels", {0, 0}, {1280, 500});
        for (const char* name : {"Pistols", "Shotguns", "Rockets"}) {
            GameObject& panel = MakeRect(panels, name, {0, 0}, {1280, 500});
            // Panels start hidden, so one that becomes active was opened by the switcher.
            panel.SetActive(false);
            ScriptedPanelAnimator& anim = panel.AddComponent<ScriptedPanelAnimator>();
            // Has to be the panel's first child, because Buy() looks it up by that index.
            MakeButton(panel, std::string(name) + "Buy", {10, 10}, {100, 50});
            animators.push_back(&anim);
        }
        switcher = &canvas.AddComponent<TestPanelSwitcher>();
        switcher->initiallyOpen = animators[0];
        // Gives the event system a selection before the first panel opens, which the switcher can
        // then hand back on closing.
        events->firstSelectedGameObject = outside;
    }
    GameObject* Buy(int panel) { return &animators[panel]->transform().GetChild(0).gameObject(); }
    GameObject* Selected() { return events->currentSelectedGameObject().get(); }

    EventSystem* events = nullptr;
    GameObject* outside = nullptr;
    std::vector<ScriptedPanelAnimator*> animators;
    TestPanelSwitcher* switcher = nullptr;
};

TEST_F(PanelSwitcherTest, OpensItsFirstPanelWhenEnabledAndIgnoresOpeningTheOpenPanel) {
    // Built in one scope: the switcher opened its first panel as it was enabled.
    ScriptedPanelAnimator& pistols = *animators[0];
    EXPECT_TRUE(pistols.gameObject().activeSelf());
    EXPECT_TRUE(pistols.open());
    // Opening moves the selection to the first usable control in the panel, its buy button.
    EXPECT_EQ(Selected(), Buy(0));
    EXPECT_EQ(pistols.transform().GetSiblingIndex(), 2);  // moved to the front
    StepFrames(3);

    int writes = pistols.boolWrites;
    // Moving the selection away makes a repeated opening visible: it would pull the selection back
    // to the panel's button or write the bool again.
    events->SetSelectedGameObject(outside);
    switcher->OpenPanel(pistols);
    StepFrames(3);
    EXPECT_EQ(pistols.boolWrites, writes);
    EXPECT_EQ(Selected(), outside);
    EXPECT_TRUE(pistols.gameObject().activeSelf());
}

TEST_F(PanelSwitcherTest, ClosedPanelGoesOnlyOnceItsAnimatorRestsInClosed) {
    ScriptedPanelAnimator& pistols = *animators[0];
    ScriptedPanelAnimator& shotguns = *animators[1];
    pistols.state = "Open";
    StepFrames(1);

    switcher->OpenPanel(shotguns);
    EXPECT_FALSE(pistols.open());
    EXPECT_TRUE(shotguns.open());
    EXPECT_TRUE(shotguns.gameObject().activeSelf());
    EXPECT_EQ(shotguns.transform().GetSiblingIndex(), 2);
    EXPECT_EQ(Selected(), Buy(1));

    // Closing ends when the state is "Closed" and no blend is running. The first two steps each
    // lack one of these and must keep the panel active; the third meets both.
    struct Step {
        const char* state;
        bool transition;
        bool stillActive;
    } steps[] = {
        {"Open", true, true},      // the closing blend has begun
        {"Closed", true, true},    // arrived, but still blending
        {"Closed", false, false},  // at rest: gone at the end of the frame
    };
    for (const Step& s : steps) {
        pistols.state = s.state;
        pistols.inTransition = s.transition;
        StepFrames(1);
        EXPECT_EQ(pistols.gameObject().activeSelf(), s.stillActive) << s.state << s.transition;
    }
    // The open panel stays although its own state still reads "Closed": it is the closing panel
    // that is being waited for.
    EXPECT_TRUE(shotguns.gameObject().activeSelf());
}

TEST_F(PanelSwitcherTest, ClosingGivesTheSelectionBackAndReopeningKeepsThePanel) {
    ScriptedPanelAnimator& pistols = *animators[0];
    ScriptedPanelAnimator& shotguns = *animators[1];
    ScriptedPanelAnimator& rockets = *animators[2];
    // Pistols opened with "Outside" selected; opening shotguns gives "Outside" back as
    // pistols close, then selects inside shotguns, keeping the pistol button to restore.
    switcher->OpenPanel(shotguns);
    EXPECT_EQ(Selected(), Buy(1));
    // The pistol button was noted before the pistols gave "Outside" back; noting it afterwards
    // would have kept "Outside" here.
    EXPECT_EQ(switcher->previouslySelected().get(), Buy(0));
    switcher->CloseCurrent();
    // Closing returns to the pistol button although its panel is itself closing, and leaves no
    // panel open.
    EXPECT_EQ(Selected(), Buy(0));
    EXPECT_FALSE(switcher->openPanel());

    // Shotguns are closing when they are opened again: they stay, even at rest in "Closed".
    switcher->OpenPanel(shotguns);
    switcher->OpenPanel(rockets);
    switcher->OpenPanel(shotguns);
    shotguns.state = "Closed";
    rockets.state = "Closed";
    // The pistols and rockets rest in "Closed" and are no longer wanted, so they go. The shotguns
    // rest there too, but the later opening has to cancel the wait that would have hidden them.
    StepFrames(2);
    EXPECT_TRUE(shotguns.gameObject().activeSelf());
    EXPECT_TRUE(shotguns.open());
    EXPECT_FALSE(rockets.gameObject().activeSelf());
    EXPECT_FALSE(pistols.gameObject().activeSelf());
}

TEST_F(UiTest, PanelSwitcherWithTheEnginesAnimatorWaitsForTheClosingBlend) {
    auto controller = std::make_shared<AnimatorController>("Panel");
    controller->AddBool("Open");
    controller->AddState("Closed", 0.5f, false);
    controller->AddState("Open", 0.5f, false);
    // Both directions blend for 0.25 seconds, which sets the times stepped below.
    controller->AddTransition("Closed", "Open").If("Open").Duration(0.25f);
    controller->AddTransition("Open", "Closed").IfNot("Open").Duration(0.25f);

    PanelSwitcher* switcher = nullptr;
    std::vector<Animator*> panels;
    {
        Engine::BuildScope scope(eng());
        GameObject& canvas = MakeCanvas("Shop");
        for (const char* name : {"Pistols", "Shotguns"}) {
            GameObject& panel = MakeRect(canvas, name, {0, 0}, {1280, 720});
            panel.SetActive(false);
            Animator& anim = panel.AddComponent<Animator>();
            anim.SetController(controller);
            panels.push_back(&anim);
        }
        switcher = &canvas.AddComponent<PanelSwitcher>();
        // The second panel opens first, so the later switch goes to a panel before it in child
        // order.
        switcher->initiallyOpen = panels[1];
    }
    StepSeconds(0.5);
    EXPECT_TRUE(panels[1]->GetCurrentAnimatorStateInfo(0).IsName("Open"));

    switcher->OpenPanel(*panels[0]);
    // The blend takes 0.25 seconds: after 0.2 the closing panel must still be there, and after 0.3
    // in all it must be gone.
    StepSeconds(0.2);  // still blending towards "Closed"
    EXPECT_TRUE(panels[1]->gameObject().activeSelf());
    StepSeconds(0.1);
    EXPECT_FALSE(panels[1]->gameObject().activeSelf());
    EXPECT_TRUE(panels[0]->gameObject().activeSelf());
    EXPECT_TRUE(panels[0]->GetBool("Open"));
}

}  // namespace
