/*
 * Keeps recent log lines in static memory and dumps them to disk with a backtrace when a fatal
 * signal arrives. Installing stores the log path, registers the signal handler and adds Keep as a
 * log sink; Keep then fills the ring that OnCrash reads. All this shared state has a fixed size,
 * so the handler's own code allocates nothing. A log that TakeCrashLogOfLastRun has not moved
 * aside is truncated by the next crash.
 */
#include "app/desktop/crash_handler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/log.h"

namespace app {
namespace {

// Everything the handler touches is prepared beforehand: it may only call what is safe in a
// signal handler (open, write, close, backtrace once loaded).
constexpr std::size_t kLines = 40;
constexpr std::size_t kLineLength = 240;
std::array<std::array<char, kLineLength>, kLines> recent{};
std::size_t nextLine = 0;
std::array<char, 4096> crashPath{};
std::array<char, 64 * 1024> alternateStack{};
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// write may accept only part of the text, so the loop resumes after the bytes taken; an error
// drops the rest, since a crashing process cannot report it.
void Write(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV (invalid memory access)";
        case SIGBUS:
            return "SIGBUS (bus error)";
        case SIGFPE:
            return "SIGFPE (arithmetic error)";
        case SIGILL:
            return "SIGILL (illegal instruction)";
        case SIGABRT:
            return "SIGABRT (aborted)";
        default:
            return "a fatal signal";
    }
}

void OnCrash(int signal) {
    const int fd = open(crashPath.data(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        Write(fd, "Scrapline crashed: ");
        Write(fd, SignalName(signal));
        Write(fd, "\n\nBacktrace:\n");
        void* frames[64];
        const int depth = backtrace(frames, 64);
        backtrace_symbols_fd(frames, depth, fd);
        Write(fd, "\nLast log lines:\n");
        // nextLine is the slot to be overwritten next, so the oldest line sits there: with
        // nextLine 3 the loop reads slots 3 to 39, then 0 to 2. Slots never filled are skipped.
        for (std::size_t i = 0; i < kLines; ++i) {
            const auto& line = recent[(nextLine + i) % kLines];
            if (line[0] == '\0') continue;
            Write(fd, line.data());
            Write(fd, "\n");
        }
        fsync(fd);
        close(fd);
    }
    // Die of the same signal, as without the handler.
    std::signal(signal, SIG_DFL);
    // The signal is blocked while its handler runs, so this one stays pending and ends the process
    // once OnCrash returns.
    raise(signal);
}

void Keep(const engine::LogLine& line) {
    // Longer lines are cut to 239 characters plus the terminator.
    std::snprintf(recent[nextLine].data(), kLineLength, "[%s] %s",
                  engine::Log::LevelName(line.level), line.text.c_str());
    nextLine = (nextLine + 1) % kLines;
}

}  // namespace

void InstallCrashHandler(const std::filesystem::path& dataDir) {
    const std::string path = (dataDir / kCrashLogFile).string();
    // Leaves a byte for the terminator that open needs.
    const std::size_t n = std::min(path.size(), crashPath.size() - 1);
    std::memcpy(crashPath.data(), path.data(), n);
    crashPath[n] = '\0';

    // A static initializer runs once, so a second call changes the path without adding another
    // sink.
    static const bool installed = [] {
        // The first backtrace loads its library; do it now, not inside the handler.
        void* warmUp[4];
        backtrace(warmUp, 4);
        stack_t stack{};
        stack.ss_sp = alternateStack.data();
        stack.ss_size = alternateStack.size();
        sigaltstack(&stack, nullptr);  // a stack overflow still gets a log
        struct sigaction action {};
        action.sa_handler = OnCrash;
        action.sa_flags = SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (int s : kSignals) sigaction(s, &action, nullptr);
        engine::Log::AddSink(Keep);
        return true;
    }();
    (void)installed;
}

std::optional<std::filesystem::path> TakeCrashLogOfLastRun(const std::filesystem::path& dataDir) {
    std::error_code ec;
    const std::filesystem::path crash = dataDir / kCrashLogFile;
    if (!std::filesystem::is_regular_file(crash, ec)) return std::nullopt;
    const std::filesystem::path kept = dataDir / kLastCrashLogFile;
    std::filesystem::rename(crash, kept, ec);
    if (ec) return crash;  // could not move it: it is still where the crash left it
    return kept;
}

}  // namespace app
