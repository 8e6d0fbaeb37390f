// The scenario-script parser and runner: any text either parses or is refused with a line
// number, and a script that parses runs to its end (cut short after a second of frames).

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "app/headless_runner.h"
#include "app/scenario_script.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "fuzz/fuzz_support.h"
#include "game/scenes/scene_kit.h"

namespace {

// Something for the UI commands to reach: a button and a slider on a canvas.
void BuildFuzzScene(engine::Engine& e) {
    engine::GameObject& canvas = game::BuildCanvas(e, "Canvas");
    game::BuildButton(e, canvas, "Play", "Play", {0.5f, 0.5f}, {0, 0},
                      [] { engine::Log::Info("Play clicked"); });
    game::BuildSlider(e, canvas, "Volume", {0.5f, 0.5f}, {0, -150}, {300, 30}, 0, 1, 0.5f);
}

void RegisterFuzzScenes(engine::SceneManager& scenes) {
    scenes.AddScene("Fuzz", BuildFuzzScene);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        app::ParseScenario(text, "fuzz.txt");
    } catch (const app::ScenarioParseError& e) {
        if (e.line() < 0) fuzzing::Fail("a parse error names no line");
        return 0;
    }

    app::HeadlessOptions options;
    options.scriptPath = fuzzing::WriteScratchFile("fuzz.txt", data, size).string();
    options.dataDir = fuzzing::ScratchDirectory().string();
    options.seconds = 1;
    options.registerScenes = RegisterFuzzScenes;
    std::ostringstream out, err;
    const int code = app::RunHeadless(options, out, err);
    if (code != 0 && code != 1) fuzzing::Fail("a script that parses did not run");
    engine::Log::Clear();
    return 0;
}
