// The windowed game's frame time under software rendering: the program flies the main camera
// through the proving ground for a few seconds in a 1280 × 720 window under Xvfb, with four
// rasteriser threads, and this prints the mean frame time as a ratio to the 16.7 ms budget of
// 60 frames per second (below 1 meets it).
//
// A plain program rather than a Google Benchmark: one run of the real program is the
// measurement. Needs xvfb-run; prints why and exits 0 when it is missing.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::filesystem::path ProgramBeside(const char* self) {
    std::error_code ec;
    std::filesystem::path me = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) me = std::filesystem::absolute(self);
    return me.parent_path().parent_path() / "app" / "scrapline";
}

bool OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 6;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--seconds=", 0) == 0) seconds = std::atof(arg.c_str() + 10);
    }
    if (!OnPath("xvfb-run")) {
        std::printf("picture_frame_bench: xvfb-run is not installed; skipped\n");
        return 0;
    }
    const std::filesystem::path program = ProgramBeside(argv[0]);
    const std::filesystem::path work = std::filesystem::temp_directory_path() /
                                       ("picture_frame_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(work / "data");
    // The swap must not wait for a display refresh that Xvfb does not have.
    std::ofstream(work / "data" / "desktop_settings.cfg") << "vertical_sync = false\n";
    const std::filesystem::path log = work / "out.txt";
    // Environment 1's first level: robots keep coming, where a fresh record (environment 0)
    // has no quota and the level would be won at once.
    const std::string setUp = "'" + program.string() + "' progress set EnvID 1 --data-dir '" +
                              (work / "data").string() + "' >/dev/null";
    if (std::system(setUp.c_str()) != 0) {
        std::printf("picture_frame_bench: cannot set up the progress record\n");
        return 1;
    }

    std::vector<std::string> args = {"xvfb-run",
                                     "-a",
                                     "-s",
                                     "-screen 0 1280x720x24",
                                     program.string(),
                                     "--scene",
                                     "ProvingGround",
                                     "--width",
                                     "1280",
                                     "--height",
                                     "720",
                                     "--seconds",
                                     std::to_string(seconds),
                                     "--data-dir",
                                     (work / "data").string()};
    std::vector<char*> argvChild;
    for (std::string& a : args) argvChild.push_back(a.data());
    argvChild.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("LP_NUM_THREADS=", 0) == 0 || entry.rfind("SCRAPLINE_FLY_THROUGH=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("LP_NUM_THREADS=4");
    env.push_back("SCRAPLINE_FLY_THROUGH=1");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, "xvfb-run", &actions, nullptr, argvChild.data(), envp.data()) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);

    std::ifstream in(log);
    std::string line, summary;
    while (std::getline(in, line)) {
        if (line.find("Frame time: ") != std::string::npos) summary = line;
    }
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    if (summary.empty()) {
        std::printf("picture_frame_bench: the program reported no frame times (exit status %d)\n",
                    status);
        return 1;
    }
    const auto at = summary.find("mean ");
    const double meanMs = at != std::string::npos ? std::atof(summary.c_str() + at + 5) : 0;
    std::printf("%s\n", summary.c_str());
    std::printf(
        "Proving ground fly-through, 1280x720, LP_NUM_THREADS=4: %.2f of the 16.7 ms budget "
        "(%.0f fps)\n",
        meanMs / 16.7, meanMs > 0 ? 1000 / meanMs : 0.0);
    return 0;
}
