// A frame of the test level as a player runs it: the proving ground built by its own scene
// builder (player rig, HUD, menus, wanderers), with N robots from the level's robot template and
// a few soldiers placed on its navigation mesh. Times whole Engine::Frame calls and prints the
// mean and worst frame as a share of a 60 Hz frame (16.7 ms), at 55 robots and at 550.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/deterministic_random.h"
#include "bench/goal_row.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/physics_world.h"
#include "game/enemies/robot_brain.h"
#include "game/enemies/soldier_ai.h"
#include "game/player/player_controller.h"
#include "game/progress/data_centre.h"
#include "game/progress/preference_file.h"
#include "game/scenes/enemy_templates.h"
#include "game/scenes/proving_ground.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kFrameBudgetUs = 1e6 / 60.0;
// Timed once every robot has been given its path (the crowd hands out a few a frame; robots
// still waiting cost little), for ten seconds of play.
constexpr int kWarmUpFrames = 120;
constexpr int kTimedFrames = 600;

using bench_support::Lcg;

struct FrameTimes {
    double meanUs = 0;
    double worstUs = 0;
    int robots = 0;
    int soldiers = 0;
};

class RobotLevel {
  public:
    RobotLevel(int robots, int soldiers) {
        eng.BuildScene(game::BuildProvingGround);
        NavMesh& mesh = eng.System<NavMesh>();
        Lcg rng;
        std::vector<Vector3> points;
        const int wanted = robots + soldiers;
        for (int tries = 0; static_cast<int>(points.size()) < wanted && tries < wanted * 200;
             ++tries) {
            NavMeshHit hit;
            if (mesh.Sample({rng.Range(-45, 45), 0, rng.Range(-45, 45)}, hit, 0.5f,
                            NavMesh::AllAreas) &&
                hit.position.y < 0.2f) {
                points.push_back(hit.position);
            }
        }
        const Prefab robot = game::RobotPrefab();
        const Prefab soldier = game::SoldierPrefab();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Prefab& kind = static_cast<int>(i) < robots ? robot : soldier;
            Instantiate(kind, points[i], Quaternion::Euler(0, rng.Range(0, 360), 0));
        }
        // What is timed is a level being played. Hundreds of robots shoot the player down within
        // two seconds, and the fail screen that follows stops the game clock for everyone: frames
        // of a paused level cost a quarter of those of a level in play.
        for (auto& player : eng.FindObjectsOfType<game::playercontroller>())
            player->hitpoints = player->maxhitpoints = 1e9f;
    }

    FrameTimes Measure(int warmUp, int frames) {
        for (int i = 0; i < warmUp; ++i) eng.Frame(kFrame);
        FrameTimes t;
        double total = 0;
        for (int i = 0; i < frames; ++i) {
            auto t0 = Clock::now();
            eng.Frame(kFrame);
            double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            total += us;
            t.worstUs = std::max(t.worstUs, us);
        }
        t.meanUs = total / frames;
        t.robots = static_cast<int>(eng.FindObjectsOfType<game::FinalAI>().size());
        t.soldiers = static_cast<int>(eng.FindObjectsOfType<game::SoldierAI>().size());
        return t;
    }

    Engine eng{EngineConfig{7}};
};

void Print(const char* title, const FrameTimes& t, int frames) {
    std::printf("%s: %d robots and %d soldiers alive after %d frames\n", title, t.robots,
                t.soldiers, frames);
    std::printf("  frame mean %8.1f us (%.1f %% of 16.7 ms), worst %8.1f us (%.1f %%)\n", t.meanUs,
                100 * t.meanUs / kFrameBudgetUs, t.worstUs, 100 * t.worstUs / kFrameBudgetUs);
}

}  // namespace

int main(int argc, char** argv) {
    // "--small" runs the 55-robot level only; "--large N" / "--profile-small N" run N frames of
    // one level and skip the teardown (for profiling).
    const bool smallOnly = argc > 1 && std::string(argv[1]) == "--small";
    const bool profileLarge = argc > 1 && std::string(argv[1]) == "--large";
    if (profileLarge || (argc > 1 && std::string(argv[1]) == "--profile-small")) {
        const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 120;
        RobotLevel level(profileLarge ? 550 : 55, profileLarge ? 50 : 5);
        Print(profileLarge ? "test level, 550 robots" : "test level, 55 robots",
              level.Measure(kWarmUpFrames, frames), frames);
        std::fflush(stdout);
        std::_Exit(0);  // a profile of the frames, not of the teardown
    }
    const auto dataDir = std::filesystem::temp_directory_path() /
                         ("scrapline-robot-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dataDir);
    Application::SetPersistentDataPath(dataDir);
    game::PreferenceFile::Forget();
    game::DataCentre::ResetToInitialValues();

    FrameTimes small, large;
    {
        RobotLevel level(55, 5);
        small = level.Measure(kWarmUpFrames, kTimedFrames);
        Print("test level, 55 robots", small, kTimedFrames);
    }
    if (smallOnly) return 0;
    {
        // One level alive at a time: the static helpers talk to the newest engine. Both levels
        // are timed over the same frames: the crowd's cost changes as it spreads out from where
        // it was placed and gathers at the waypoints.
        RobotLevel level(550, 50);
        large = level.Measure(kWarmUpFrames, kTimedFrames);
        Print("test level, 550 robots", large, kTimedFrames);
    }
    std::printf("\nratios:\n");
    std::printf("  level frame, 55 robots: mean %.1f %%, worst %.1f %% of a 60 Hz frame\n",
                100 * small.meanUs / kFrameBudgetUs, 100 * small.worstUs / kFrameBudgetUs);
    std::printf("  level frame, 550 / 55 robots: %.2fx\n", large.meanUs / small.meanUs);
    bench_support::PrintGoalRow("level frame, 55 robots, mean", 100 * small.meanUs / kFrameBudgetUs,
                                5, " %");
    bench_support::PrintGoalRow("level frame, 55 robots, worst",
                                100 * small.worstUs / kFrameBudgetUs, 15, " %");
    bench_support::PrintGoalRow("level frame, 550 / 55 robots", large.meanUs / small.meanUs, 11,
                                "x");
    std::filesystem::remove_all(dataDir);
    return 0;
}
