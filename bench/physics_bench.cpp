// Ray casts through the engine against raw Bullet on the same level-sized static scene: a floor
// and 100 boxes, 55 rays a frame (shots, sight lines, feelers). Prints engine time / Bullet time.

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/goal_row.h"
#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast.h"

namespace {

using namespace engine;

constexpr int kRaysPerFrame = 55;
constexpr float kRayLength = 100;

// Scene and rays shared by both benchmarks. `origins[i]` and `directions[i]` form one ray, so the
// two vectors must grow together and hold `kRaysPerFrame` entries each.
struct Level {
    std::unique_ptr<Engine> engine;
    std::vector<Vector3> origins;
    std::vector<Vector3> directions;

    // Scenery and rays draw from the one generator in sequence, so adding, removing or reordering
    // a draw changes every later box and ray. The braced lists keep the draws within one vector in
    // left-to-right order.
    Level() : engine(std::make_unique<Engine>(EngineConfig{7})) {
        Engine& e = *engine;
        GameObject& floor = e.CreateGameObject("floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>(Vector3{120, 1, 120});
        RandomGenerator& rng = e.random();
        for (int i = 0; i < 100; ++i) {
            GameObject& box = e.CreateGameObject("box" + std::to_string(i));
            Vector3 size{rng.Range(0.5f, 4.0f), rng.Range(0.5f, 5.0f), rng.Range(0.5f, 4.0f)};
            // The floor is 1 high and centred at -0.5, so its top is at 0. Half the height as y
            // rests a box on it: a height of 3 gives a centre of 1.5.
            box.transform().SetPosition(
                {rng.Range(-50.0f, 50.0f), size.y / 2, rng.Range(-50.0f, 50.0f)});
            box.transform().SetRotation(Quaternion::Euler(0, rng.Range(0.0f, 360.0f), 0));
            box.AddComponent<BoxCollider>(size);
        }
        for (int i = 0; i < kRaysPerFrame; ++i) {
            origins.push_back(
                {rng.Range(-40.0f, 40.0f), rng.Range(0.5f, 2.0f), rng.Range(-40.0f, 40.0f)});
            // Mostly level, some down at the floor, a few up at the sky.
            directions.push_back(
                {rng.Range(-1.0f, 1.0f), rng.Range(-0.4f, 0.15f), rng.Range(-1.0f, 1.0f)});
        }
        e.Frame(0.02f);  // one physics step: everything is in the Bullet world
    }
};

// Built on the first call, which each benchmark makes before its timed loop, and kept for later
// repetitions, so setup stays out of the measurements.
Level& TheLevel() {
    static Level level;
    return level;
}

void BM_EngineRaycast(benchmark::State& state) {
    Level& level = TheLevel();
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRaysPerFrame; ++i) {
            RaycastHit hit;
            hits +=
                Physics::Raycast(level.origins[i], level.directions[i], hit, kRayLength) ? 1 : 0;
            // Keeps the compiler from dropping the ray's result as unused.
            benchmark::DoNotOptimize(hit.distance);
        }
    }
    // Both benchmarks report this average, so a difference between them would show that the two
    // sides are not hitting the same things.
    state.counters["hits/frame"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRaysPerFrame);
}

void BM_BulletRayTest(benchmark::State& state) {
    Level& level = TheLevel();
    btCollisionWorld& world = level.engine->System<PhysicsWorld>().bulletWorld();
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRaysPerFrame; ++i) {
            // Stored directions have arbitrary length, and Bullet takes end points. Normalising
            // first makes the ray `kRayLength` long: (0.3, 0, 0.4) becomes (0.6, 0, 0.8), ending
            // (60, 0, 80) from the origin. This conversion is part of the timed work.
            Vector3 d = level.directions[i].normalized();
            Vector3 o = level.origins[i];
            btVector3 from(o.x, o.y, o.z);
            btVector3 to = from + btVector3(d.x, d.y, d.z) * kRayLength;
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            // The engine files its colliders under groups of its own; the raw ray meets them all.
            callback.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
            callback.m_collisionFilterMask = btBroadphaseProxy::AllFilter;
            world.rayTest(from, to, callback);
            hits += callback.hasHit() ? 1 : 0;
            benchmark::DoNotOptimize(callback.m_closestHitFraction);
        }
    }
    state.counters["hits/frame"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRaysPerFrame);
}

BENCHMARK(BM_EngineRaycast);
BENCHMARK(BM_BulletRayTest);

// Keeps each benchmark's time per iteration for the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Aggregates arrive as runs too, with a suffix such as `_median` in their name. Plain
    // repetitions share a name, so the last one stored wins.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

// Prefers the median over a single run; 0 means the benchmark did not run, for instance because a
// filter excluded it.
double TimeOf(const std::map<std::string, double>& times, const std::string& name) {
    auto median = times.find(name + "_median");
    if (median != times.end()) return median->second;
    auto single = times.find(name);
    return single != times.end() ? single->second : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Medians of several runs unless told otherwise: the two sides share a busy machine.
    std::vector<char*> args(argv, argv + argc);
    // `args` holds pointers into these strings, so they must outlive its use.
    std::string repetitions = "--benchmark_repetitions=7";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    bool repeated = false;
    // `rfind` from position 0 is a prefix test. A repetition count given by the caller suppresses
    // both defaults, including the aggregates-only one.
    for (int i = 1; i < argc; ++i)
        repeated |= std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!repeated) {
        args.push_back(repetitions.data());
        args.push_back(aggregates.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // `Initialize` removes the flags it knows and lowers `count`; whatever is left beyond the
    // program name ends the run with 1.
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double engineTime = TimeOf(reporter.times, "BM_EngineRaycast");
    double bulletTime = TimeOf(reporter.times, "BM_BulletRayTest");
    // Without both times there is no ratio, and a zero divisor is avoided.
    if (engineTime > 0 && bulletTime > 0) {
        std::printf("Physics::Raycast / btCollisionWorld::rayTest, %d rays a frame: %.2f\n",
                    kRaysPerFrame, engineTime / bulletTime);
        // Times of 660 and 600 give 1.10 and "ok"; 750 and 600 give 1.25 and "OVER". The exit
        // status is 0 either way.
        bench_support::PrintGoalRow("Physics::Raycast / Bullet rayTest", engineTime / bulletTime,
                                    1.2, "x");
    }
    benchmark::Shutdown();
    return 0;
}
