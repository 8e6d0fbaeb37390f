#pragma once
// Running the windowed program under a virtual X display (xvfb-run, Mesa's software OpenGL) and
// reading back the screenshot it writes.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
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

// Starts `xvfbRun` on the program with `programArgs`, stdout and stderr into `log`, in the
// windowed child's environment plus `extraEnv`; returns the process id, or -1.
inline pid_t StartWindowed(const std::string& xvfbRun, const std::vector<std::string>& programArgs,
                           const std::filesystem::path& log,
                           const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> args = {xvfbRun, "-a", "-s", "-screen 0 1024x768x24",
                                     SCRAPLINE_BINARY};
    args.insert(args.end(), programArgs.begin(), programArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_APPEND, 0644);
    std::vector<std::string> env = testing_support::WindowedChildEnvironment();
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, xvfbRun.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit code of a started program, -1 when it did not start or did not exit normally.
inline int WaitForExit(pid_t pid) {
    int status = -1;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace windowed_program
