// The level-format loader: any file either loads or is refused with a logged reason, and the
// navigation mesh of what loads is built or refused without a crash.

#include <cstdint>

#include "engine/core/log.h"
#include "engine/navigation/nav_mesh_build_input.h"
#include "engine/navigation/recast_build.h"
#include "fuzz/fuzz_support.h"
#include "game/scenes/level_layout.h"

namespace {

// Enough boxes to shape a level; more only slows the fuzzer down.
constexpr std::size_t kMaxBoxes = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzzing::WriteScratchFile("level.json", data, size);
    std::optional<game::LevelLayout> layout = game::LoadLevelLayout(file);
    if (!layout) {
        if (engine::Log::ErrorCount() == 0) fuzzing::Fail("a refused layout logged no reason");
        engine::Log::Clear();
        return 0;
    }
    engine::NavMeshBuildInput input;
    input.AddBox(layout->floor.center, layout->floor.size);
    for (std::size_t i = 0; i < layout->walls.size() && i < kMaxBoxes; ++i) {
        input.AddBox(layout->walls[i].center, layout->walls[i].size);
    }
    engine::nav_detail::BuildDetourMesh(input, engine::NavMeshBuildSettings{});
    engine::Log::Clear();
    return 0;
}
