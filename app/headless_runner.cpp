/*
 * Runs a scene without a window by feeding the engine one fixed time step after another until the
 * script, the bot, the game or a frame limit ends the run. The script is parsed first, then the
 * data directory is settled, the log echo attached, the engine built and the scene loaded, so a
 * bad script fails with nothing started. Log lines pass through the echo both to the output and to
 * the run log that the script reads. The final state is collected while the engine is alive but
 * printed after it is gone, so lines logged during teardown come before the dump.
 */
#include "app/headless_runner.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

#include "app/autoplay.h"
#include "app/scenario_script.h"
#include "app/screen_dump.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "game/scenes/build_list.h"

namespace app {
namespace {

struct NamedDumpSection {
    std::string title;
    DumpSection section;
};

// Prints one object and recurses into its children, two blanks deeper per level, so an object at
// depth 2 starts after four blanks.
void DumpObject(const engine::GameObject& object, int depth, std::ostream& out) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << object.name();
    if (!object.activeSelf()) out << " (inactive)";
    if (object.survivesSceneLoads()) out << " (survives scene loads)";
    out << " [";
    bool first = true;
    for (const auto& component : object.components()) {
        // The skip leaves `first` alone, so no stray comma appears when the transform heads the
        // list.
        if (dynamic_cast<const engine::Transform*>(component.get()) != nullptr) continue;
        if (!first) out << ", ";
        out << component->TypeName();
        if (const auto* b = dynamic_cast<const engine::Behaviour*>(component.get())) {
            if (!b->enabled()) out << " (disabled)";
        }
        first = false;
    }
    out << "]\n";
    for (const engine::Transform* child : object.transform().children()) {
        DumpObject(child->gameObject(), depth + 1, out);
    }
}

// Every object of the scene as a tree, roots in creation order.
void DumpObjects(engine::Engine& engine, std::ostream& out) {
    for (const engine::GameObject* object : engine.allObjects()) {
        // Only roots start a tree here; the recursion reaches the children, which would otherwise
        // be printed twice.
        if (object->transform().parent() == nullptr) DumpObject(*object, 0, out);
    }
}

// Built on the first call, so a section can be registered at any time, even during static
// initialisation, and "objects" still comes first.
std::vector<NamedDumpSection>& DumpSections() {
    static std::vector<NamedDumpSection> sections = {{"objects", DumpObjects}};
    return sections;
}

// The state lines are printed in every run, the registered sections only with --dump.
void DumpState(engine::Engine& engine, const HeadlessOptions& options, std::ostream& out) {
    const engine::TimeState& t = engine.time();
    engine::Scene scene = engine.scenes().GetActiveScene();
    out << "== state\n";
    out << "scene: " << scene.name << " (index " << scene.buildIndex << ")\n";
    out << "frames: " << t.frameCount << '\n';
    out << "time: " << engine::FormatFloat(static_cast<float>(t.time)) << '\n';
    out << "unscaled time: " << engine::FormatFloat(static_cast<float>(t.unscaledTime)) << '\n';
    out << "time scale: " << engine::FormatFloat(t.timeScale) << '\n';
    out << "data dir: " << engine::Application::persistentDataPath().string() << '\n';
    if (!options.dump) return;
    for (const NamedDumpSection& s : DumpSections()) {
        out << "== " << s.title << '\n';
        s.section(engine, out);
    }
}

// Echoes the engine log to the output as it is written ("[info] text") and hands the lines to
// the run log that the script's waits and expectations read. The output is not flushed line by
// line (a pipe would pay for every line); it is flushed when the run ends.
class LogEcho {
  public:
    // The sink keeps `this` and references to both arguments, so the stream and the run log must
    // outlive this object, and a copy would remove the same sink twice.
    LogEcho(std::ostream& out, RunLog& log) {
        sink_ = engine::Log::AddSink([this, &out, &log](const engine::LogLine& line) {
            // Kept as printed, so a script can look for "[error]" as well as for the text.
            printed_.assign("[");
            printed_ += engine::Log::LevelName(line.level);
            printed_ += "] ";
            printed_ += line.text;
            // The run log gets the text without the line break, which is added only for the
            // output.
            log.Add(printed_);
            printed_ += '\n';
            out << printed_;
        });
    }
    ~LogEcho() { engine::Log::RemoveSink(sink_); }
    LogEcho(const LogEcho&) = delete;
    LogEcho& operator=(const LogEcho&) = delete;

  private:
    int sink_ = 0;
    std::string printed_;  // reused for every line
};

std::optional<Scenario> LoadScenario(const std::string& path, std::ostream& err) {
    std::error_code ec;
    // On some platforms a directory opens like a file and fails only when read, so it is tested
    // first. With the error_code overload a missing path does not throw; it yields false and is
    // reported by the open below.
    if (std::filesystem::is_directory(path, ec)) {
        err << "scrapline: cannot read script '" << path << "': it is a directory\n";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        err << "scrapline: cannot read script '" << path << "'\n";
        return std::nullopt;
    }
    std::stringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        err << "scrapline: cannot read script '" << path << "'\n";
        return std::nullopt;
    }
    try {
        return ParseScenario(text.str(), path);
    } catch (const ScenarioParseError& e) {
        err << path << ':' << e.line() << ": " << e.what() << '\n';
        return std::nullopt;
    }
}

// An empty text is no number, and a sign makes it a name: "-1" is looked up as a scene name.
bool AllDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

