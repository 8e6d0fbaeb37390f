// Screen layouts: a good file builds its widgets by name, repeated elements get their index,
// and damaged files are refused with a message naming the file, element and field.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/ui/carousel.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/scenes/scene_kit.h"
#include "game/scenes/screen_layout.h"
#include "support/engine_fixture.h"

namespace {

using ::testing::HasSubstr;

// The index {i} counts from 0 and {n} from 1, so "Art{n}" with count 2 builds Art1 and Art2, while
// "Entry{i}" with count 3 builds Entry0 to Entry2 labelled ENTRY 1 to ENTRY 3. Children of a
// repeated element see the index and label of their parent's copy: Caption1 reads "B". The names
// and numbers here are repeated in the expectations of the tests below, so the two must change
// together.
constexpr const char* kGood = R"({
  "comment": "a small screen",
  "elements": [
    { "name": "Screen", "kind": "panel", "color": "#10161e", "children": [
      { "name": "Title", "kind": "text", "anchor": [0.5, 1], "position": [0, -40], "size": [600, 80],
        "label": "HELLO", "fontSize": 50, "color": "#f29a2e", "align": "left" },
      { "name": "Go", "kind": "button", "anchor": [0, 0], "position": [20, 20], "size": [200, 60],
        "label": "GO", "color": "#2f8f4e80" },
      { "name": "Bar", "kind": "bar", "value": 0.25 },
      { "name": "Plate", "kind": "image" },
      { "name": "Mark", "kind": "image", "interactable": false },
      { "name": "Art{n}", "kind": "image", "sprite": "Gun-{n}_b", "repeat": { "count": 2 } },
      { "name": "Volume", "kind": "slider", "min": 0, "max": 2, "value": 1.5 },
      { "name": "Scroll", "kind": "scrollbar", "value": 0.5, "interactable": false },
      { "name": "Row", "kind": "carousel", "orientation": "vertical", "cellWidth": 120, "children": [
        { "name": "Entry{i}", "kind": "button", "label": "ENTRY {n}", "picture": true,
          "repeat": { "count": 3, "step": [10, 0], "labels": ["A", "B", "C"] }, "children": [
          { "name": "Caption{i}", "kind": "text", "label": "{label}" } ]}
      ]}
    ]},
    { "name": "Hidden", "kind": "panel", "active": false, "children": [
      { "name": "Inside", "kind": "text", "label": "x" } ]}
  ]
})";

class ScreenLayoutTest : public testing_support::EngineTest {
  protected:
    // Parses text that should be refused; returns the logged errors.
    std::vector<std::string> Refused(const std::string& text) {
        // Marks the end of the log before parsing, so that lines left by earlier calls in the same
        // test are not returned. Every line added after the mark counts, whatever its severity.
        const std::size_t before = engine::Log::Lines().size();
        EXPECT_FALSE(game::ParseScreenLayout(text, "broken.json")) << text;
        std::vector<std::string> errors;
        const auto& lines = engine::Log::Lines();
        // The texts are copied into the result, which therefore does not depend on the log's own
        // storage.
        for (std::size_t i = before; i < lines.size(); ++i) errors.push_back(lines[i].text);
        return errors;
    }
};

