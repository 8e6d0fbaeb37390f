// The scenario script: parsing, and running it through the headless runner on a probe scene
// that logs what the input layer reports each frame.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "app/headless_runner.h"
#include "app/scenario_script.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/format.h"
#include "support/engine_fixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Logs input edges with the frame they were seen in, and reacts to "Quit" and "Next".
class InputProbe : public engine::Behaviour {
  public:
    // The first wait in several scripts looks for this line. Start runs in the first frame, so a
    // script that waits for "probe started" has used frame 1 when it goes on.
    void Start() override { engine::Log::Info("probe started"); }
    void Update() override {
        std::string frame = " at frame " + std::to_string(engine::Time::frameCount());
        for (const char* button : {"Fire1", "Jump"}) {
            if (engine::Input::GetButtonDown(button))
                engine::Log::Info(std::string(button) + " down" + frame);
            if (engine::Input::GetButtonUp(button))
                engine::Log::Info(std::string(button) + " up" + frame);
        }
        // The axis is logged when it differs from the value of the frame before, starting from 0.
        // An axis command of -0.5 for two frames therefore gives two lines: one when it sets in
        // and one when it falls back to 0. An exact comparison is enough because a held axis
        // reports the same value again.
        float h = engine::Input::GetAxis("Horizontal");
        if (h != lastHorizontal_) engine::Log::Info("Horizontal " + engine::FormatFloat(h) + frame);
        lastHorizontal_ = h;
        if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) engine::Log::Info("Escape" + frame);
        if (engine::Input::GetKeyDown(engine::KeyCode::Return)) engine::Log::Info("Return" + frame);
        // Logs a key that is down beyond the frame it was pressed in. The tests require this line
        // to be absent, which proves that the key command lets go after one frame.
        if (engine::Input::GetKey(engine::KeyCode::Escape) &&
            !engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
            engine::Log::Info("Escape still held" + frame);
        }
        // The line is logged before Quit is called, so a script can check with expect-log or
        // expect-no-log whether the game itself ended the run.
        if (engine::Input::GetButtonDown("Quit")) {
            engine::Log::Info("quitting");
            engine::Application::Quit();
        }
        if (engine::Input::GetButtonDown("Next")) engine().scenes().LoadScene("Second");
        // Gives a script a way to produce an "[error]" line, so that a failing expect-no-log can
        // be tested.
        if (engine::Input::GetButtonDown("Boom")) engine::Log::Error("boom");
    }

  private:
    float lastHorizontal_ = 0;
};

// The order of the AddScene calls sets the build indices: Probe is 0 and Second is 1. Tests select
// a scene by "1", treat "2" as unknown and compare the printed index, so a new scene belongs at
// the end.
void RegisterProbeScenes(engine::SceneManager& scenes) {
    scenes.AddScene(
        "Probe", [](engine::Engine& e) { e.CreateGameObject("Probe").AddComponent<InputProbe>(); });
    scenes.AddScene("Second", [](engine::Engine& e) {
        e.CreateGameObject("Second").AddComponent<InputProbe>();
        // Logged while the scene is being built, so the line is already there when a wait-scene
        // for Second has succeeded.
        engine::Log::Info("second scene built");
    });
}

// What one run returned and wrote. The tests below rely on three codes: 0 when all went well, 1
// when a script line failed during the run, and 2 when the run was refused before it started.
struct RunResult {
    int code = 0;
    std::string out;
    std::string err;
};

