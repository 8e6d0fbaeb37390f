#pragma once
// Running the windowed program under a virtual X display (xvfb-run, Mesa's software OpenGL) and
// reading back the screenshot it writes.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <stb_image.h>

#include "support/program_runner.h"

namespace windowed_program {

inline std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        std::string dir =
            dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const {
        return &rgb.at(static_cast<std::size_t>((y * width + x) * 3));
    }
    // Pixels within `tolerance` of the colour in every channel.
    std::size_t CountNear(int r, int g, int b, int tolerance) const {
        std::size_t count = 0;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
            if (std::abs(rgb[i] - r) <= tolerance && std::abs(rgb[i + 1] - g) <= tolerance &&
                std::abs(rgb[i + 2] - b) <= tolerance)
                ++count;
        }
        return count;
    }
    std::size_t distinctColours() const {
        std::set<int> colours;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
            colours.insert(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
        return colours.size();
    }

    // An empty picture when the file is not a readable image.
    static Picture Load(const std::filesystem::path& png) {
        Picture p;
        int channels = 0;
        unsigned char* data = stbi_load(png.c_str(), &p.width, &p.height, &channels, 3);
        if (data == nullptr) return p;
        p.rgb.assign(data, data + static_cast<std::ptrdiff_t>(p.width) * p.height * 3);
        stbi_image_free(data);
        return p;
    }
};

// Starts the command `args` (looked up on PATH) with stdin from /dev/null, stdout and stderr
// into `log`, in the windowed child's environment plus `extraEnv`; the process id, or -1.
inline pid_t SpawnLogged(std::vector<std::string> args, const std::filesystem::path& log,
                         const std::vector<std::string>& extraEnv = {}) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> env = testing_support::WindowedChildEnvironment();
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv.at(0), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// xvfb-run and its server options. Each call takes its own display number, from the process id
// and a counter: with `-a`, runs started at the same moment (tests in parallel, the map
// screenshots) could pick the same free number and one server would fail to start.
inline std::vector<std::string> XvfbRunArgs(const std::string& xvfbRun) {
    static int started = 0;
    const int display = 200 + static_cast<int>(getpid() % 12000) * 4 + started++ % 4;
    return {xvfbRun, "-n", std::to_string(display), "-s", "-screen 0 1024x768x24"};
}

// Starts `xvfbRun` on the program with `programArgs`, stdout and stderr into `log`, in the
// windowed child's environment plus `extraEnv`; returns the process id, or -1.
inline pid_t StartWindowed(const std::string& xvfbRun, const std::vector<std::string>& programArgs,
                           const std::filesystem::path& log,
                           const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> args = XvfbRunArgs(xvfbRun);
    args.push_back(SCRAPLINE_BINARY);
    args.insert(args.end(), programArgs.begin(), programArgs.end());
    return SpawnLogged(std::move(args), log, extraEnv);
}

// The exit code of a started program, -1 when it did not start or did not exit normally.
inline int WaitForExit(pid_t pid) {
    int status = -1;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether the tests that drive the window with synthetic input can run here.
inline bool CanDriveAWindow() {
    return !FindOnPath("xvfb-run").empty() && !FindOnPath("xdotool").empty();
}

// The screenshots the program saved in `dataDir`, oldest first (they are named by the time).
inline std::vector<std::filesystem::path> SavedScreenshots(const std::filesystem::path& dataDir) {
    std::vector<std::filesystem::path> shots;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir / "screenshots", ec))
        shots.push_back(entry.path());
    std::sort(shots.begin(), shots.end());
    return shots;
}

// Runs `sh -c script BINARY DATA_DIR` under xvfb-run with output to `log`; the exit code, -1
// when it did not start or did not exit normally.
inline int RunScriptUnderXvfb(const std::string& script, const std::filesystem::path& dataDir,
                              const std::filesystem::path& log) {
    std::vector<std::string> args = XvfbRunArgs("xvfb-run");
    args.insert(args.end(), {"sh", "-c", script, "sh", SCRAPLINE_BINARY, dataDir.string()});
    return WaitForExit(SpawnLogged(std::move(args), log));
}

}  // namespace windowed_program
