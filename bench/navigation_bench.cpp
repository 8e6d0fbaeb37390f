// Agents walking a level-sized navigation mesh: the engine's agent update (NavMesh::AfterUpdate,
// which steps the Detour crowd and moves the objects) against dtCrowd::update called directly on
// the same agents, at 55 agents (a full level) and at 550.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DetourCommon.h"
#include "bench/deterministic_random.h"
#include "engine/core/engine.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"

namespace {

using engine::NavMesh;
using engine::NavMeshAgent;
using engine::Vector3;

constexpr float kFrame = 1.0f / 60.0f;
// Long enough for every agent to be on its way; the timed frames then cover many walks.
constexpr int kWarmUpFrames = 600;
constexpr float kArrived = 0.5f;

// 100 x 100 m with a grid of crates and a few long walls.
engine::NavMeshBuildInput LevelGeometry() {
    engine::NavMeshBuildInput input;
    input.AddBox({0, -0.5f, 0}, {100, 1, 100});
    for (int x = -40; x <= 40; x += 10) {
        for (int z = -40; z <= 40; z += 10) {
            if (x == 0 && z == 0) continue;
            input.AddBox({static_cast<float>(x) + 2.5f, 1, static_cast<float>(z) + 2.5f}, {3, 2, 3},
                         engine::Quaternion::Euler(0, static_cast<float>(x + z), 0));
        }
    }
    input.AddBox({-20, 1.5f, 15}, {30, 3, 0.5f});
    input.AddBox({25, 1.5f, -10}, {0.5f, 3, 35});
    input.AddBox({0, 1.5f, -30}, {40, 3, 0.5f});
    return input;
}

// Deterministic points spread over the mesh; both sides cycle through the same list.
std::vector<Vector3> Targets(const NavMesh& mesh, int count) {
    std::vector<Vector3> out;
    bench_support::Lcg random;
    while (static_cast<int>(out.size()) < count) {
        Vector3 p(random.Range(-48, 48), 0, random.Range(-48, 48));
        engine::NavMeshHit hit;
        // Floor points only: crate tops are islands nobody can reach.
        if (mesh.Sample(p, hit, 0.5f, NavMesh::AllAreas)) out.push_back(hit.position);
    }
    return out;
}

// One engine with a built mesh and `count` agents, and a bare crowd holding copies of them.
struct Level {
    explicit Level(int count) {
        NavMesh& mesh = eng.System<NavMesh>();
        mesh.Build(LevelGeometry());
        targets = Targets(mesh, 4096);
        for (int i = 0; i < count; ++i) {
            auto& go = eng.CreateGameObject("agent");
            go.transform().SetPosition(targets[static_cast<std::size_t>(i)]);
            auto& agent = go.AddComponent<NavMeshAgent>();
            agent.speed = 3.5f;
            agents.push_back(&agent);
        }
        nextTarget = static_cast<std::size_t>(count);
        rawNextTarget = nextTarget;

        raw.reset(dtAllocCrowd());
        raw->init(mesh.crowdCapacity(), mesh.settings().agentRadius,
                  const_cast<dtNavMesh*>(mesh.detourNavMesh()));
        for (int i = 0; i < 4; ++i) {
            raw->setObstacleAvoidanceParams(i, mesh.detourCrowd()->getObstacleAvoidanceParams(i));
        }
        query.reset(dtAllocNavMeshQuery());
        query->init(mesh.detourNavMesh(), 2048);
        for (int i = 0; i < mesh.crowdCapacity(); ++i) {
            const dtCrowdAgent* a = mesh.detourCrowd()->getAgent(i);
            if (a->active) raw->addAgent(a->npos, &a->params);
        }
        rawAgents = raw->getAgentCount();
    }

    // Agents that have arrived head for the next point, as a game's brains would send them.
    void RetargetEngine(bool everyone = false) {
        for (NavMeshAgent* a : agents) {
            if (everyone || !a->hasPath() ||
                (!a->pathPending() && a->remainingDistance() < kArrived)) {
                a->SetDestination(targets[nextTarget++ % targets.size()]);
            }
        }
    }
    void RetargetRaw(bool everyone = false) {
        const float extents[3] = {1, 2, 1};
        for (int i = 0; i < rawAgents; ++i) {
            dtCrowdAgent* a = raw->getEditableAgent(i);
            if (!a->active) continue;
            if (!everyone && a->targetState != DT_CROWDAGENT_TARGET_NONE &&
                dtVdist(a->npos, a->corridor.getTarget()) >= kArrived) {
                continue;
            }
            Vector3 t = targets[rawNextTarget++ % targets.size()];
            const float p[3] = {t.x, t.y, t.z};
            dtPolyRef ref = 0;
            float nearest[3];
            query->findNearestPoly(p, extents, raw->getFilter(0), &ref, nearest);
            if (ref != 0) raw->requestMoveTarget(i, ref, nearest);
        }
    }
    void StepEngine() {
        RetargetEngine();
        eng.System<NavMesh>().AfterUpdate(kFrame);
    }
    void StepRaw() {
        RetargetRaw();
        raw->update(kFrame, nullptr);
    }