class ScenarioRunTest : public ::testing::Test {
  protected:
    // Writes the script to a file and runs it with both streams captured. The options are taken by
    // value, so the paths and scenes filled in here don't leak into the caller's copy, which tests
    // change and pass again. The file name matters: failure messages start with "run.txt:" and the
    // line number.
    RunResult Run(const std::string& script, app::HeadlessOptions options = {}) {
        std::filesystem::path file = dir_.path() / "run.txt";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before RunHeadless reads it.
        std::ofstream(file) << script;
        options.scriptPath = file.string();
        options.dataDir = (dir_.path() / "data").string();
        // The probe scenes are a default. A test that sets registerScenes, as the one with the
        // ticking scene does, keeps its own.
        if (!options.registerScenes) options.registerScenes = RegisterProbeScenes;
        std::ostringstream out, err;
        int code = app::RunHeadless(options, out, err);
        return RunResult{code, out.str(), err.str()};
    }
    testing_support::TempDir dir_;
};

TEST(ScenarioParse, AcceptsCommentsQuotesAndBlankLines) {
    app::Scenario s = app::ParseScenario(
        "# a comment\n"
        "\n"
        "  press Fire1   # trailing comment\n"
        "wait-log \"two words # not a comment\" 3\r\n"
        "expect-log \"say \\\"hi\\\"\"\n"
        "wait 3 frames\n",
        "s.txt");
    // Of the six lines in the text, the comment and the blank one yield no entry, but they still
    // count: the four entries carry the numbers 3, 4, 5 and 6. The fourth line ends in \r\n and
    // must parse like the others.
    ASSERT_EQ(s.lines.size(), 4u);
    EXPECT_EQ(s.lines[0].number, 3);
    EXPECT_EQ(s.lines[1].number, 4);
    EXPECT_EQ(s.lines[3].number, 6);
    // The stored text is what failure messages quote. It loses the leading blanks but keeps the
    // trailing comment, unlike the split words.
    EXPECT_EQ(s.lines[0].text, "press Fire1   # trailing comment");

    auto words = app::SplitScenarioWords("expect-log \"say \\\"hi\\\" \\\\ ok\" # c", 1);
    EXPECT_THAT(words, ::testing::ElementsAre("expect-log", "say \"hi\" \\ ok"));
}

