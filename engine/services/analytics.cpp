#include "engine/services/analytics.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/services/atomic_file.h"

namespace engine {
namespace {
int g_sessions = 0;  // sessions started in this process; each Initialize is one

// 0.1f is written as 0.1, not as the double nearest to the float (0.10000000149011612).
double ShortestDouble(float value) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    double out = static_cast<double>(value);
    if (ec == std::errc()) std::from_chars(text, end, out);  // locale-free, unlike strtod
    return out;
}
}  // namespace

LocalAnalytics::LocalAnalytics(std::function<DateTime()> now) : now_(std::move(now)) {}

std::filesystem::path LocalAnalytics::filePath() const {
    return Application::persistentDataPath() / kFileName;
}

void LocalAnalytics::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    session_ = ++g_sessions;
}

void LocalAnalytics::NewDesignEvent(std::string_view eventId) {
    Record(eventId, nullptr);
}

void LocalAnalytics::NewDesignEvent(std::string_view eventId, float value) {
    Record(eventId, &value);
}

void LocalAnalytics::Record(std::string_view eventId, const float* value) {
    if (!initialized_) {
        Log::Warning("Analytics: event dropped, the SDK is not initialised");
        return;
    }
    if (eventId.empty()) {
        Log::Warning("Analytics: event dropped, its identifier is empty");
        return;
    }
    nlohmann::json line = {{"category", "design"},
                           {"event_id", std::string(eventId)},
                           {"session", session_},
                           {"time", now_ ? now_().ToIsoString() : DateTime{}.ToIsoString()}};
    if (value != nullptr) {
        if (std::isfinite(*value)) {
            line["value"] = ShortestDouble(*value);
        } else {
            line["value"] = nullptr;
        }
    }
    // Identifiers may come from the player: bytes that are not UTF-8 are replaced, never thrown on.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::string contents = ReadFileContents(filePath()).value_or("");
    if (!contents.empty() && contents.back() != '\n') contents += '\n';  // a torn last line
    if (ReplaceFileContents(filePath(), contents + text)) ++written_;
}

}  // namespace engine
