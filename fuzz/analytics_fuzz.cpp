// The analytics log ("analytics.jsonl"): whatever the file holds, a new event is appended as a
// line of its own without a crash.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/services/analytics.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzzing::WriteScratchFile(engine::LocalAnalytics::kFileName, data, size);
    engine::LocalAnalytics analytics(nullptr);
    analytics.Initialize();
    analytics.NewDesignEvent("fuzz:event", 1.5f);
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t start = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
    const std::string last = text.substr(start == std::string::npos ? 0 : start + 1);
    if (last.rfind("{\"category\":\"design\",\"event_id\":\"fuzz:event\"", 0) != 0) {
        fuzzing::Fail("the new event is not a line of its own");
    }
    engine::Log::Clear();
    return 0;
}