TEST(ScenarioParse, RejectsMalformedLinesNamingTheLine) {
    struct Case {
        const char* script;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"jump Fire1", 1, "unknown command 'jump'"},
        {"press\n", 1, "press takes 1 argument, got 0"},
        {"# ok\npress a b", 2, "usage: press BUTTON"},
        {"hold Fire1 soon", 1, "'soon' is not a time in seconds"},
        {"hold Fire1 -1", 1, "is not a time in seconds"},
        {"axis Horizontal x 1", 1, "'x' is not a number"},
        {"wait 3 seconds", 1, "expected 'frames'"},
        {"wait -2 frames", 1, "is not a whole number"},
        {"key Esc", 1, "unknown key 'Esc'"},
        {"\n\nwait-log \"open", 3, "unterminated quoted text"},
        {"expect-log \"a\"b", 1, "a blank must follow quoted text"},
        {"quit now", 1, "quit takes 0 arguments"},
        {"wait-scene A 1 2", 1, "takes 1 to 2 arguments"},
        {"wait 1e30", 1, "'1e30' is longer than the most a run takes (1000000 s)"},
        {"axis Horizontal 1 2e6", 1, "'2e6' is longer"},
        {"wait-scene A 1e7", 1, "'1e7' is longer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        try {
            app::ParseScenario(c.script, "bad.txt");
            // Reached when no exception was thrown, so a malformed script that parses fails the
            // test instead of passing unnoticed.
            ADD_FAILURE() << "parsed";
        } catch (const app::ScenarioParseError& e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
}

TEST(ScenarioFrames, SecondsBecomeWholeFramesWithoutOverflow) {
    // Part of a frame counts as a whole one: 0.01 s at 60 fps is 0.6 frames and gives 1, while 1.5
    // s is exactly 90. Zero, negative and NaN times give 0. The cap applies to the seconds, so
    // 1e30 s at 1000 fps gives the same 1000000 * 1000 frames as kMaxSeconds does.
    EXPECT_EQ(app::FramesCovering(1.5, 60), 90u);
    EXPECT_EQ(app::FramesCovering(0.01, 60), 1u);
    EXPECT_EQ(app::FramesCovering(0, 60), 0u);
    EXPECT_EQ(app::FramesCovering(-1, 60), 0u);
    EXPECT_EQ(app::FramesCovering(std::nan(""), 60), 0u);
    EXPECT_EQ(app::FramesCovering(app::kMaxSeconds, 1000), 1000000000u);
    EXPECT_EQ(app::FramesCovering(1e30, 1000), 1000000000u) << "held at the longest run";
}

TEST(ScenarioParse, RegistryTakesNewCommands) {
    class Noop : public app::ScenarioCommand {
        Step Run(app::ScenarioContext&) override { return Step::Done; }
    };
    // A registry built this way starts without the built-in commands. That is why "press Fire1",
    // valid elsewhere, is rejected when this one is passed.
    app::ScenarioCommandRegistry registry;
    registry.Register("click", "click OBJECT", [](const app::CommandArguments& a) {
        a.ExpectCount(1, 1);
        return std::make_unique<Noop>();
    });
    EXPECT_EQ(app::ParseScenario("click Play", "x", registry).lines.size(), 1u);
    EXPECT_THROW(app::ParseScenario("press Fire1", "x", registry), app::ScenarioParseError);
}

TEST_F(ScenarioRunTest, InputCommandsReachTheFramesInOrder) {
    app::HeadlessOptions options;
    // At 10 fps the times turn into small whole numbers: 0.5 s is 5 frames and 0.2 s is 2.
    // Commands such as tap, press and key use no frame of their own but act on the next one that
    // runs. Jump is thus down in frame 6, the frame of the following wait, and Fire1 and Escape
    // both go down in frame 9.
    options.fps = 10;
    RunResult r =
        Run("hold Fire1 0.5\n"  // frames 1-5
            "tap Jump\n"
            "wait 1 frames\n"             // frame 6
            "axis Horizontal -0.5 0.2\n"  // frames 7-8
            "press Fire1\n"
            "key Escape\n"
            "wait 2 frames\n"  // frames 9-10
            "release Fire1\n"
            "wait 1 frames\n",  // frame 11
            options);
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char* line :
         {"Fire1 down at frame 1", "Fire1 up at frame 6", "Jump down at frame 6",
          "Jump up at frame 7", "Horizontal -0.5 at frame 7", "Horizontal 0 at frame 9",
          "Fire1 down at frame 9", "Escape at frame 9", "Fire1 up at frame 11"}) {
        // The line end is part of the text looked for. Without it "at frame 1" would also be found
        // in "at frame 11".
        EXPECT_THAT(r.out, HasSubstr(std::string("[info] ") + line + "\n"));
    }
    EXPECT_THAT(r.out, Not(HasSubstr("Escape still held")));
    EXPECT_THAT(r.out, HasSubstr("frames: 11\n"));
}

