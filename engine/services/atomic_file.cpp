#include "engine/services/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "engine/core/log.h"

namespace engine {
namespace {

// Empty when the file is missing or can be opened for reading; otherwise why it cannot be.
std::string WhyUnreadable(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    return errno == ENOENT ? std::string() : std::string(std::strerror(errno));
}

}  // namespace

bool ReplaceFileContents(const std::filesystem::path& path, std::string_view contents) {
    if (std::string why = WhyUnreadable(path); !why.empty()) {
        Log::Warning("Will not replace " + path.string() + ", which cannot be read (" + why + ")");
        return false;
    }
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path temp = path;
    temp += ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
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
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

std::optional<std::string> ReadFileContents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (std::string why = WhyUnreadable(path); !why.empty()) {
            Log::Warning("Could not read " + path.string() + " (" + why + "); it is kept as it is");
        }
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

}  // namespace engine
