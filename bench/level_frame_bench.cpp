// One level-sized frame of the engine's own work against the raw libraries doing the same:
// a 100 x 100 m level of colliders (floor, walls, crates, barrels) whose navigation mesh is
// built from those colliders, agents walking between random points, and 55 rays a frame.
//   engine: agents retargeted, NavMesh::AfterUpdate (the crowd step and the transforms),
//           55 Physics::Raycast
//   raw:    the same retargeting on a bare dtCrowd holding copies of the agents,
//           dtCrowd::update, 55 btCollisionWorld::rayTest on the same Bullet world
// Both sides run one after the other in every frame, so a busy machine slows them alike. The
// whole engine frame (Engine::Frame, physics step included) is timed as well, at 55 agents.

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DetourCommon.h"
#include "bench/deterministic_random.h"
#include "engine/core/engine.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kRaysPerFrame = 55;
constexpr int kRayFrames = 32;  // ray sets cycled through, frame by frame
constexpr float kRayLength = 100;
constexpr float kArrived = 0.5f;
// Long enough for every agent to be on its way; the timed frames then cover many walks.
constexpr int kWarmUpFrames = 300;

// The level's scenery, all colliders: the mesh is gathered from them.
void BuildScenery(Engine& e) {
    auto box = [&](const std::string& name, Vector3 at, Vector3 size, float yaw = 0) {
        GameObject& go = e.CreateGameObject(name);
        go.transform().SetPosition(at);
        go.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        go.AddComponent<BoxCollider>(size);
    };
    box("floor", {0, -0.5f, 0}, {100, 1, 100});
    box("wallN", {0, 1.5f, 50}, {100, 3, 0.5f});
    box("wallS", {0, 1.5f, -50}, {100, 3, 0.5f});
    box("wallE", {50, 1.5f, 0}, {0.5f, 3, 100});
    box("wallW", {-50, 1.5f, 0}, {0.5f, 3, 100});
    box("wallA", {-20, 1.5f, 15}, {30, 3, 0.5f});
    box("wallB", {25, 1.5f, -10}, {0.5f, 3, 35});
    box("wallC", {0, 1.5f, -30}, {40, 3, 0.5f});
    for (int x = -40; x <= 40; x += 10) {
        for (int z = -40; z <= 40; z += 10) {
            if (x == 0 && z == 0) continue;
            box("crate", {static_cast<float>(x) + 2.5f, 1, static_cast<float>(z) + 2.5f}, {3, 2, 3},
                static_cast<float>(x + z));
        }
    }
    for (int i = 0; i < 12; ++i) {
        GameObject& barrel = e.CreateGameObject("barrel");
        barrel.transform().SetPosition(
            {static_cast<float>(i * 7 - 40), 0.6f, static_cast<float>((i * 13) % 80 - 40) + 6.5f});
        barrel.AddComponent<CapsuleCollider>(0.45f, 1.2f);
    }
}

using bench_support::Lcg;

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit
};

