// The runner's UI commands and the screens and texts of --dump, on a tiny menu scene: buttons,
// a slider, a scroll bar, an on-screen fire button and a look area, with a probe logging what
// the game would see.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/headless_runner.h"
#include "app/scenario_script.h"
#include "engine/core/engine.h"
#include "engine/core/format.h"
#include "engine/input/touch_controls.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/flow/menu_controller.h"
#include "game/flow/menu_manager.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using ::testing::HasSubstr;
using ::testing::Not;

// Feeds short scenario scripts to the headless runner and checks the exit code, the log and the
// list of script problems it gives back. BuildMenuScene is registered for each run; its listeners
// and TouchProbe turn what reaches the controls into log lines, which the tests look for in `out`,
// while failed commands are looked for in `err`. The fixture runs at 10 frames a second, so a
// frame lasts 0.1 s and the waits and drags of a script fall on exact frame numbers. The parser
// cases need no scene and call ParseScenario directly.
class ProbeScreen : public game::IMenuController {};

// Logs Fire1 edges and, when the look axis settles back to 0, how far it turned in total.
class TouchProbe : public Behaviour {
  public:
    void Update() override {
        std::string frame = " at frame " + std::to_string(Time::frameCount());
        if (Input::GetButtonDown("Fire1")) Log::Info("Fire1 down" + frame);
        if (Input::GetButtonUp("Fire1")) Log::Info("Fire1 up" + frame);
        float x = Input::GetAxis("Mouse X");
        if (x != 0) {
            // The axis is summed as a rate per second. A drag of 20 units in a 0.1 s frame turns
            // 0.12, so it has to read 1.2 here for five such frames to add up to 0.6.
            turned_ += x * Time::unscaledDeltaTime();
        } else if (turned_ != 0) {
            // Logged in the first frame without movement, one after the last move. Three decimals
            // hide the rounding of the float sum.
            Log::Info("turned " + FormatFixed(turned_, 3) + frame);
            // Starts the next drag from zero, and keeps the idle frames that follow from logging
            // the same total again.
            turned_ = 0;
        }
    }

  private:
    float turned_ = 0;
};

// Anchors and pivot are all {0, 0}, so `corner` is the lower left corner measured from the
// parent's, with y growing upwards. Returns the object so that callers can add the control to it
// or nest more zones.
GameObject& Zone(Engine& e, GameObject& parent, const std::string& name, Vector2 corner,
                 Vector2 size) {
    GameObject& go = e.CreateGameObject(name, &parent.transform());
    go.AddComponent<RectTransform>().Set({0, 0}, {0, 0}, corner, size, {0, 0});
    go.AddComponent<Image>().color = Color::clear();  // invisible, still takes pointers
    return go;
}

Text& Label(Engine& e, GameObject& parent, const std::string& name, const std::string& value) {
    GameObject& go = e.CreateGameObject(name, &parent.transform());
    go.AddComponent<RectTransform>();
    auto& text = go.AddComponent<Text>();
    text.text = value;
    // Labels are made after the buttons; one that took pointers could cover them just as Cover
    // does.
    text.raycastTarget = false;
    return text;
}

// Left half: menu controls; right half: the look area, with the fire button below it.
void BuildMenuScene(Engine& e) {
    e.CreateGameObject("Probe").AddComponent<TouchProbe>();
    auto& canvas = e.CreateGameObject("Canvas");
    canvas.AddComponent<RectTransform>().Stretch();
    canvas.AddComponent<Canvas>();

    // Its corner is the canvas origin, so positions inside the menu are canvas positions too.
    auto& menu = Zone(e, canvas, "Menu", {0, 0}, {640, 720});
    auto& screen = menu.AddComponent<ProbeScreen>();
    auto& ok = Zone(e, menu, "OkButton", {50, 600}, {200, 60}).AddComponent<Button>();
    ok.onClick.AddListener([] { Log::Info("ok clicked"); });
    Zone(e, menu, "LockedButton", {50, 500}, {200, 60}).AddComponent<Button>().interactable = false;
    // Spans x 50 to 250 and y 400 to 460, wholly inside Cover's 40 to 340 and 390 to 470. It is
    // active and interactable, so only the cover can stop a click.
    Zone(e, menu, "HiddenButton", {50, 400}, {200, 60}).AddComponent<Button>();
    Zone(e, menu, "Cover", {40, 390}, {300, 80});  // drawn after, so it takes the pointer
    auto& volume = Zone(e, menu, "Volume", {50, 300}, {400, 30}).AddComponent<Slider>();
    volume.onValueChanged.AddListener([](float v) { Log::Info("volume " + FormatFloat(v)); });
    // A Scrollbar, not a Slider: the script's `slider List` must fail on it, and `scrollbar
    // Volume` on the slider above.
    auto& list = Zone(e, menu, "List", {50, 200}, {400, 30}).AddComponent<Scrollbar>();
    list.onValueChanged.AddListener([](float v) { Log::Info("list " + FormatFloat(v)); });

    Label(e, menu, "Title", "Say \"hi\"\nthen go");
    // Two ways of being hidden: here the text component itself is disabled, below an enabled text
    // sits under an inactive parent.
    Label(e, menu, "Muted", "not shown").SetEnabled(false);
    auto& hidden = e.CreateGameObject("HiddenPanel", &menu.transform());
    Label(e, hidden, "HiddenText", "not shown either");
    hidden.SetActive(false);
    Label(e, canvas, "Footer", "v1");

    // Starts at y 200, above the fire button's top edge at 140, so a pointer on one never touches
    // the other.
    Zone(e, canvas, "Look", {640, 200}, {640, 520}).AddComponent<TouchLookArea>();
    Zone(e, canvas, "Fire", {1100, 20}, {120, 120}).AddComponent<OnScreenButton>().buttonName =
        "Fire1";

    auto& manager = e.CreateGameObject("MenuManager").AddComponent<game::MenuManager>();
    // Gives the dump its "top of stack" line.
    manager.TopStack = screen;
}

