// The screen-layout format (assets/ui/*.json): any text either gives a layout or is refused
// with a logged reason, and a layout that is accepted builds its screen.

#include <cstdint>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "fuzz/fuzz_support.h"
#include "game/scenes/scene_kit.h"
#include "game/scenes/screen_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<game::ScreenLayout> layout = game::ParseScreenLayout(text, "fuzz.json");
    if (!layout) {
        if (engine::Log::ErrorCount() == 0 && engine::Log::Lines().empty()) {
            fuzzing::Fail("a refused layout logged no reason");
        }
    } else {
        engine::Engine e(engine::EngineConfig{1});
        engine::GameObject& canvas = game::BuildCanvas(e, "Canvas");
        game::BuildScreenLayout(e, canvas, *layout);
    }
    engine::Log::Clear();
    return 0;
}
