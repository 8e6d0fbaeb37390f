/*
 * Keeps a run's engine log on disk and names screenshot files. The constructor moves the old log
 * aside, opens a new one and registers a sink that writes to it; the destructor takes the sink out
 * again.
 */
#include "app/desktop/session_log.h"

#include <chrono>
#include <ctime>

#include "engine/core/log.h"

namespace app {

SessionLog::SessionLog(const std::filesystem::path& dataDir) {
    std::error_code ec;
    const std::filesystem::path current = dataDir / kSessionLogFile;
    // The rename must come before the truncating open, which would wipe the previous run's lines.
    if (std::filesystem::exists(current, ec))
        std::filesystem::rename(current, dataDir / kPreviousSessionLogFile, ec);
    file_.open(current, std::ios::out | std::ios::trunc);
    // sink_ stays 0 here, which tells the destructor there is nothing to remove.
    if (!file_) return;
    sink_ = engine::Log::AddSink([this](const engine::LogLine& line) {
        file_ << '[' << engine::Log::LevelName(line.level) << "] " << line.text << '\n';
        file_.flush();  // a crash must not lose the lines before it
    });
}

SessionLog::~SessionLog() {
    // The sink captures `this`, so it has to go before file_ is destroyed.
    if (sink_ != 0) engine::Log::RemoveSink(sink_);
}

std::filesystem::path NewScreenshotPath(const std::filesystem::path& dataDir) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char name[64];
    std::strftime(name, sizeof name, "scrapline-%Y%m%d-%H%M%S", &local);
    char full[80];
    // Padding keeps names sorting by time: 7 ms becomes "007".
    std::snprintf(full, sizeof full, "%s-%03d.png", name, static_cast<int>(millis));
    const std::filesystem::path folder = dataDir / "screenshots";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder / full;
}

}  // namespace app
