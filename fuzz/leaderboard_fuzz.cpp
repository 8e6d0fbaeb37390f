// The local leaderboard table ("leaderboard.json"): any file is read without a crash. (A hand-
// edited table keeps its own order; only the game's writes sort it.)

#include <cstdint>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/leaderboard.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::WriteScratchFile(engine::LocalLeaderboard::kFileName, data, size);
    engine::LocalLeaderboard board;
    const std::vector<engine::LeaderboardEntry> table = board.Table("fuzz");
    std::size_t named = 0;
    for (const engine::LeaderboardEntry& entry : table) named += entry.player.empty() ? 0 : 1;
    if (named > table.size()) fuzzing::Fail("counted more names than entries");
    engine::Log::Clear();
    return 0;
}
