/*
 * Runs the program to its end and returns its exit code with all it wrote. Output is read back
 * from files once the child has been waited for, so a large output can't stall it on a full pipe.
 * A sandbox supplies the folder for those files, the script and the data directory.
 */
#include "support/program_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

extern char** environ;

namespace testing_support {

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> WindowedChildEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string_view(*e).rfind("ASAN_OPTIONS=", 0) != 0) env.emplace_back(*e);
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Goes last because the later of two equal options wins: "abort_on_error=1" becomes
    // "abort_on_error=1:detect_leaks=0".
    env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                  "detect_leaks=0");
    return env;
}

ProgramOutcome RunScrapline(std::vector<std::string> args, const std::filesystem::path& workDir,
                            std::vector<std::string> extraEnv) {
    std::filesystem::path outFile = workDir / "stdout", errFile = workDir / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    args.insert(args.begin(), SCRAPLINE_BINARY);
    std::vector<char*> argv;
    // These pointers refer into the strings of args, so args must not change from here until the
    // spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view entry(*e);
        bool replaced = false;
        for (const std::string& x : extraEnv) {
            // The comparison includes the "=", so "HOME=/x" replaces HOME but leaves HOMEPAGE
            // alone.
            replaced |= entry.substr(0, x.find('=') + 1) == x.substr(0, x.find('=') + 1);
        }
        if (!replaced) env.push_back(*e);
    }
    for (std::string& e : extraEnv) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    ProgramOutcome o;
    if (posix_spawn(&pid, SCRAPLINE_BINARY, &actions, nullptr, argv.data(), env.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal has no exit code and reports -1, as does one that never
        // started.
        o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    o.out = ReadWholeFile(outFile);
    o.err = ReadWholeFile(errFile);
    return o;
}

ProgramOutcome ProgramSandbox::Run(std::vector<std::string> args) {
    args.insert(args.end(), {"--data-dir", data().string()});
    return RunScrapline(std::move(args), dir_.path());
}

std::string ProgramSandbox::Script(const std::string& text) {
    auto path = dir_.path() / "script.txt";
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the caller gets the path.
    std::ofstream(path) << text;
    return path.string();
}

}  // namespace testing_support
