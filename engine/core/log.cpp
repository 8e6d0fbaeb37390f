/*
 * Keeps log lines in memory and hands each new one to the registered sinks. The level functions
 * funnel into Write, which trims, counts, stores and then notifies, all on one shared LogState.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace {

constexpr std::size_t kMaxKeptLines = 20000;

struct LogState {
    std::vector<LogLine> lines;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextSinkId = 1;
    std::size_t errors = 0;
};

// Built on first use, so logging also works from the initialisers of other statics.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    // Dropping half at once keeps the costly front erase rare: at 20000 lines the oldest 10000 go,
    // and the next trim is 10000 writes away.
    if (s.lines.size() >= kMaxKeptLines) {
        s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxKeptLines / 2);
    }
    // Counted apart from the lines, so trimming does not lower ErrorCount.
    if (level == LogLevel::Error) ++s.errors;
    s.lines.push_back(LogLine{level, std::string(text)});
    const LogLine& line = s.lines.back();
    for (auto& [id, sink] : s.sinks) sink(line);
}

const std::vector<LogLine>& Log::Lines() {
    return State().lines;
}

bool Log::Contains(std::string_view fragment) {
    const auto& lines = State().lines;
    return std::any_of(lines.begin(), lines.end(), [&](const LogLine& l) {
        return l.text.find(fragment) != std::string::npos;
    });
}

std::size_t Log::Count(std::string_view exactText) {
    const auto& lines = State().lines;
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == exactText; }));
}

std::size_t Log::ErrorCount() {
    return State().errors;
}

// Sinks and their ids survive a clear.
void Log::Clear() {
    State().lines.clear();
    State().errors = 0;
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    // Ids count up and are not reused, so removing an id twice does nothing the second time.
    int id = s.nextSinkId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& sinks = State().sinks;
    sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [&](auto& p) { return p.first == id; }),
                sinks.end());
}

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

}  // namespace engine
