// The windowed game's frame time under software rendering: the program flies the main camera
// through a map with its enemies for a few seconds in a 1280 × 720 window under Xvfb, with four
// rasteriser threads, and this prints the mean frame time as a ratio to the 16.7 ms budget of
// 60 frames per second (at most 1 meets it), and the time the first frame took to show.
//
// The map is Night City, the busiest of the four (most lamps); `--all-maps` measures each map
// once more so that choice can be checked. `--runs=N` (default 3) repeats the flight and takes
// the median, since other work on the machine shows up in single runs. `--seconds=S` sets the
// length of one flight.
//
// A plain program rather than a Google Benchmark: one run of the real program is the
// measurement. Needs xvfb-run; prints why and exits 0 when it is missing.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/goal_row.h"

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

struct Map {
    const char* scene;
    int environment;  // the progress record's EnvID, whose robot quota keeps enemies coming
};
constexpr Map kMaps[] = {
    {"MyGameScene", 1}, {"DesertOutpost", 2}, {"SnowBase", 3}, {"NightCity", 4}};
constexpr Map kBusiestMap = kMaps[3];

struct Flight {
    double meanMs = -1;        // below 0: no frame times reported
    double firstFrameMs = -1;  // below 0: no first-frame line
    std::string summary;
    int status = -1;
};

// Text after `marker` in the last line holding it, read as a number; -1 without one.
double NumberAfter(const std::string& text, const std::string& marker) {
    const auto at = text.rfind(marker);
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + marker.size());
}

Flight Fly(const std::filesystem::path& program, const Map& map, double seconds) {
    Flight flight;
    const std::filesystem::path work = std::filesystem::temp_directory_path() /
                                       ("picture_frame_bench." + std::to_string(getpid()));
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    std::filesystem::create_directories(work / "data");
    // The swap must not wait for a display refresh that Xvfb does not have.
    std::ofstream(work / "data" / "desktop_settings.cfg") << "vertical_sync = false\n";
    const std::filesystem::path log = work / "out.txt";
    const std::string setUp = "'" + program.string() + "' progress set EnvID " +
                              std::to_string(map.environment) + " --data-dir '" +
                              (work / "data").string() + "' >/dev/null";
    if (std::system(setUp.c_str()) != 0) {
        std::printf("picture_frame_bench: cannot set up the progress record\n");
        return flight;
    }

    std::vector<std::string> args = {"xvfb-run",
                                     "-a",
                                     "-s",
                                     "-screen 0 1280x720x24",
                                     program.string(),
                                     "--scene",
                                     map.scene,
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
    if (posix_spawnp(&pid, "xvfb-run", &actions, nullptr, argvChild.data(), envp.data()) == 0)
        waitpid(pid, &flight.status, 0);
    posix_spawn_file_actions_destroy(&actions);

    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("Frame time: ") != std::string::npos) flight.summary = line;
        if (line.find("First frame shown after ") != std::string::npos)
            flight.firstFrameMs = NumberAfter(line, "First frame shown after ");
    }
    std::filesystem::remove_all(work, ec);
    if (!flight.summary.empty()) flight.meanMs = NumberAfter(flight.summary, "mean ");
    return flight;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 6;
    int runs = 3;
    bool allMaps = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--seconds=", 0) == 0) seconds = std::atof(arg.c_str() + 10);
        if (arg.rfind("--runs=", 0) == 0) runs = std::clamp(std::atoi(arg.c_str() + 7), 1, 20);
        if (arg == "--all-maps") allMaps = true;
    }
    if (!OnPath("xvfb-run")) {
        std::printf("picture_frame_bench: xvfb-run is not installed; skipped\n");
        return 0;
    }
    const std::filesystem::path program = ProgramBeside(argv[0]);
    if (allMaps) {
        for (const Map& map : kMaps) {
            const Flight f = Fly(program, map, seconds);
            std::printf("%-14s %s\n", map.scene,
                        f.meanMs > 0 ? f.summary.c_str() : "reported no frame times");
        }
    }
    std::vector<double> means, firstFrames;
    for (int run = 0; run < runs; ++run) {
        const Flight f = Fly(program, kBusiestMap, seconds);
        if (f.meanMs <= 0) {
            std::printf(
                "picture_frame_bench: the program reported no frame times (exit status "
                "%d)\n",
                f.status);
            return 1;
        }
        std::printf("%s\n", f.summary.c_str());
        means.push_back(f.meanMs);
        if (f.firstFrameMs >= 0) firstFrames.push_back(f.firstFrameMs);
    }
    const double meanMs = Median(means);
    std::printf(
        "%s fly-through, 1280x720, LP_NUM_THREADS=4, median of %d: %.2f ms (min %.2f), %.2f of "
        "the 16.7 ms budget (%.0f fps)\n",
        kBusiestMap.scene, runs, meanMs, *std::min_element(means.begin(), means.end()),
        meanMs / 16.7, 1000 / meanMs);
    bench_support::PrintGoalRow("picture frame, busiest map / 16.7 ms", meanMs / 16.7, 1.0, "x");
    if (firstFrames.empty()) {
        std::printf("picture_frame_bench: the program logged no first-frame time\n");
        return 1;
    }
    std::printf("First frame shown after %.0f ms (median; min %.0f)\n", Median(firstFrames),
                *std::min_element(firstFrames.begin(), firstFrames.end()));
    bench_support::PrintGoalRow("first frame, ms", Median(firstFrames), 100, " ms");
    return 0;
}
