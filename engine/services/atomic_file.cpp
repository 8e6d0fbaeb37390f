/*
 * Whole files are read into strings and replaced by way of a temporary file and a rename. Both
 * functions share one process-wide set of paths known to be readable. Reading records its outcome
 * there, and replacing consults it, probing the file only when the path is not listed.
 */
#include "engine/services/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <system_error>
#include <unordered_set>

#include "engine/core/log.h"

namespace engine {
namespace {

// Empty when the file is missing or can be opened for reading; otherwise why it cannot be.
std::string WhyUnreadable(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the probe from hanging on something like a named pipe that has no writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    // A missing file counts as no obstacle, since a first write has nothing to lose.
    return errno == ENOENT ? std::string() : std::string(std::strerror(errno));
}

// The files this run has read or written: readable, so a write need not open them first (the
// analytics file is written on every event).
class ReadableFiles {
  public:
    bool Contains(const std::filesystem::path& path) {
        // The lock covers a single lookup or change, not the span from a check to the write that
        // follows.
        std::lock_guard lock(mutex_);
        return paths_.contains(path.native());
    }
    void Note(const std::filesystem::path& path, bool readable) {
        std::lock_guard lock(mutex_);
        if (readable) {
            paths_.insert(path.native());
        } else {
            paths_.erase(path.native());
        }
    }

  private:
    std::mutex mutex_;
    std::unordered_set<std::string> paths_;
};

ReadableFiles& KnownReadable() {
    static ReadableFiles files;
    return files;
}

}  // namespace

bool ReplaceFileContents(const std::filesystem::path& path, std::string_view contents) {
    if (!KnownReadable().Contains(path)) {
        if (std::string why = WhyUnreadable(path); !why.empty()) {
            Log::Warning("Will not replace " + path.string() + ", which cannot be read (" + why +
                         ")");
            return false;
        }
    }
    std::error_code ec;
    // A failure here is not checked, because opening the temporary file then fails and is reported
    // below.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path temp = path;
    // The same directory keeps the rename within one file system, and the process id keeps two
    // processes apart: "a.json" in process 812 is written as "a.json.tmp812".
    temp += ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        // Flushed before the test, so that errors in writing buffered data show in the stream's
        // state.
        out.flush();
        if (!out) {
            Log::Warning("Could not write " + temp.string());
            out.close();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        Log::Warning("Could not replace " + path.string() + ": " + ec.message());
        // This call overwrites ec, so the rename's message has to be logged first.
        std::filesystem::remove(temp, ec);
        return false;
    }
    KnownReadable().Note(path, true);  // ours now, written just this moment
    return true;
}

std::optional<std::string> ReadFileContents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (std::string why = WhyUnreadable(path); !why.empty()) {
            // Dropping the path makes the next replacement probe the file again and refuse while
            // it stays unreadable.
            KnownReadable().Note(path, false);
            Log::Warning("Could not read " + path.string() + " (" + why + "); it is kept as it is");
        }
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file yields an empty string, which callers can tell apart from null.
    text << in.rdbuf();
    if (in.bad()) {
        KnownReadable().Note(path, false);
        return std::nullopt;
    }
    KnownReadable().Note(path, true);
    return text.str();
}

}  // namespace engine
