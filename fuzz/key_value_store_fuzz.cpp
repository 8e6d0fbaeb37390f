// The engine's integer store ("engine_store.json"): any file is read without a crash, and a
// value the game sets is read back after a save.

#include <cstdint>

#include "engine/core/log.h"
#include "engine/services/key_value_store.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::WriteScratchFile(engine::KeyValueStore::FileName(), data, size);
    engine::KeyValueStore::Forget();
    const int score = engine::KeyValueStore::GetInt("Score", 0);
    const int wanted = score < 1000000 ? score + 1 : 0;
    engine::KeyValueStore::SetInt("Score", wanted);
    engine::KeyValueStore::Save();
    engine::KeyValueStore::Forget();
    if (engine::KeyValueStore::GetInt("Score", -1) != wanted) {
        fuzzing::Fail("the engine store does not read back what it saved");
    }
    engine::KeyValueStore::Forget();
    engine::Log::Clear();
    return 0;
}
