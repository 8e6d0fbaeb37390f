#pragma once
// The game in a window: an SDL2 window with an OpenGL 3.3 core context, the real clock, the
// renderer, OpenAL sound and device input, running the same engine and game code as the
// headless runner.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace engine {
class SceneManager;
}

namespace app {

struct WindowOptions {
    // 0: the size the window had when the last run ended (1280 × 720 the first time).
    int width = 0;
    int height = 0;
    // Neither: as the desktop settings say.
    bool fullscreen = false;
    bool windowed = false;
    std::string scene;              // a name or a build index; empty: the first scene
    std::optional<double> seconds;  // quit after this much play; none: until the window closes
    std::string screenshotPath;     // written after `seconds` of play, then the program quits
    std::string dataDir;
    std::uint64_t seed = 1;
    // Fills the scene list; the game's build list when empty.
    std::function<void(engine::SceneManager&)> registerScenes;
};

struct WindowedOutcome {
    // False when no window could be opened; nothing ran and `reason` says why.
    bool opened = false;
    std::string reason;
    int exitCode = 0;
};

// Exit codes as for the headless runner: 0 the run went through, 1 the screenshot could not be
// written, 2 the run could not start (unknown scene, data directory).
WindowedOutcome RunWindowed(const WindowOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