    engine::Engine eng;
    std::vector<NavMeshAgent*> agents;
    std::vector<Vector3> targets;
    std::size_t nextTarget = 0;
    std::size_t rawNextTarget = 0;
    engine::nav_detail::CrowdPtr raw;
    engine::nav_detail::NavMeshQueryPtr query;
    int rawAgents = 0;
};

// Levels in the order they were made; torn down newest first, before main returns.
std::vector<std::unique_ptr<Level>>& Levels() {
    static std::vector<std::unique_ptr<Level>> levels;
    return levels;
}

Level& LevelWith(int count) {
    for (auto& level : Levels()) {
        if (static_cast<int>(level->agents.size()) == count) return *level;
    }
    Levels().push_back(std::make_unique<Level>(count));
    return *Levels().back();
}

// Each frame steps both sides, one after the other, so that a busy machine slows them alike.
void BM_AgentFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Level& level = LevelWith(static_cast<int>(state.range(0)));
    for (int i = 0; i < kWarmUpFrames; ++i) {
        level.StepEngine();
        level.StepRaw();
    }
    Clock::duration engineTime{}, rawTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        level.StepEngine();
        auto t1 = Clock::now();
        level.StepRaw();
        auto t2 = Clock::now();
        engineTime += t1 - t0;
        rawTime += t2 - t1;
    }
    const double frames = static_cast<double>(state.iterations());
    const double engineUs = std::chrono::duration<double, std::micro>(engineTime).count() / frames;
    const double rawUs = std::chrono::duration<double, std::micro>(rawTime).count() / frames;
    state.counters["engine_us"] = engineUs;
    state.counters["raw_us"] = rawUs;
    state.counters["engine/raw"] = engineUs / rawUs;
}

// The worst frame for path finding: every agent is sent somewhere new at once. The engine
// hands Detour a few requests per frame; the bare crowd takes them all.
void BM_EveryoneSentElsewhere(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Level& level = LevelWith(static_cast<int>(state.range(0)));
    Clock::duration engineTime{}, rawTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        level.RetargetEngine(true);
        level.eng.System<NavMesh>().AfterUpdate(kFrame);
        auto t1 = Clock::now();
        level.RetargetRaw(true);
        level.raw->update(kFrame, nullptr);
        auto t2 = Clock::now();
        engineTime += t1 - t0;
        rawTime += t2 - t1;
        // Let both settle so that the next spike starts from walking agents.
        for (int i = 0; i < 30; ++i) {
            level.StepEngine();
            level.StepRaw();
        }
    }
    const double frames = static_cast<double>(state.iterations());
    const double engineUs = std::chrono::duration<double, std::micro>(engineTime).count() / frames;
    const double rawUs = std::chrono::duration<double, std::micro>(rawTime).count() / frames;
    state.counters["engine_us"] = engineUs;
    state.counters["raw_us"] = rawUs;
    state.counters["engine/raw"] = engineUs / rawUs;
}
BENCHMARK(BM_EveryoneSentElsewhere)->Arg(55)->Iterations(100)->Unit(benchmark::kMicrosecond);

// Fixed frame counts: each run simulates the same span of game time (30 s and 10 s).
BENCHMARK(BM_AgentFrame)->Arg(55)->Iterations(1800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AgentFrame)->Arg(550)->Iterations(600)->Unit(benchmark::kMicrosecond);

// Keeps the counters of every run so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            auto& c = counters[r.run_name.function_name + "/" + r.run_name.args];
            for (const auto& [name, counter] : r.counters) c[name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::map<std::string, double>> counters;  // "BM_AgentFrame/55"...
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& c = reporter.counters;
    std::printf("\nratios (engine agent update / raw dtCrowd::update, same agents):\n");
    auto line = [&](const std::string& key, const char* what) {
        if (c.count(key) == 0) return;
        std::printf("  %-34s %8.1f us / %8.1f us = %.2fx\n", what, c[key]["engine_us"],
                    c[key]["raw_us"], c[key]["engine/raw"]);
    };
    line("BM_AgentFrame/55", "frame, 55 agents walking");
    line("BM_AgentFrame/550", "frame, 550 agents walking");
    line("BM_EveryoneSentElsewhere/55", "frame, 55 agents sent elsewhere");
    if (c.count("BM_AgentFrame/55") != 0 && c.count("BM_AgentFrame/550") != 0) {
        auto& a = c["BM_AgentFrame/55"];
        auto& b = c["BM_AgentFrame/550"];
        std::printf("  550 / 55 agents: engine %.2fx, raw %.2fx\n", b["engine_us"] / a["engine_us"],
                    b["raw_us"] / a["raw_us"]);
    }
    while (!Levels().empty()) Levels().pop_back();
    benchmark::Shutdown();
    return 0;
}
