#pragma once
// Files the services keep in the data directory are replaced whole: the new contents go to a
// temporary file beside the old one, which is then renamed over it, so a crash never leaves a
// half-written file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// False (and a logged warning) when the file could not be written; the old file is then intact.
// A file that exists but cannot be read is never replaced: what it holds was not read back, so
// writing over it would lose it. Readability is checked once per file per run: a file this run
// has read or written is known to be readable, until a read finds it is not.
bool ReplaceFileContents(const std::filesystem::path& path, std::string_view contents);
// The whole file, or null when it does not exist or cannot be read (the latter with a warning).
std::optional<std::string> ReadFileContents(const std::filesystem::path& path);

}  // namespace engine
