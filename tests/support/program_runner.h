#pragma once
// Runs the built scrapline program as a child process, output captured to files.

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramOutcome {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs SCRAPLINE_BINARY with the arguments; extraEnv entries ("NAME=value") replace or add
// environment variables. Standard input is /dev/null; output goes through files in workDir.
ProgramOutcome RunScrapline(std::vector<std::string> args, const std::filesystem::path& workDir,
                            std::vector<std::string> extraEnv = {});

std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace testing_support