struct RunResult {
    int code = 0;
    std::string out;
    std::string err;
};

class UiCommandsTest : public ::testing::Test {
  protected:
    // Runs `script` on the menu scene in this process. A second call in the same test overwrites
    // ui.txt and shares the data directory; without `seconds` the script's own length decides when
    // the run ends.
    RunResult Run(const std::string& script, bool dump = false,
                  std::optional<double> seconds = std::nullopt) {
        std::filesystem::path file = dir_.path() / "ui.txt";
        // The temporary stream closes at the end of this statement, so the script is fully written
        // before the runner opens it.
        std::ofstream(file) << script;
        app::HeadlessOptions options;
        options.fps = 10;
        options.dump = dump;
        options.seconds = seconds;
        options.scriptPath = file.string();
        options.dataDir = (dir_.path() / "data").string();
        options.registerScenes = [](SceneManager& scenes) {
            scenes.AddScene("Menu", BuildMenuScene);
        };
        std::ostringstream out, err;
        int code = app::RunHeadless(options, out, err);
        return RunResult{code, out.str(), err.str()};
    }
    // GoogleTest builds a new fixture for each test, so no test sees another's files.
    testing_support::TempDir dir_;
};

TEST_F(UiCommandsTest, ControlsByNameLandOrFailNamingTheLine) {
    RunResult r =
        Run("click OkButton\n"
            "click LockedButton\n"
            "click HiddenButton\n"
            "click Nowhere\n"
            "slider Volume 0.25\n"
            "slider List 0.5\n"
            "scrollbar List 2\n"
            "scrollbar Volume 0.5\n"
            "wait 1 frames\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.out, HasSubstr("[info] ok clicked\n"));
    EXPECT_THAT(r.out, HasSubstr("[info] volume 0.25\n"));
    EXPECT_THAT(r.out, HasSubstr("[info] list 1\n"));  // clamped to the end
    // Checks the prefix with the line number, as the control's name alone could turn up in another
    // line's message.
    EXPECT_THAT(r.err, Not(HasSubstr("ui.txt:1:")));
    EXPECT_THAT(r.err,
                HasSubstr("ui.txt:2: click LockedButton: the click on 'LockedButton' did "
                          "not land ([warning] UI click: 'LockedButton' is not interactable)"));
    EXPECT_THAT(r.err,
                HasSubstr("ui.txt:3: click HiddenButton: the click on 'HiddenButton' did "
                          "not land ([warning] UI click: 'HiddenButton' is covered by 'Cover')"));
    EXPECT_THAT(r.err, HasSubstr("ui.txt:4: click Nowhere: the click on 'Nowhere' did not land"));
    EXPECT_THAT(r.err, Not(HasSubstr("ui.txt:5:")));
    EXPECT_THAT(r.err, HasSubstr("ui.txt:6: slider List 0.5: setting 'List' to 0.5 did not land"));
    EXPECT_THAT(r.err, Not(HasSubstr("ui.txt:7:")));
    EXPECT_THAT(r.err,
                HasSubstr("ui.txt:8: scrollbar Volume 0.5: setting 'Volume' to 0.5 did not"));
    EXPECT_THAT(r.err, HasSubstr("5 problems"));
}

TEST_F(UiCommandsTest, PointersAndDragsWorkTheOnScreenControls) {
    // Fire is held by finger 1 while finger 2 drags 100 units across the look area in five
    // steps; the look area turns dragScale (0.006) per unit, so the whole drag is 0.6.
    RunResult r =
        Run("pointer-down 1160 80 1\n"
            "wait 1 frames\n"               // frame 1
            "drag 700 400 800 400 0.5 2\n"  // frames 2-7: press, five moves, release after
            "pointer-up 1160 80 1\n"
            "wait 2 frames\n"  // frames 8-9
            "pointer-down 1160 80\n"
            "pointer-move 600 80\n"  // off the button: still held, as on a touch screen
            "wait 1 frames\n"
            "pointer-up 600 80\n"
            "wait 1 frames\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("[info] Fire1 down at frame 1\n"));
    // The last move falls in frame 7, so frame 8 is the first to read 0. Finger 1 is lifted only
    // once the drag command is over, so its release shows in frame 8 as well.
    EXPECT_THAT(r.out, HasSubstr("[info] turned 0.600 at frame 8\n"));
    EXPECT_THAT(r.out, HasSubstr("[info] Fire1 up at frame 8\n"));
    // Frames 8 and 9 pass in the wait; the new press is seen in 10, and the release after one more
    // frame in 11.
    EXPECT_THAT(r.out, HasSubstr("[info] Fire1 down at frame 10\n"));
    EXPECT_THAT(r.out, HasSubstr("[info] Fire1 up at frame 11\n"));
}

TEST_F(UiCommandsTest, WaitActiveTimesOutButACutDragIsNoFailure) {
    // A timeout of 0 is enough for an object that is already active. The second wait uses up 0.2
    // s, which is the 2 frames expected below.
    RunResult r = Run("wait-active Menu 0\nwait-active Nothing 0.2\nexpect-log never\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("ui.txt:2: wait-active Nothing 0.2: timed out after 0.2 s "
                                 "waiting for an active object named 'Nothing'"));
    EXPECT_THAT(r.err, HasSubstr("ui.txt:3: expect-log never"));  // the script went on
    EXPECT_THAT(r.out, HasSubstr("frames: 2\n"));

    // The drag would take 5 s but the run is limited to 0.3 s. A command cut short by the limit
    // must leave both the exit code and `err` untouched.
    RunResult cut = Run("drag 700 400 800 400 5\n", false, 0.3);
    EXPECT_EQ(cut.code, 0) << cut.err;
    EXPECT_EQ(cut.err, "");
}

TEST(UiCommandsParse, RejectsMalformedLines) {
    struct Case {
        const char* script;
        const char* message;
    };
    // Messages are matched as substrings, so a case names just the part that tells its error from
    // the others.
    const Case cases[] = {
        {"click", "click takes 1 argument, got 0 (usage: click NAME)"},
        {"click A B", "click takes 1 argument"},
        {"slider Volume loud", "'loud' is not a number"},
        {"scrollbar List", "usage: scrollbar NAME VALUE"},
        {"pointer-down 10", "pointer-down takes 2 to 3 arguments"},
        {"pointer-up 1 2 10", "pointer id 10 is not from 0 to 9"},
        {"pointer-move 1 2 -1", "is not a whole number"},
        {"drag 0 0 10 10", "usage: drag X1 Y1 X2 Y2 SECONDS [ID]"},
        {"drag 0 0 10 10 -1", "is not a time in seconds"},
        {"wait-active", "usage: wait-active NAME [TIMEOUT]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        try {
            app::ParseScenario(c.script, "bad.txt");
            // Reached only when nothing was thrown. The failure isn't fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "parsed";
        } catch (const app::ScenarioParseError& e) {
            EXPECT_EQ(e.line(), 1);
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
}

TEST_F(UiCommandsTest, DumpListsScreensAndTextsInHierarchyOrder) {
    RunResult r = Run("wait 1 frames\n", true);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("scene: Menu (index 0)\n"));
    // One unbroken block, so it fixes the order and also rules out an extra line between the
    // entries. The text's quotes and line break are expected escaped, which keeps each text on one
    // line.
    EXPECT_THAT(r.out, HasSubstr("== screens\n"
                                 "Menu [ProbeScreen]\n"
                                 "top of stack: Menu [ProbeScreen]\n"
                                 "== texts\n"
                                 "Title: \"Say \\\"hi\\\"\\nthen go\"\n"
                                 "Footer: \"v1\"\n"));
    // Both hidden texts begin with these words, so one check covers the two.
    EXPECT_THAT(r.out, Not(HasSubstr("not shown")));

    RunResult plain = Run("wait 1 frames\n");
    EXPECT_THAT(plain.out, Not(HasSubstr("== screens")));
}

}  // namespace
