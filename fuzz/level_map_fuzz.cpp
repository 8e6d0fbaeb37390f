// The level-map loader: any text either gives a map or is refused with a logged reason, and the
// navigation mesh of what loads is built or refused without a crash.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/navigation/nav_mesh_build_input.h"
#include "engine/navigation/recast_build.h"
#include "fuzz/fuzz_support.h"
#include "game/scenes/level_map.h"

namespace {

// Enough boxes to shape a level; more only slows the fuzzer down.
constexpr std::size_t kMaxBoxes = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    std::optional<game::LevelMap> map = game::ParseLevelMap(text, "level.json", problems);
    if (!map) {
        if (problems.empty()) fuzzing::Fail("a refused map gave no reason");
        engine::Log::Clear();
        return 0;
    }
    if (!problems.empty()) fuzzing::Fail("a map was accepted with problems");
    engine::NavMeshBuildInput input;
    for (std::size_t i = 0; i < map->geometry.size() && i < kMaxBoxes; ++i) {
        input.AddBox(map->geometry[i].center, map->geometry[i].size);
    }
    engine::nav_detail::BuildDetourMesh(input, engine::NavMeshBuildSettings{});
    engine::Log::Clear();
    return 0;
}