struct Level {
    explicit Level(int count) {
        BuildScenery(eng);
        NavMesh& mesh = eng.System<NavMesh>();
        auto t0 = Clock::now();
        built = mesh.BuildFromStaticColliders();
        buildMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!built) return;
        Lcg rng;
        while (targets.size() < 4096) {
            NavMeshHit hit;
            // Floor points only: crate tops are islands nobody can reach.
            if (mesh.Sample({rng.Range(-48, 48), 0, rng.Range(-48, 48)}, hit, 0.5f,
                            NavMesh::AllAreas) &&
                hit.position.y < 0.2f) {
                targets.push_back(hit.position);
            }
        }
        for (int i = 0; i < kRaysPerFrame * kRayFrames; ++i) {
            Vector3 d(rng.Range(-1, 1), rng.Range(-0.4f, 0.15f), rng.Range(-1, 1));
            rays.push_back(
                {{rng.Range(-45, 45), rng.Range(0.5f, 2), rng.Range(-45, 45)}, d.normalized()});
        }
        for (int i = 0; i < count; ++i) {
            auto& go = eng.CreateGameObject("agent");
            go.transform().SetPosition(targets[static_cast<std::size_t>(i)]);
            agents.push_back(&go.AddComponent<NavMeshAgent>());
        }
        nextTarget = rawNextTarget = static_cast<std::size_t>(count);
        eng.Frame(0.02f);  // one physics step: the colliders are in the Bullet world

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
            if (a->active && raw->addAgent(a->npos, &a->params) >= 0) ++rawActive;
        }
        rawAgents = raw->getAgentCount();
    }

    void RetargetEngine() {
        for (NavMeshAgent* a : agents) {
            if (!a->hasPath() || (!a->pathPending() && a->remainingDistance() < kArrived)) {
                a->SetDestination(targets[nextTarget++ % targets.size()]);
            }
        }
    }
    void RetargetRaw() {
        const float extents[3] = {1, 2, 1};
        for (int i = 0; i < rawAgents; ++i) {
            dtCrowdAgent* a = raw->getEditableAgent(i);
            if (!a->active) continue;
            if (a->targetState != DT_CROWDAGENT_TARGET_NONE &&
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
    const Ray* RaysFor(int frame) const {
        return &rays[static_cast<std::size_t>(frame % kRayFrames) * kRaysPerFrame];
    }
    int EngineRays(int frame) {
        const Ray* r = RaysFor(frame);
        int hits = 0;
        for (int i = 0; i < kRaysPerFrame; ++i) {
            RaycastHit hit;
            hits += Physics::Raycast(r[i].origin, r[i].direction, hit, kRayLength) ? 1 : 0;
        }
        return hits;
    }
    int RawRays(int frame) {
        btCollisionWorld& world = eng.System<PhysicsWorld>().bulletWorld();
        const Ray* r = RaysFor(frame);
        int hits = 0;
        for (int i = 0; i < kRaysPerFrame; ++i) {
            btVector3 from(r[i].origin.x, r[i].origin.y, r[i].origin.z);
            btVector3 to =
                from + btVector3(r[i].direction.x, r[i].direction.y, r[i].direction.z) * kRayLength;
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            // The engine files its colliders under groups of its own; the raw ray meets them all.
            callback.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
            callback.m_collisionFilterMask = btBroadphaseProxy::AllFilter;
            world.rayTest(from, to, callback);
            hits += callback.hasHit() ? 1 : 0;
        }
        return hits;
    }

    Engine eng{EngineConfig{7}};
    bool built = false;
    double buildMs = 0;
    std::vector<NavMeshAgent*> agents;
    std::vector<Vector3> targets;
    std::vector<Ray> rays;
    std::size_t nextTarget = 0;
    std::size_t rawNextTarget = 0;
    nav_detail::CrowdPtr raw;
    nav_detail::NavMeshQueryPtr query;
    int rawAgents = 0;  // slots; rawActive of them hold agents
    int rawActive = 0;
};

double Us(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Mean per-frame cost of each part, over `frames` timed frames.
struct FrameCost {
    double engineCrowd = 0, engineRays = 0, rawCrowd = 0, rawRays = 0, wholeFrame = 0;
    int engineHits = 0, rawHits = 0, agents = 0, rawAgents = 0;
    double engine() const { return engineCrowd + engineRays; }
    double raw() const { return rawCrowd + rawRays; }
};

FrameCost Measure(Level& level, int frames, int wholeFrames) {
    NavMesh& mesh = level.eng.System<NavMesh>();
    for (int i = 0; i < kWarmUpFrames; ++i) {
        level.RetargetEngine();
        mesh.AfterUpdate(kFrame);
        level.RetargetRaw();
        level.raw->update(kFrame, nullptr);
    }
    Clock::duration engineCrowd{}, engineRays{}, rawCrowd{}, rawRays{}, whole{};
    FrameCost cost;
    for (int f = 0; f < frames; ++f) {
        auto t0 = Clock::now();
        level.RetargetEngine();
        mesh.AfterUpdate(kFrame);
        auto t1 = Clock::now();
        cost.engineHits += level.EngineRays(f);
        auto t2 = Clock::now();
        level.RetargetRaw();
        level.raw->update(kFrame, nullptr);
        auto t3 = Clock::now();
        cost.rawHits += level.RawRays(f);
        auto t4 = Clock::now();
        engineCrowd += t1 - t0;
        engineRays += t2 - t1;
        rawCrowd += t3 - t2;
        rawRays += t4 - t3;
    }
    // Whole frames: everything the engine runs in a frame (physics step, crowd, behaviours),
    // with the same retargeting and rays around it.
    for (int f = 0; f < wholeFrames; ++f) {
        auto t0 = Clock::now();
        level.RetargetEngine();
        level.eng.Frame(kFrame);
        level.EngineRays(f);
        whole += Clock::now() - t0;
    }
    const double n = frames;
    cost.engineCrowd = Us(engineCrowd) / n;
    cost.engineRays = Us(engineRays) / n;
    cost.rawCrowd = Us(rawCrowd) / n;
    cost.rawRays = Us(rawRays) / n;
    cost.wholeFrame = wholeFrames > 0 ? Us(whole) / wholeFrames : 0;
    cost.agents = mesh.crowdAgentCount();
    cost.rawAgents = level.rawActive;
    return cost;
}

void Print(const char* title, const FrameCost& c, int frames) {
    std::printf("%s (%d agents in the engine crowd, %d in the raw one; %d frames)\n", title,
                c.agents, c.rawAgents, frames);
    std::printf("  crowd   NavMesh::AfterUpdate %9.1f us   dtCrowd::update %9.1f us   %.2fx\n",
                c.engineCrowd, c.rawCrowd, c.engineCrowd / c.rawCrowd);
    std::printf("  rays    Physics::Raycast x%d %8.1f us   rayTest x%d     %9.1f us   %.2fx\n",
                kRaysPerFrame, c.engineRays, kRaysPerFrame, c.rawRays, c.engineRays / c.rawRays);
    std::printf("  frame   engine               %9.1f us   raw             %9.1f us   %.2fx\n",
                c.engine(), c.raw(), c.engine() / c.raw());
    std::printf("  ray hits per frame: engine %.1f, raw %.1f\n",
                static_cast<double>(c.engineHits) / frames,
                static_cast<double>(c.rawHits) / frames);
    if (c.wholeFrame > 0) {
        std::printf(
            "  whole Engine::Frame with retargeting and rays %9.1f us (%.2fx the raw frame)\n",
            c.wholeFrame, c.wholeFrame / c.raw());
    }
}

}  // namespace

int main() {
    constexpr int kSmallFrames = 1800;  // 30 s of game time
    constexpr int kLargeFrames = 600;   // 10 s
    FrameCost small, large;
    {
        Level level(55);
        if (!level.built) {
            std::printf("navigation mesh build failed\n");
            return 1;
        }
        std::printf("mesh from colliders: %d polygons in %.0f ms\n",
                    level.eng.System<NavMesh>().polygonCount(), level.buildMs);
        small = Measure(level, kSmallFrames, kSmallFrames);
        Print("55 agents", small, kSmallFrames);
    }
    {
        // One level alive at a time: Physics::Raycast works on the newest engine.
        Level level(550);
        if (!level.built) return 1;
        large = Measure(level, kLargeFrames, 0);
        Print("550 agents", large, kLargeFrames);
    }
    std::printf("\nratios (engine / raw, per frame):\n");
    std::printf("  55 agents + 55 rays:  %.2fx  (%.1f us / %.1f us)\n",
                small.engine() / small.raw(), small.engine(), small.raw());
    std::printf("  550 agents + 55 rays: %.2fx  (%.1f us / %.1f us)\n",
                large.engine() / large.raw(), large.engine(), large.raw());
    std::printf("  550 / 55 agents: engine %.2fx, raw %.2fx\n", large.engine() / small.engine(),
                large.raw() / small.raw());
    return 0;
}
