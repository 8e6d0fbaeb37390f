#pragma once
// Runs the built scrapline program as a child process, output captured to files.

#include <filesystem>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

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

// The environment for a child that opens a window: ours, with the sanitizer build's leak check
// off. The X, D-Bus and software-GL libraries keep memory to the end of the process, which the
// leak check would report as ours; our own code's leaks are checked by the tests without a display.
std::vector<std::string> WindowedChildEnvironment();

// A temporary working folder with its own data directory, for running the program on scripts.
class ProgramSandbox {
  public:
    // Runs the program with `--data-dir` set to data().
    ProgramOutcome Run(std::vector<std::string> args);
    // Writes the script into the sandbox (replacing the last one) and returns its path.
    std::string Script(const std::string& text);
    std::filesystem::path data() const { return dir_.path() / "data"; }

  private:
    TempDir dir_;
};

}  // namespace testing_support
