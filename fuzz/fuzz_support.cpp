/*
 * Gives fuzz targets a private directory and puts each input into a file there. The first write
 * creates the directory through a function-local static, and later writes reuse it.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/core/application.h"

namespace fuzzing {
namespace {

struct Scratch {
    Scratch() {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        // The process id keeps targets running in parallel out of each other's files.
        path = base / ("scrapline-fuzz-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id left behind.
        std::filesystem::remove_all(path, ec);
        std::filesystem::create_directories(path);
        engine::Application::SetPersistentDataPath(path);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

}  // namespace

const std::filesystem::path& ScratchDirectory() {
    static Scratch scratch;
    return scratch.path;
}

std::filesystem::path WriteScratchFile(std::string_view name, const std::uint8_t* data,
                                       std::size_t size) {
    std::filesystem::path file = ScratchDirectory() / name;
    // Plain descriptors: a stream per input costs more than the write itself.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail("the scratch file cannot be written");
    // write may take fewer bytes than asked: if 4 of 10 go out, the next pass sends 6 from offset
    // 4. Empty input skips the loop, leaving the truncated file.
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) Fail("the scratch file cannot be written");
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return file;
}

void Fail(std::string_view what) {
    std::fprintf(stderr, "fuzz property failed: %.*s\n", static_cast<int>(what.size()),
                 what.data());
    // The abort signal makes libFuzzer report the current input as a crash.
    std::abort();
}

}  // namespace fuzzing
