#pragma once
// The engine log: every diagnostic line of the engine and the game goes through here.
// Lines are kept in memory (tests and the headless runner read them back) and passed to sinks.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    using Sink = std::function<void(const LogLine&)>;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Lines written since the last Clear(), oldest first (the oldest are dropped past a cap).
    static const std::vector<LogLine>& Lines();
    static bool Contains(std::string_view fragment);
    static std::size_t Count(std::string_view exactText);
    static std::size_t ErrorCount();
    static void Clear();

    // A sink sees every line as it is written. Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    static const char* LevelName(LogLevel level);
};

}  // namespace engine