TEST_F(ScreenLayoutTest, AGoodFileBuildsEveryElementByName) {
    // The second argument is just the name that messages quote; the text itself comes from the
    // constant, so no file is read.
    auto layout = game::ParseScreenLayout(kGood, "good.json");
    ASSERT_TRUE(layout);
    auto& canvas = game::BuildCanvas(eng(), "Canvas");
    game::BuiltScreen built = game::BuildScreenLayout(eng(), canvas, *layout);

    // A panel without an anchor fills its parent; the others sit where they are anchored.
    EXPECT_EQ(built.Get<engine::RectTransform>("Screen")->GetWorldRect(),
              engine::Rect(0, 0, 1280, 720));
    // Anchored at the lower left corner, so the position [20, 20] is directly the corner of the
    // rectangle.
    EXPECT_EQ(built.Get<engine::RectTransform>("Go")->GetWorldRect(),
              engine::Rect(20, 20, 200, 60));
    // The anchor also decides which point of the element is placed. With [0.5, 1] it is the middle
    // of the top edge: x is 640 - 600 / 2 = 340, and the top lies at 720 - 40 = 680, so the lower
    // edge is at 680 - 80 = 600. The y axis points up.
    EXPECT_EQ(built.Get<engine::RectTransform>("Title")->GetWorldRect(),
              engine::Rect(340, 600, 600, 80));

    auto title = built.Get<engine::Text>("Title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, "HELLO");
    EXPECT_EQ(title->fontSize, 50);
    EXPECT_EQ(title->alignment, engine::TextAnchor::MiddleLeft);
    // The second pair of hex digits in #f29a2e is the green part: 0x9a is 154, and 154 / 255 is
    // about 0.604.
    EXPECT_NEAR(title->color.g, 0x9a / 255.0f, 1e-4);
    // A fourth pair of digits sets the opacity: 0x80 is 128, about 0.502. The colour of a button
    // lands on its image, not on its label.
    EXPECT_NEAR(built.Get<engine::Image>("Go")->color.a, 0x80 / 255.0f, 1e-4);
    EXPECT_EQ(built.Get<engine::Image>("Bar")->type, engine::ImageType::Filled);
    // A bar is an image of the Filled type, and the "value" field becomes the filled share of it.
    EXPECT_FLOAT_EQ(built.Get<engine::Image>("Bar")->fillAmount, 0.25f);
    // Plate leaves out "interactable" and so catches pointers by default; Mark switches it off
    // explicitly.
    EXPECT_TRUE(built.Get<engine::Image>("Plate")->raycastTarget);
    EXPECT_FALSE(built.Get<engine::Image>("Mark")->raycastTarget) << "pointers pass through it";
    EXPECT_EQ(built.Get<engine::Image>("Plate")->sprite, "") << "a plain plate";
    EXPECT_EQ(built.Get<engine::Image>("Art1")->sprite, "Gun-1_b");
    EXPECT_EQ(built.Get<engine::Image>("Art2")->sprite, "Gun-2_b");
    // The value is kept in the slider's own range of 0 to 2 and is not scaled to a 0 to 1 share,
    // so 1.5 comes back as 1.5.
    EXPECT_FLOAT_EQ(built.Get<engine::Slider>("Volume")->value(), 1.5f);
    EXPECT_FLOAT_EQ(built.Get<engine::Slider>("Volume")->maxValue, 2.0f);
    EXPECT_FALSE(built.Get<engine::Scrollbar>("Scroll")->interactable);
    // The "orientation" field picks the component class, so a vertical row must be found as the
    // vertical carousel.
    EXPECT_TRUE(built.Get<engine::CarouselScrollViewVertical>("Row"));

    // Repeated elements take their index into their names and labels, and step along.
    for (int i = 0; i < 3; ++i) {
        const std::string name = "Entry" + std::to_string(i);
        ASSERT_TRUE(built.Has(name));
        // The "picture" flag gives each entry a RawImage in place of the plain image that Go has.
        EXPECT_TRUE(built.Get<engine::RawImage>(name));
        // The copies hang directly under Row, with no grouping object between the carousel and its
        // entries.
        EXPECT_EQ(built.Object(name)->transform().parent(), &built.Object("Row")->transform());
        // Each copy is moved by its index times the step [10, 0], which puts Entry0 at 0, Entry1
        // at 10 and Entry2 at 20.
        EXPECT_FLOAT_EQ(built.Object(name)->transform().localPosition().x, 10.0f * i);
        // The search returns the first text below the entry. The button's own label has to come
        // ahead of the Caption child, or Entry0 would give "A" instead of "ENTRY 1".
        EXPECT_EQ(built.Object(name)->GetComponentInChildren<engine::Text>()->text,
                  "ENTRY " + std::to_string(i + 1));
        EXPECT_EQ(built.Get<engine::Text>("Caption" + std::to_string(i))->text,
                  std::string(1, static_cast<char>('A' + i)));
    }
    // Hidden switches off just itself. Inside keeps its own active flag and is out of sight
    // because of its parent, and the built screen still hands out both by name.
    EXPECT_FALSE(built.Object("Hidden")->activeSelf());
    EXPECT_TRUE(built.Object("Inside")->activeSelf());
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
}

TEST_F(ScreenLayoutTest, ButtonsAreWiredByNameAndTheUnwiredOnesAreReported) {
    auto layout = game::ParseScreenLayout(kGood, "good.json");
    ASSERT_TRUE(layout);
    auto& canvas = game::BuildCanvas(eng(), "Canvas");
    game::BuiltScreen built = game::BuildScreenLayout(eng(), canvas, *layout);
    // Unwired buttons are listed in the order of the file, with the copies of a repeated one in
    // its place. Sliders and other controls are not listed.
    EXPECT_EQ(built.UnwiredButtons(),
              (std::vector<std::string>{"Go", "Entry0", "Entry1", "Entry2"}));

    int pressed = 0;
    built.OnClick("Go", [&pressed] { ++pressed; });
    // Marks a button as handled without giving it a handler here. Together with the two OnClick
    // calls this leaves Entry2 as the one button still to be reported.
    built.MarkWired("Entry0");
    built.OnClick("Entry1", [] {});
    EXPECT_FALSE(built.CheckAllButtonsWired());
    // The newest log line is read, so the check has to follow the call before anything else writes
    // to the log.
    EXPECT_THAT(engine::Log::Lines().back().text,
                HasSubstr("good.json: button \"Entry2\" calls no operation"));
    built.OnClick("Entry2", [] {});
    EXPECT_TRUE(built.CheckAllButtonsWired());

    // The handler runs inside Press itself, as the count is compared without stepping a frame.
    ASSERT_TRUE(built.Get<engine::Button>("Go")->Press());
    EXPECT_EQ(pressed, 1);

    // A name the layout lacks, or the wrong kind, is a logged error and an empty handle.
    EXPECT_FALSE(built.Object("Nowhere"));
    EXPECT_THAT(engine::Log::Lines().back().text,
                HasSubstr("good.json has no element \"Nowhere\""));
    // Title exists but is a text, so asking for it as a slider, or wiring a click to it, fails on
    // its kind and not on its name.
    EXPECT_FALSE(built.Get<engine::Slider>("Title"));
    built.OnClick("Title", [] {});
    EXPECT_THAT(engine::Log::Lines().back().text,
                HasSubstr("\"Title\" is not of the kind the scene expects"));
}

TEST_F(ScreenLayoutTest, DamagedFilesAreRefusedNamingTheFileElementAndField) {
    struct Case {
        const char* text;
        // A part of the first error logged for the text. It may leave out the file or element
        // where another case already covers that wording.
        const char* message;
    };
    // The bracketed path in a message gives the place in the file, as in elements[0].children[0],
    // and an element without a name is shown as "?". Limits are tried just outside or well past
    // their edge: the longest sprite name has 65 characters against 64 allowed. Sprite names are
    // checked after {label} is filled in, which is why "a b" is refused. The three nested repeats
    // would build 50 + 2500 + 125000 elements, while two levels alone would stay below 5000.
    const Case cases[] = {
        {"{ \"elements\": [", "broken.json: is not valid JSON"},
        {"{ \"screens\": [] }", "broken.json: expected an object with an \"elements\" array"},
        {R"({"elements": [{"kind": "text"}]})",
         "element ? (elements[0]): field \"name\" expected a non-empty text"},
        {R"({"elements": [{"name": "A", "kind": "knob"}]})",
         "element \"A\" (elements[0]): field \"kind\" expected one of panel, image, bar, text, "
         "button, slider, scrollbar, carousel, stick, touchbutton, lookarea, overlay, got "
         "\"knob\""},
        {R"({"elements": [{"name": "A", "kind": "panel", "children": [
            {"name": "B", "kind": "button", "size": [200, -5]}]}]})",
         "element \"B\" (elements[0].children[0]): field \"size\" expected [width, height], both "
         "above 0, got [200,-5]"},
        {R"({"elements": [{"name": "A", "kind": "text", "anchor": [0.5, 2]}]})",
         "field \"anchor\" expected [x, y] with each from 0 to 1"},
        {R"({"elements": [{"name": "A", "kind": "text", "color": "orange"}]})",
         "field \"color\" expected \"#rrggbb\" or \"#rrggbbaa\", got \"orange\""},
        {R"({"elements": [{"name": "A", "kind": "text", "fontSize": 2}]})",
         "field \"fontSize\" expected a whole number from 6 to 200, got 2"},
        {R"({"elements": [{"name": "A", "kind": "text", "sise": [1, 1]}]})",
         "element \"A\" (elements[0]): field \"sise\" is not a field of a text"},
        {R"({"elements": [{"name": "A", "kind": "text", "sprite": "Gun"}]})",
         "field \"sprite\" is not a field of a text"},
        // A sprite names a file in the sprite folder: nothing that could reach outside it.
        {R"({"elements": [{"name": "A", "kind": "image", "sprite": "../secret"}]})",
         "field \"sprite\" expected a name of 1 to 64 letters, digits, '_' or '-', got "
         "\"../secret\""},
        {R"({"elements": [{"name": "A", "kind": "image", "sprite": "/etc/passwd"}]})",
         "field \"sprite\" expected a name of 1 to 64"},
        {R"({"elements": [{"name": "A", "kind": "image", "sprite": "two words"}]})",
         "field \"sprite\" expected a name of 1 to 64"},
        {R"({"elements": [{"name": "A", "kind": "image", "sprite": ""}]})",
         "field \"sprite\" expected a name of 1 to 64"},
        {R"({"elements": [{"name": "A", "kind": "image", "sprite": 7}]})",
         "field \"sprite\" expected a name of 1 to 64"},
        {R"({"elements": [{"name": "A", "kind": "image",
            "sprite": "x1234567890123456789012345678901234567890123456789012345678901234"}]})",
         "field \"sprite\" expected a name of 1 to 64"},
        {R"({"elements": [{"name": "A{i}", "kind": "image", "sprite": "{label}",
                           "repeat": {"count": 1, "labels": ["a b"]}}]})",
         "field \"sprite\" expected a name of 1 to 64"},
        {R"({"elements": [{"name": "A", "kind": "slider", "min": 1, "max": 0}]})",
         "field \"max\" expected more than \"min\""},
        {R"({"elements": [{"name": "A", "kind": "panel", "active": "no"}]})",
         "field \"active\" expected true or false, got \"no\""},
        {R"({"elements": [{"name": "A{i}", "kind": "text", "repeat": {"count": 0}}]})",
         "field \"repeat\" expected {\"count\": 1 to 50, \"step\": [x, y]}"},
        {R"({"elements": [{"name": "A{i}", "kind": "text",
                           "repeat": {"count": 2, "labels": ["x"]}}]})",
         "field \"repeat\" expected \"labels\" to be one text per copy, got [\"x\"]"},
        {R"({"elements": [{"name": "A{i}", "kind": "panel", "repeat": {"count": 50},
            "children": [{"name": "B{i}", "kind": "panel", "repeat": {"count": 50},
              "children": [{"name": "C{i}", "kind": "text", "repeat": {"count": 50}}]}]}]})",
         "field \"repeat\" makes the file build more than 5000 elements"},
        {R"({"elements": [{"name": "A", "kind": "text"}, {"name": "A", "kind": "image"}]})",
         "broken.json: element \"A\" appears twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> errors = Refused(c.text);
        // Stops here if nothing was logged, because front() on an empty vector is undefined
        // behaviour.
        ASSERT_FALSE(errors.empty());
        EXPECT_THAT(errors.front(), HasSubstr(c.message));
    }
    // Every fault of a file is reported, not just the first.
    EXPECT_EQ(Refused(R"({"elements": [{"name": "A", "kind": "text", "fontSize": 1,
                           "color": "red"}]})")
                  .size(),
              2u);
}

TEST_F(ScreenLayoutTest, AMissingFileIsALoggedErrorAndTheShippedLayoutsAllLoad) {
    // The data directory of the test has no such file. The loader must return an empty result and
    // log the reason, not throw.
    EXPECT_FALSE(game::LoadScreenLayout(dataDir() / "none.json"));
    EXPECT_THAT(engine::Log::Lines().back().text, HasSubstr("Screen layout not found: "));
    for (const char* file : {"splash.json", "loading.json", "main_menu.json",
                             "level_selection.json", "environment_selection.json", "settings.json",
                             "weapon_shop.json", "level_screens.json", "story_screens.json"}) {
        // Loading covers the parsing and the field checks of each shipped file. Nothing is built,
        // so a button without a handler would not show up here.
        EXPECT_TRUE(game::LoadUiLayout(file)) << file;
    }
}

}  // namespace
