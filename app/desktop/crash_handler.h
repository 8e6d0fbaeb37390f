#pragma once
// What a crash leaves behind: on a fatal signal the handler writes "crash.log" in the data
// directory (the signal, a backtrace and the last log lines), then lets the signal end the
// process as it would have. The next start moves it to "last-crash.log" and says where it is.

#include <filesystem>
#include <optional>

namespace app {

inline constexpr const char* kCrashLogFile = "crash.log";
inline constexpr const char* kLastCrashLogFile = "last-crash.log";

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, and starts keeping the
// last log lines. Once per process; a later call only changes the directory.
void InstallCrashHandler(const std::filesystem::path& dataDir);

// When the previous run left a crash log: moves it to "last-crash.log" and returns that path.
std::optional<std::filesystem::path> TakeCrashLogOfLastRun(const std::filesystem::path& dataDir);

}  // namespace app