// Keys written back to back are separate presses in their order, the same key twice too.
TEST_F(ScenarioRunTest, KeysOneAfterAnotherArePressedOneByOne) {
    RunResult r = Run("key Escape\nkey Escape\nkey Return\nkey Escape\nwait 1 frames\n");
    EXPECT_EQ(r.code, 0) << r.err;
    // Pressing the same key twice needs a frame in between in which it is up, so the second Escape
    // comes in frame 3 rather than 2. Return is a different key and follows directly in frame 4,
    // and by frame 5 Escape has been up long enough to go down again.
    EXPECT_THAT(r.out, HasSubstr("[info] Escape at frame 1\n[info] Escape at frame 3\n"
                                 "[info] Return at frame 4\n[info] Escape at frame 5\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("Escape still held")));
}

TEST_F(ScenarioRunTest, WaitsForLogLinesAndScenes) {
    RunResult r =
        Run("wait-log \"probe started\" 1\n"
            "tap Fire1\n"
            "wait-log \"Fire1 down\" 1\n"  // frame 2
            "wait 1 frames\n"
            "tap Fire1\n"
            "wait-log \"Fire1 down\" 1\n"  // must be a newer line than the one matched before
            "tap Next\n"
            "wait-scene Second 1\n"
            "expect-log \"second scene built\"\n"
            "expect-no-log \"[error]\"\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_THAT(r.out, HasSubstr("Fire1 down at frame 4"));
    EXPECT_THAT(r.out, HasSubstr("scene: Second (index 1)\n"));
    // The second wait matched the tap of frame 4, not the line of frame 2 again.
    EXPECT_THAT(r.out, HasSubstr("frames: 5\n"));
}

TEST_F(ScenarioRunTest, FailuresNameTheLineAndTheRunGoesOn) {
    app::HeadlessOptions options;
    // At 20 fps the time-outs of 0.5 s and 0.25 s take 10 and 5 frames.
    options.fps = 20;
    RunResult r =
        Run("expect-log \"never written\"\n"
            "wait-log \"probe started\"\n"
            "expect-no-log probe\n"
            "wait-log nothing 0.5\n"
            "wait-scene Nowhere 0.25\n"
            "tap Jump\n"
            "tap Boom\n"
            "wait 1 frames\n"
            "expect-log \"[info] Jump down\"\n"
            "expect-no-log \"[error]\"\n",
            options);
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(
        r.err,
        HasSubstr(
            "run.txt:1: expect-log \"never written\": no log line contains \"never written\""));
    EXPECT_THAT(r.err, HasSubstr("run.txt:3: expect-no-log probe: a log line contains \"probe\""));
    EXPECT_THAT(r.err, HasSubstr("run.txt:4: wait-log nothing 0.5: timed out after 0.5 s waiting "
                                 "for a log line containing \"nothing\""));
    EXPECT_THAT(r.err, HasSubstr("run.txt:5: wait-scene Nowhere 0.25: timed out after 0.25 s"));
    EXPECT_THAT(r.err, HasSubstr("run.txt:10: expect-no-log \"[error]\": a log line contains"));
    EXPECT_THAT(r.err, Not(HasSubstr("run.txt:9:")));
    EXPECT_THAT(r.err, HasSubstr("5 problems"));
    // The time-outs used their frames (1 + 10 + 5) and the lines after them still ran.
    EXPECT_THAT(r.out, HasSubstr("Jump down at frame 17"));
}

TEST_F(ScenarioRunTest, EndingEarlyFinishesTheScriptWithoutFrames) {
    struct Case {
        const char* name;
        const char* script;
        std::optional<double> seconds;
        int code;
        const char* err;
        const char* frames;
    };
    // The quit command skips the rest of the script, so its unmet expect-log does no harm. When
    // the game quits or the seconds run out, the remaining lines are still handled, but without
    // frames: a plain wait ends quietly, expectations are checked, and a wait whose condition
    // isn't met fails with the reason. In the last case 0.5 s at the default rate is 30 frames,
    // which cuts the first wait halfway.
    const Case cases[] = {
        {"quit command stops the script",
         "wait 2 frames\nquit\nexpect-log never\n",
         {},
         0,
         "",
         "frames: 2\n"},
        {"game quit cuts a plain wait; expectations still run",
         "tap Quit\nwait 5\nexpect-log quitting\n",
         {},
         0,
         "",
         "frames: 1\n"},
        {"game quit fails a pending condition wait",
         "tap Quit\nwait 1 frames\nwait-log never\n",
         {},
         1,
         "run.txt:3: wait-log never: the run ended (the game quit)",
         "frames: 1\n"},
        {"--seconds cuts the script",
         "wait 1\nexpect-no-log quitting\nwait-log never 5\nexpect-log nope\n", 0.5, 1,
         "run.txt:3: wait-log never 5: the run ended (--seconds ran out)", "frames: 30\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::HeadlessOptions options;
        options.seconds = c.seconds;
        RunResult r = Run(c.script, options);
        EXPECT_EQ(r.code, c.code) << r.err;
        // Every string contains the empty string, so HasSubstr would accept any error output here.
        // Cases without an expected error need the exact comparison.
        if (*c.err == '\0') {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_THAT(r.err, HasSubstr(c.err));
        }
        EXPECT_THAT(r.out, HasSubstr(c.frames));
    }
}

TEST_F(ScenarioRunTest, SecondsOutlastAShortScript) {
    app::HeadlessOptions options;
    options.seconds = 1;
    // The script ends the run once it is done, even when --seconds would allow more.
    RunResult r = Run("wait 3 frames\n", options);
    EXPECT_EQ(r.code, 0);
    EXPECT_THAT(r.out, HasSubstr("frames: 3\n"));
}

TEST_F(ScenarioRunTest, AnnouncesQuittingOnceAtTheEnd) {
    int quitting = 0;
    // The listener holds a reference to the local counter, so it has to be removed before the test
    // returns. The checks in between are EXPECT, not ASSERT, so that a failure can't skip the
    // removal.
    int id = engine::Application::AddListener([&](engine::AppEvent e) {
        if (e == engine::AppEvent::Quitting) ++quitting;
    });
    EXPECT_EQ(Run("wait 1 frames\n").code, 0);
    EXPECT_EQ(quitting, 1);
    EXPECT_EQ(Run("tap Quit\nwait 1\n").code, 0);  // the game quit: announced by it, not again
    EXPECT_EQ(quitting, 2);
    engine::Application::RemoveListener(id);
}

TEST_F(ScenarioRunTest, RefusesToStartOnBadInput) {
    app::HeadlessOptions options;
    options.scene = "Missing";
    RunResult r = Run("wait 1\n", options);
    EXPECT_EQ(r.code, 2);
    EXPECT_THAT(r.err, HasSubstr("unknown scene 'Missing'; the build list has: 0=Probe 1=Second"));
    EXPECT_EQ(r.out, "");

    // A number is taken as a build index. The last one is 1, so 2 is refused just like an unknown
    // name.
    options.scene = "2";
    EXPECT_EQ(Run("wait 1\n", options).code, 2);

    // The valid first line doesn't get the run started: the script is parsed as a whole
    // beforehand, so a mistake further down gives code 2 and not 1.
    r = Run("wait 1\nbogus\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_THAT(r.err, HasSubstr("run.txt:2: unknown command 'bogus'"));

    // Calls the runner directly because Run would create the script file and replace the path.
    app::HeadlessOptions missing;
    missing.scriptPath = (dir_.path() / "absent.txt").string();
    std::ostringstream out, err;
    EXPECT_EQ(app::RunHeadless(missing, out, err), 2);
    EXPECT_THAT(err.str(), HasSubstr("cannot read script"));
}

TEST_F(ScenarioRunTest, SceneByIndexAndDumpSections) {
    // The section is registered apart from the options of a run. Setting dump in the options
    // decides whether sections are printed.
    app::RegisterDumpSection("probe section", [](engine::Engine& e, std::ostream& out) {
        out << "objects alive: " << e.allObjects().size() << '\n';
    });
    app::HeadlessOptions options;
    options.scene = "1";
    options.dump = true;
    RunResult r = Run("wait 1 frames\n", options);
    EXPECT_EQ(r.code, 0);
    EXPECT_THAT(r.out, HasSubstr("scene: Second (index 1)\n"));
    EXPECT_THAT(r.out, HasSubstr("== objects\nSecond [InputProbe]\n"));
    EXPECT_THAT(r.out, HasSubstr("== probe section\nobjects alive: 1\n"));

    options.dump = false;
    r = Run("wait 1 frames\n", options);
    EXPECT_THAT(r.out, Not(HasSubstr("== objects")));
}

}  // namespace

namespace {

TEST(RunLog, KeepsRecentLinesAndWhatWatchedTextsNeedOfOlderOnes) {
    app::RunLog log(4);
    // The text is watched before any line is added, so that matches can be noted as lines pass
    // through.
    log.Watch("needle");
    EXPECT_EQ(log.back(), "");
    for (int i = 0; i < 10; ++i) {
        log.Add(i == 1 || i == 6 || i == 8 ? "[info] needle " + std::to_string(i)
                                           : "[info] hay " + std::to_string(i));
    }
    EXPECT_EQ(log.size(), 10u);
    EXPECT_EQ(log.back(), "[info] hay 9");
    EXPECT_TRUE(log.AnyContains("needle")) << "line 1 is gone, but the text is watched";
    // Containing a watched text isn't enough: "needle 1" itself isn't watched, so just the kept
    // lines are searched, and those hold needle 6 and needle 8.
    EXPECT_FALSE(log.AnyContains("needle 1")) << "unwatched text is searched in kept lines";
    EXPECT_TRUE(log.AnyContains("hay 7"));
    EXPECT_FALSE(log.AnyContains("hay 2")) << "dropped and never watched";

    EXPECT_EQ(log.FindFrom("needle", 0), std::optional<std::size_t>(1));
    EXPECT_EQ(log.FindFrom("needle", 2), std::optional<std::size_t>(6));
    EXPECT_EQ(log.FindFrom("needle", 7), std::optional<std::size_t>(8));
    EXPECT_EQ(log.FindFrom("needle", 9), std::nullopt);
    EXPECT_EQ(log.FindFrom("hay", 0), std::optional<std::size_t>(7)) << "kept lines only";
}

// Logs "tick N" every frame, far more lines than the run log keeps.
class Ticker : public engine::Behaviour {
  public:
    // The counter is raised after use, so the first frame logs "tick 0" and a run of N frames ends
    // with "tick N-1".
    void Update() override { engine::Log::Info("tick " + std::to_string(ticks_++)); }

  private:
    int ticks_ = 0;
};

TEST_F(ScenarioRunTest, LogCommandsSeeTheWholeOfALongRun) {
    app::HeadlessOptions options;
    options.registerScenes = [](engine::SceneManager& scenes) {
        scenes.AddScene("Ticker", [](engine::Engine& e) {
            e.CreateGameObject("Ticker").AddComponent<Ticker>();
        });
    };
    // Twice the capacity pushes the whole first half of the ticks out of the kept lines before the
    // script's log commands run. A wait with a time of 0 then gets no frames, so it has to find
    // its line among those already logged.
    const int frames = static_cast<int>(app::RunLog::kKeptLines) * 2;
    RunResult r = Run("wait " + std::to_string(frames) +
                          " frames\n"
                          "expect-log \"tick 3\"\n"
                          "expect-no-log \"tock\"\n"
                          "wait-log \"tick 1\" 0\n"
                          "wait-log \"[info] tick 1\" 0\n"
                          "expect-log \"tick " +
                          std::to_string(frames - 1) + "\"\n",
                      options);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The run's output still has the first tick, so dropping lines from the run log doesn't
    // shorten what is printed.
    EXPECT_THAT(r.out, HasSubstr("[info] tick 0\n"));
    EXPECT_THAT(r.out, HasSubstr("[info] tick " + std::to_string(frames - 1) + "\n"));

    // Two waits in a row want two lines: the second "tick 1" match is "tick 10", and so on.
    r = Run("wait " + std::to_string(frames) + " frames\n" + "wait-log \"tick 2\" 0\n" +
                "wait-log \"tick 2\" 0\nwait-log \"tick 2\" 0\nexpect-log \"tick 999999\"\n",
            options);
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("run.txt:5: expect-log \"tick 999999\": no log line contains"));
    EXPECT_THAT(r.err, Not(HasSubstr("run.txt:4")));
}

}  // namespace
