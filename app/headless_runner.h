#pragma once
// The headless runner: runs a scene of the build list on the manual clock at a fixed frame
// rate, prints every engine log line as it is written, optionally drives a scenario script,
// and ends with a dump of the final state.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace engine {
class Engine;
class SceneManager;
}  // namespace engine

namespace app {

// How long a run without a script and without --seconds lasts.
constexpr double kDefaultRunSeconds = 10;
// How long an --autoplay run without a script and without --seconds may last, per level.
constexpr double kAutoplaySecondsPerLevel = 180;

struct HeadlessOptions {
    std::string scene;              // a name or a build index; empty: the first scene
    std::optional<double> seconds;  // run length in game-clock seconds
    int fps = 60;
    std::string dataDir;     // empty: the usual data directory rules
    std::string scriptPath;  // empty: no script
    std::uint64_t seed = 1;
    bool dump = false;       // add the detailed sections to the final dump
    int autoplayLevels = 0;  // --autoplay: the bot plays until it has won this many; 0 no bot
    // Fills the scene list; the game's build list when empty (tests pass their own).
    std::function<void(engine::SceneManager&)> registerScenes;
};

// Exit codes: 0 the run went through, 1 a script expectation or wait failed, 2 the run could
// not start (unreadable or malformed script, unknown scene).
int RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err);

// The build index that --scene names (a name, a build index, or empty for the first scene);
// -1, with the build list printed to `err`, when there is none.
int ResolveSceneIndex(const engine::SceneManager& scenes, const std::string& wanted,
                      std::ostream& err);

// Extra sections of the --dump output, printed after the state section in the order added.
using DumpSection = std::function<void(engine::Engine&, std::ostream&)>;
void RegisterDumpSection(std::string title, DumpSection section);

}  // namespace app
