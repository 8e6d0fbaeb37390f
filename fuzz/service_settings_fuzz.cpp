// The service settings (assets/config/services.json): any text gives settings, the built-in
// values standing in for whatever is missing or wrong, without a crash.

#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "fuzz/fuzz_support.h"
#include "game/services/service_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    game::ServiceSettings settings = game::ServiceSettings::FromText(text, "fuzz.json");
    (void)settings;
    engine::Log::Clear();
    return 0;
}