int ResolveSceneIndex(const engine::SceneManager& scenes, const std::string& wanted,
                      std::ostream& err) {
    int count = scenes.sceneCountInBuildSettings();
    int index = -1;
    if (wanted.empty()) {
        index = count > 0 ? 0 : -1;
    } else if (AllDigits(wanted)) {
        // At most five digits reach stoi, which therefore cannot overflow; "123456" keeps -1 and
        // is reported as unknown. With three scenes "2" is the last valid index and "3" turns into
        // -1 below.
        if (wanted.size() < 6) index = std::stoi(wanted);
        if (index >= count) index = -1;
    } else {
        index = scenes.IndexOf(wanted);
    }
    if (index >= 0) return index;
    err << "scrapline: unknown scene '" << wanted << "'; the build list has:";
    for (int i = 0; i < count; ++i) err << ' ' << i << '=' << scenes.NameOf(i);
    err << '\n';
    return -1;
}

void RegisterDumpSection(std::string title, DumpSection section) {
    DumpSections().push_back(NamedDumpSection{std::move(title), std::move(section)});
}

int RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err) {
    RegisterScreenDumpSections();
    std::optional<ScenarioExecutor> executor;
    std::string scriptName;
    if (!options.scriptPath.empty()) {
        std::optional<Scenario> scenario = LoadScenario(options.scriptPath, err);
        if (!scenario) return 2;
        // Copied before the scenario is moved into the executor, because the final problem report
        // needs it.
        scriptName = scenario->sourceName;
        executor.emplace(std::move(*scenario));
    }

    engine::Application::SetHeadless(true);
    // The request is process-wide, so one left from an earlier run would end the loop below before
    // its first frame.
    engine::Application::ClearQuitRequest();
    engine::Application::SetPersistentDataPath(
        engine::Application::ResolveDataDirectory(options.dataDir));
    const std::filesystem::path& dataDir = engine::Application::persistentDataPath();
    if (const std::string problem = engine::Application::DataDirectoryProblem(dataDir);
        !problem.empty()) {
        err << "scrapline: the data directory '" << dataDir.string() << "' " << problem << "\n";
        return 2;
    }

    // Declared before the echo, and both before the engine's block, so that the engine can still
    // log while it is being destroyed.
    RunLog runLog;
    if (executor) executor->WatchLog(runLog);
    LogEcho log(out, runLog);
    std::ostringstream finalDump;
    int failures = 0;
    int botExitCode = 0;
    {
        auto engine = std::make_unique<engine::Engine>(engine::EngineConfig{options.seed});
        if (options.registerScenes) {
            options.registerScenes(engine->scenes());
        } else {
            game::RegisterScenes(engine->scenes());
        }
        int sceneIndex = ResolveSceneIndex(engine->scenes(), options.scene, err);
        if (sceneIndex < 0) return 2;

        // Zero or a negative rate falls back to 60, which makes a step of 1/60 s, about 0.0167 s.
        const int fps = options.fps > 0 ? options.fps : 60;
        const float frameTime = 1.0f / static_cast<float>(fps);
        std::unique_ptr<Autoplay> bot =
            StartAutoplay(*engine, options.autoplayLevels, options.seed);
        // An explicit --seconds wins. Otherwise a script runs without a limit, a bot gets 180 s
        // per level (360 s for two), and a plain run gets 10 s.
        std::optional<std::uint64_t> frameLimit;
        if (options.seconds) {
            frameLimit = FramesCovering(*options.seconds, fps);
        } else if (!executor) {
            frameLimit = FramesCovering(
                bot ? kAutoplaySecondsPerLevel * options.autoplayLevels : kDefaultRunSeconds, fps);
        }

        ScenarioContext context(*engine, fps, runLog, err, scriptName);
        engine->scenes().LoadNow(sceneIndex);
        std::uint64_t framesRun = 0;
        // The order within a pass matters: the script sees the loaded scene before the first
        // frame, and a script that finishes does so before a quit request is looked at. With a
        // limit of zero frames the script still advances once.
        while (true) {
            if (executor) {
                executor->Advance(context);
                if (executor->finished()) break;
            }
            if (engine::Application::QuitRequested()) {
                if (executor) executor->Finish(context, "the game quit");
                break;
            }
            if (bot) bot->Step(frameTime);
            if (bot && bot->finished()) {
                if (executor) {
                    executor->Advance(context);  // the script may wait for what the bot saw
                    if (!executor->finished()) executor->Finish(context, "the bot is done");
                }
                break;
            }
            if (frameLimit && framesRun >= *frameLimit) {
                if (executor) executor->Finish(context, "--seconds ran out");
                break;
            }
            engine->Frame(frameTime);
            ++framesRun;
        }
        failures = context.failureCount();
        botExitCode = AutoplayExitCode(bot.get(), err);

        // Files are made durable on this announcement; the game may have made it already.
        engine::Application::Quit();
        // Taken after the quit announcement, so whatever its handlers change shows in the dump.
        DumpState(*engine, options, finalDump);
    }
    out << finalDump.str();
    out.flush();
    // Script problems outrank the bot's result: the exit code is 1 whatever the bot returned.
    if (failures > 0) {
        err << scriptName << ": " << failures << (failures == 1 ? " problem" : " problems")
            << " (see above)\n";
        return 1;
    }
    return botExitCode;
}

}  // namespace app
