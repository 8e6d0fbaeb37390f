#pragma once
// Shared pieces of the fuzz targets: a scratch data directory that lives for the whole run, and
// a way to put the fuzzer's bytes into a file there.
//
// Each target defines LLVMFuzzerTestOneInput. Built with clang's -fsanitize=fuzzer, libFuzzer
// drives it; otherwise replay_main.cpp runs it once per file named on the command line (files
// and directories of files), which is how the test suite replays the kept inputs.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace fuzzing {

// A fresh directory (in memory when /dev/shm exists), made the engine's persistent-data path on
// first use and removed when the process ends.
const std::filesystem::path& ScratchDirectory();

// Replaces the file `name` in the scratch directory with the bytes; returns its path.
std::filesystem::path WriteScratchFile(std::string_view name, const std::uint8_t* data,
                                       std::size_t size);

// Stops the run with a message when a property the target checks does not hold.
[[noreturn]] void Fail(std::string_view what);

}  // namespace fuzzing
