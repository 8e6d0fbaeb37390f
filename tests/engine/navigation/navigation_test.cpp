/*
 * Builds navigation meshes from boxes and triangles, puts agents on them, steps the engine frame
 * by frame and checks where the agents end up. Most tests share one arena: it is built first,
 * agents are spawned on it and given destinations, and the frame stepping then plans the paths and
 * moves the transforms. Positions, path state and the system's counters are read between steps,
 * and a few tests look into the Detour crowd itself for its steering flags and agent state. The
 * static queries are tried on the same mesh, and the last two tests give the builder geometry it
 * must refuse with a logged reason. Distances and times follow from the arena's sizes and the
 * agents' speeds, so a change to either shifts the expected numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "support/engine_fixture.h"

namespace {

using engine::NavMesh;
using engine::NavMeshAgent;
using engine::NavMeshHit;
using engine::Quaternion;
using engine::Vector3;

// The arena: a 20 x 20 m floor with its top at y = 0; a wall 10 m long and 2 m high across the
// middle (x -5..5, z -0.2..0.2); a 1.5 m high platform (x and z 4.5..7.5) that no agent can
// climb. Agents are 0.5 m in radius, so the mesh keeps 0.5 m off every edge.
void AddArena(engine::NavMeshBuildInput& input) {
    // Each box is given by its centre and full size: the floor is centred at y = -0.5 and 1 m
    // thick, which puts its top at 0, and the platform's 6 ± 1.5 gives the 4.5 to 7.5 above.
    input.AddBox({0, -0.5f, 0}, {20, 1, 20});
    input.AddBox({0, 1, 0}, {10, 2, 0.4f});
    input.AddBox({6, 0.75f, 6}, {3, 1.5f, 3});
}

// Distance in the ground plane only, so a small height difference between the mesh and the floor
// does not count against an agent.
float Flat(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The fixture builds no mesh on its own: a test calls BuildArena, or Build with its own input,
// before it expects an agent to find its way.
class NavigationTest : public testing_support::EngineTest {
  protected:
    NavMesh& nav() { return eng().System<NavMesh>(); }

    // The ASSERT ends only this helper when the build fails; the calling test would carry on
    // without a mesh.
    void BuildArena() {
        engine::NavMeshBuildInput input;
        AddArena(input);
        ASSERT_TRUE(nav().Build(input));
    }

    // The position is set before the component is added, because an agent takes its place in the
    // crowd without waiting for a frame: tests count the crowd straight after spawning. Added
    // first, it would look for the mesh at the object's initial position instead of `at`.
    NavMeshAgent& SpawnAgent(Vector3 at, float speed = 5) {
        auto& go = eng().CreateGameObject("agent");
        go.transform().SetPosition(at);
        auto& agent = go.AddComponent<NavMeshAgent>();
        agent.speed = speed;
        return agent;
    }

    // `count` agents evenly round `centre`, the first `firstDegrees` round from +x towards +z.
    std::vector<NavMeshAgent*> SpawnRing(Vector3 centre, int count, float radius,
                                         float firstDegrees = 0) {
        std::vector<NavMeshAgent*> ring;
        for (int k = 0; k < count; ++k) {
            // With a count of 5 and a first angle of 36 the agents stand at 36, 108, 180, 252 and
            // 324 degrees, which leaves +x itself open between the last and the first.
            const float angle =
                (firstDegrees + 360.0f * static_cast<float>(k) / count) * 3.14159265f / 180.0f;
            ring.push_back(
                &SpawnAgent(centre + Vector3(std::cos(angle), 0, std::sin(angle)) * radius, 3));
        }
        return ring;
    }

    // How near two agents come to each other over `seconds` of stepping.
    float ClosestApproach(double seconds, const NavMeshAgent& a, const NavMeshAgent& b) {
        // The start value is larger than any distance on the 20 m floor, whose diagonal is about
        // 28 m. The callback always returns false, so the full time is stepped, and callers rely
        // on that when they check afterwards that the agents have arrived.
        float closest = 100;
        StepWhile(seconds, [&] {
            closest = std::min(closest, Flat(a.transform().position(), b.transform().position()));
            return false;
        });
        return closest;
    }

    // The Detour agent standing where an agent is.
    const dtCrowdAgent* DetourAgent(const NavMeshAgent& agent) {
        // The crowd is searched by position because the agent's own index is not used here: a
        // match lies within 1 mm of nextPosition in the plane. The position comes from the
        // simulation and not from the transform, which can differ. The result is null when no
        // active agent matches, and it is looked up afresh for each check.
        dtCrowd* crowd = nav().detourCrowd();
        const Vector3 at = agent.nextPosition();
        for (int i = 0; i < crowd->getAgentCount(); ++i) {
            // getAgentCount is the crowd's capacity, not the number in use, so empty slots have to
            // be skipped by their `active` flag.
            const dtCrowdAgent* ca = crowd->getAgent(i);
            if (ca->active && std::hypot(ca->npos[0] - at.x, ca->npos[2] - at.z) < 1e-3f) return ca;
        }
        return nullptr;
    }

    // Steps frames for up to `seconds`, calling each after every frame; stops early when it
    // returns true. Returns whether it did.
    bool StepWhile(double seconds, const std::function<bool()>& done) {
        // Rounded up, so part of a frame still costs a whole one. At zero seconds `done` is not
        // called and the result is false.
        int frames = static_cast<int>(std::ceil(seconds / frameTime));
        for (int i = 0; i < frames; ++i) {
            StepFrames(1);
            if (done()) return true;
        }
        return false;
    }
};

TEST_F(NavigationTest, BuildLogsThePolygonCountAndFailsWithoutGeometry) {
    BuildArena();
    EXPECT_TRUE(nav().hasMesh());
    EXPECT_GT(nav().polygonCount(), 0);
    EXPECT_TRUE(engine::Log::Contains("NavMesh built: " + std::to_string(nav().polygonCount()) +
                                      " polygons"));

    // Building from nothing fails, and it also drops the mesh that was there before: no stale mesh
    // stays behind a failed build.
    engine::NavMeshBuildInput empty;
    EXPECT_FALSE(nav().Build(empty));
    EXPECT_FALSE(nav().hasMesh());
    EXPECT_GT(engine::Log::ErrorCount(), 0u);

    engine::NavMeshBuildInput bad;
    const Vector3 verts[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Index 3 is one past the three vertices. The whole call is refused and the input stays empty,
    // so no part of a bad list gets in.
    const int indices[] = {0, 1, 3};
    EXPECT_FALSE(bad.AddTriangles(verts, indices));
    EXPECT_TRUE(bad.empty());
    // Two indices do not make up a triangle, so the list is refused as well.
    const int partial[] = {0, 1};
    EXPECT_FALSE(bad.AddTriangles(verts, partial));
    EXPECT_TRUE(bad.empty());
}

TEST_F(NavigationTest, TrianglesOfEitherWindingAreWalkable) {
    // Two floor quads side by side, one wound each way.
    const Vector3 verts[] = {{-5, 0, -5}, {0, 0, -5}, {0, 0, 5}, {-5, 0, 5}, {5, 0, -5}, {5, 0, 5}};
    // By the right-hand rule the first six indices give normals pointing down and the last six
    // normals pointing up. Recast judges walkable slope by the normal, so without care for the
    // winding the left quad would count as a ceiling.
    const int indices[] = {0, 1, 2, 0, 2, 3, 1, 5, 4, 1, 2, 5};
    engine::NavMeshBuildInput input;
    ASSERT_TRUE(input.AddTriangles(verts, indices));
    ASSERT_TRUE(nav().Build(input));
    NavMeshHit hit;
    // One point in the middle of each quad. With a reach of 0.2 m the neighbouring quad, 3 m away,
    // cannot answer for a missing one.
    for (Vector3 p : {Vector3(-3, 0, 0), Vector3(3, 0, 0)}) {
        EXPECT_TRUE(NavMesh::SamplePosition(p, hit, 0.2f, NavMesh::AllAreas)) << p.x;
    }
}

TEST_F(NavigationTest, AgentWalksAroundTheWallAndStopsWithinItsStoppingDistance) {
    BuildArena();
    NavMeshAgent& agent = SpawnAgent({0, 0, -5});
    agent.stoppingDistance = 0.5f;
    const Vector3 goal(0, 0, 5);
    ASSERT_TRUE(agent.SetDestination(goal));
    // Setting a destination only queues the request; the path is planned while frames are stepped,
    // so it is still pending here.
    EXPECT_TRUE(agent.pathPending());

    bool crossedWall = false;
    StepWhile(8, [&] {
        Vector3 p = agent.transform().position();
        // The agent's centre is tested against the wall's footprint after each frame. At 5 m/s and
        // 60 frames a second it moves about 8 cm a frame, too little to jump the 0.4 m wall
        // between two looks.
        if (std::fabs(p.z) < 0.2f && std::fabs(p.x) < 5) crossedWall = true;
        return false;
    });
    EXPECT_FALSE(crossedWall);
    Vector3 end = agent.transform().position();
    EXPECT_LE(Flat(end, goal), 0.52f);
    EXPECT_GE(Flat(end, goal), 0.3f);  // stopped at the stopping distance, not short of it
    EXPECT_NEAR(end.y, 0, 0.05f);      // on the floor, not on Recast's raised surface
    EXPECT_LE(agent.remainingDistance(), agent.stoppingDistance + 0.01f);
    EXPECT_LT(agent.velocity().magnitude(), 0.05f);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_FALSE(agent.pathPending());
}

TEST_F(NavigationTest, StoppedAgentStaysPutAndResumes) {
    BuildArena();
    NavMeshAgent& agent = SpawnAgent({-8, 0, -8}, 3);
    const Vector3 goal(8, 0, -8);
    ASSERT_TRUE(agent.SetDestination(goal));
    StepSeconds(1);
    Vector3 walking = agent.transform().position();
    // At 3 m/s the first second covers at most 3 m; half of that leaves room for speeding up.
    EXPECT_GT(Flat(walking, {-8, 0, -8}), 1.5f);

    // Stopping holds the agent but keeps its path, which is why Resume below needs no new
    // destination. The first second allows for braking, and only the second one demands that it
    // stands within a millimetre.
    agent.Stop();
    StepSeconds(1);  // brakes
    Vector3 held = agent.transform().position();
    EXPECT_LT(Flat(held, walking), 1.0f);
    StepSeconds(1);
    EXPECT_LT(Flat(agent.transform().position(), held), 1e-3f);
    EXPECT_LT(agent.velocity().magnitude(), 1e-3f);
    EXPECT_TRUE(agent.hasPath());

    agent.Resume();
    StepSeconds(6);
    EXPECT_LT(Flat(agent.transform().position(), goal), 0.1f);
}

TEST_F(NavigationTest, SamplePositionFindsTheNearestPointOfTheMesh) {
    BuildArena();
    struct Case {
        const char* what;
        Vector3 point;
        float maxDistance;
        int areaMask;
        bool found;
        Vector3 nearest;
    };
    // An area is a bit number and the mask a set of bits, so this mask admits one area, which the
    // arena's floor does not belong to.
    const int notWalkable = 1 << engine::NavMeshArea::NotWalkable;
    // The expected points follow from the 0.5 m margin. The floor ends at x = 10, so its mesh ends
    // at 9.5, which is 2.5 m from x = 12: found with a reach of 3, missed with 2. Inside the wall
    // the nearest mesh is at z = 0.2 + 0.5 = 0.7 on either side.
    const Case cases[] = {
        {"above the floor", {2, 1, 3}, 2, NavMesh::AllAreas, true, {2, 0, 3}},
        {"beyond the floor's edge", {12, 0, 0}, 3, NavMesh::AllAreas, true, {9.5f, 0, 0}},
        {"edge out of reach", {12, 0, 0}, 2, NavMesh::AllAreas, false, {}},
        {"platform top beats the floor", {6, 3, 6}, 2, NavMesh::AllAreas, true, {6, 1.5f, 6}},
        {"inside the wall", {1, 0.5f, 0}, 2, NavMesh::AllAreas, true, {1, 0, 0.7f}},
        {"no walkable area in the mask", {2, 0, 3}, 2, notWalkable, false, {}},
        {"nowhere near", {60, 0, 60}, 5, NavMesh::AllAreas, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavMeshHit hit;
        ASSERT_EQ(NavMesh::SamplePosition(c.point, hit, c.maxDistance, c.areaMask), c.found);
        EXPECT_EQ(hit.hit, c.found);
        if (!c.found) {
            // A miss puts the position at infinity, so a caller that ignores the result does not
            // get a believable point.
            EXPECT_TRUE(std::isinf(hit.position.x));
            continue;
        }
        EXPECT_NEAR(hit.position.x, c.nearest.x, 0.3f);
        EXPECT_NEAR(hit.position.y, c.nearest.y, 0.15f);
        EXPECT_NEAR(std::fabs(hit.position.z), c.nearest.z, 0.3f);  // either side of the wall
        EXPECT_NEAR(hit.distance, Vector3::Distance(hit.position, c.point), 1e-4f);
        EXPECT_EQ(hit.mask, 1 << engine::NavMeshArea::Walkable);
        // The point found is on the mesh itself.
        NavMeshHit again;
        EXPECT_TRUE(NavMesh::SamplePosition(hit.position, again, 0.01f, NavMesh::AllAreas));
    }
}

TEST_F(NavigationTest, DestinationOffTheMeshLeadsToTheNearestReachablePoint) {
    BuildArena();
    struct Case {
        const char* what;
        Vector3 target;
        float endDistance;  // from the end point to the target, at most
    };
    // The limits are straight distances that include height. From inside the wall it is 0.7 m
    // sideways and 1 m down, about 1.22 m. From the platform's top it is 2 m out and 1.5 m down,
    // 2.5 m, with the rest as slack.
    const Case cases[] = {
        {"beyond the floor's edge", {15, 0, -5}, 5.5f + 0.4f},  // edge at x = 9.5
        {"inside the wall", {0, 1, 0}, 1.25f},                  // beside it, 0.7 m off its middle
        {"on the platform nobody can climb", {6, 1.5f, 6}, 3.2f},  // at its foot, 2 m out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavMeshAgent& agent = SpawnAgent({0, 0, -5});
        ASSERT_TRUE(agent.SetDestination(c.target));
        StepSeconds(6);
        Vector3 end = agent.transform().position();
        EXPECT_LE(Vector3::Distance(end, c.target), c.endDistance);
        // Height tells the foot of the platform from its top: an agent that had got up there would
        // stand at 1.5.
        EXPECT_NEAR(end.y, 0, 0.15f);
        EXPECT_LT(agent.velocity().magnitude(), 0.05f);
        // The next case spawns at the same spot, so this agent has to be gone first; the frame
        // stepped afterwards carries out the destruction.
        engine::Destroy(agent.gameObject());
        StepFrames(1);
    }
}

TEST_F(NavigationTest, DestinationFarFromAnyMeshIsRefused) {
    BuildArena();
    NavMeshAgent& agent = SpawnAgent({0, 0, -5});
    EXPECT_FALSE(agent.SetDestination({100, 0, 100}));
    // NaN makes every ordered comparison false, so a plain distance check can let it through. The
    // agent must refuse it and stay without a path.
    EXPECT_FALSE(agent.SetDestination({NAN, 0, 0}));
    StepSeconds(0.5);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_LT(Flat(agent.transform().position(), {0, 0, -5}), 1e-3f);
}

TEST_F(NavigationTest, NothingMovesAtTimeScaleZero) {
    BuildArena();
    NavMeshAgent& agent = SpawnAgent({-8, 0, -8});
    ASSERT_TRUE(agent.SetDestination({8, 0, -8}));
    StepSeconds(0.5);
    eng().time().timeScale = 0;
    Vector3 paused = agent.transform().position();
    Quaternion facing = agent.transform().rotation();
    // A destination given during the pause is accepted, but it must neither move nor turn the
    // agent until time runs again. The comparisons below are exact, so even a tiny drift would
    // show.
    ASSERT_TRUE(agent.SetDestination({8, 0, -6}));
    StepSeconds(1);
    EXPECT_EQ(agent.transform().position(), paused);
    EXPECT_EQ(agent.transform().rotation(), facing);
    eng().time().timeScale = 1;
    StepSeconds(0.5);
    EXPECT_GT(Flat(agent.transform().position(), paused), 1.0f);
}

TEST_F(NavigationTest, UpdateRotationTurnsTheAgentToFaceItsMotion) {
    BuildArena();
    for (bool rotate : {true, false}) {
        SCOPED_TRACE(rotate ? "updateRotation on" : "updateRotation off");
        NavMeshAgent& agent = SpawnAgent({-8, 0, -5});  // facing +Z
        agent.updateRotation = rotate;
        // Turning from +Z to +X is 90 degrees, which takes 0.75 s at 120 degrees a second, half of
        // the time stepped. At 60 frames a second the limit per frame is 2 degrees plus the slack.
        agent.angularSpeed = 120;
        ASSERT_TRUE(agent.SetDestination({8, 0, -5}));  // walks along +X
        float maxStep = 0;
        Quaternion previous = agent.transform().rotation();
        StepWhile(1.5, [&] {
            Quaternion now = agent.transform().rotation();
            maxStep = std::max(maxStep, Quaternion::Angle(previous, now));
            previous = now;
            return false;
        });
        if (rotate) {
            EXPECT_GT(Vector3::Dot(agent.transform().forward(), Vector3::right()), 0.99f);
            EXPECT_LE(maxStep, 120 * frameTime + 0.1f);  // turns at angularSpeed, no faster
        } else {
            EXPECT_EQ(agent.transform().rotation(), Quaternion::identity());
        }
        // Checked for both settings: switching the rotation off must not stop the walking.
        EXPECT_GT(agent.transform().position().x, -5.0f);
        engine::Destroy(agent.gameObject());
        StepFrames(1);
    }
}

TEST_F(NavigationTest, PathRequestsForManyAgentsAreSpreadOverFrames) {
    BuildArena();
    std::vector<NavMeshAgent*> agents;
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 10; ++col) {
            // Seven rows of ten, 1.5 m and 1.2 m apart. Both are more than an agent's 1 m width,
            // so nobody starts out overlapping. All stand on the -z side and are sent to the
            // mirrored point across the wall.
            agents.push_back(&SpawnAgent({-7.0f + 1.5f * col, 0, -9.0f + 1.2f * row}));
        }
    }
    EXPECT_EQ(nav().crowdAgentCount(), 70);  // more than the crowd first held
    for (NavMeshAgent* a : agents) {
        Vector3 p = a->transform().position();
        ASSERT_TRUE(a->SetDestination({p.x, 0, -p.z}));
    }
    int issued = 0;
    int frames = 0;
    bool allPlanned = StepWhile(2, [&] {
        ++frames;
        // The counter covers one frame, so it is checked against the budget and added up after
        // each step. The sum of 70 below shows that each agent cost one request and none was
        // planned twice.
        EXPECT_LE(nav().pathRequestsLastFrame(), nav().pathRequestBudget);
        issued += nav().pathRequestsLastFrame();
        return std::all_of(agents.begin(), agents.end(),
                           [](NavMeshAgent* a) { return a->hasPath() && !a->pathPending(); });
    });
    EXPECT_TRUE(allPlanned);
    EXPECT_EQ(issued, 70);
    // Integer division makes this a lower bound: with a budget of 20, say, it asks for 3 frames
    // where 4 are needed.
    EXPECT_GE(frames, 70 / nav().pathRequestBudget);

    // The same destinations again cost nothing; a small move drags the path along.
    for (NavMeshAgent* a : agents) a->SetDestination(a->destination());
    // A shift of 0.3 m is small enough to move the end of the existing path, so no request is
    // issued and the agent does not go back to pending.
    agents[0]->SetDestination(agents[0]->destination() + Vector3(0.3f, 0, 0));
    StepFrames(1);
    EXPECT_EQ(nav().pathRequestsLastFrame(), 0);
    EXPECT_FALSE(agents[0]->pathPending());
}

TEST_F(NavigationTest, ChasingATargetThatMovesEveryFrameReplansRarely) {
    BuildArena();
    NavMeshAgent& agent = SpawnAgent({-8, 0, -8});
    agent.stoppingDistance = 1;
    Vector3 target(-4, 0, -8);
    int requests = 0;
    StepWhile(4, [&] {
        // Over 4 s the target moves 8 m, from x = -4 to 4. Planning anew for each call would take
        // about 240 requests, against the 10 allowed below.
        target.x += 2 * frameTime;  // 2 m/s, as the brains send it: every frame
        agent.SetDestination(target);
        requests += nav().pathRequestsLastFrame();
        return false;
    });
    EXPECT_LE(requests, 10);  // about one per metre the target moved, not one per frame
    // While the target still moves, the agent trails somewhat beyond its stopping distance of 1 m.
    // After another second with the target at rest the gap has to settle close to 1.
    EXPECT_LT(Flat(agent.transform().position(), target), 1.3f);
    StepSeconds(1);
    float gap = Flat(agent.transform().position(), target);
    EXPECT_LE(gap, 1.05f);
    EXPECT_GE(gap, 0.8f);
}

TEST_F(NavigationTest, AgentsLeaveTheCrowdWhenDisabledOrDestroyed) {
    BuildArena();
    NavMeshAgent& a = SpawnAgent({-8, 0, -8});
    NavMeshAgent& b = SpawnAgent({-8, 0, -6});
    EXPECT_EQ(nav().crowdAgentCount(), 2);

    ASSERT_TRUE(a.SetDestination({8, 0, -8}));
    const Vector3 start = a.transform().position();
    // Disabling takes effect at once, with no frame between the call and the checks.
    a.SetEnabled(false);
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_EQ(nav().crowdAgentCount(), 1);
    StepSeconds(0.5);
    EXPECT_EQ(a.transform().position(), start);  // out of the crowd, not moved

    a.SetEnabled(true);
    EXPECT_TRUE(a.isOnNavMesh());
    // Leaving the crowd loses the path: the agent does not take up its old destination when it is
    // enabled again.
    EXPECT_FALSE(a.hasPath());  // a fresh start
    // Switching off the whole object must have the same effect on the crowd as switching off the
    // component.
    b.gameObject().SetActive(false);
    EXPECT_EQ(nav().crowdAgentCount(), 1);
    b.gameObject().SetActive(true);
    EXPECT_EQ(nav().crowdAgentCount(), 2);

    engine::Destroy(b.gameObject());
    StepFrames(1);
    EXPECT_EQ(nav().crowdAgentCount(), 1);
}

TEST_F(NavigationTest, MeshBelongsToTheSceneThatBuiltIt) {
    eng().scenes().AddScene("Arena", [](engine::Engine& e) {
        // The guard is created before the mesh exists, so the check after loading also covers an
        // agent that is older than its mesh.
        e.CreateGameObject("guard").AddComponent<NavMeshAgent>();
        engine::NavMeshBuildInput input;
        AddArena(input);
        e.System<NavMesh>().Build(input);
    });
    eng().scenes().AddScene("Menu", [](engine::Engine&) {});

    eng().scenes().LoadNow(0);
    ASSERT_TRUE(nav().hasMesh());
    auto guard = eng().FindObjectOfType<NavMeshAgent>();
    ASSERT_TRUE(guard);
    EXPECT_TRUE(guard->isOnNavMesh());

    // Loading the other scene takes away the mesh and the crowd with it. The static query then has
    // nothing to search and must answer false.
    eng().scenes().LoadNow(1);
    EXPECT_FALSE(nav().hasMesh());
    EXPECT_EQ(nav().crowdAgentCount(), 0);
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, -5}, hit, 1, NavMesh::AllAreas));
}

TEST_F(NavigationTest, AgentsWalkingHeadOnSteerAroundEachOther) {
    BuildArena();
    NavMeshAgent& a = SpawnAgent({-7, 0, -5}, 3);
    NavMeshAgent& b = SpawnAgent({7, 0, -5}, 3);
    ASSERT_TRUE(a.SetDestination({7, 0, -5}));
    ASSERT_TRUE(b.SetDestination({-7, 0, -5}));
    // Both walk the same line in opposite directions, so without steering they would meet centre
    // to centre. The limit of 0.8 allows a slight squeeze. The 14 m take under 5 s at 3 m/s, which
    // leaves time for the detour.
    EXPECT_GT(ClosestApproach(8, a, b), 0.8f);  // radii add up to 1
    EXPECT_LT(Flat(a.transform().position(), {7, 0, -5}), 0.3f);
    EXPECT_LT(Flat(b.transform().position(), {-7, 0, -5}), 0.3f);
}

// Packed in by neighbours, an agent searches coarsely for its way and skips the shortcut test;
// once the crowd has spread out it walks like an agent in the open: with nobody and no wall
// within its look there is nothing to steer round, so it makes no avoidance search at all, and
// with a neighbour in reach it searches with its own quality.
TEST_F(NavigationTest, AgentsPackedInACrowdSteerCoarselyUntilItSpreadsOut) {
    BuildArena();
    const Vector3 middle(-6, 0, 6);
    NavMeshAgent& packed = SpawnAgent(middle, 3);
    const std::vector<NavMeshAgent*> ring = SpawnRing(middle, 5, 1.2f, 36);
    for (NavMeshAgent* other : ring) {
        // Dividing the offset by the ring's radius gives a unit direction, so each neighbour is
        // sent 4 m straight out from the middle. The one at 36 degrees, for instance, heads for
        // about (-2.8, 8.4) in x and z.
        ASSERT_TRUE(
            other->SetDestination(middle + (other->transform().position() - middle) / 1.2f * 4));
    }
    NavMeshAgent& alone = SpawnAgent({6, 0, -6}, 3);
    ASSERT_TRUE(packed.SetDestination(middle + Vector3(4, 0, 0)));
    ASSERT_TRUE(alone.SetDestination({-8, 0, -6}));

    // The engine's enum runs one ahead of the quality index kept in Detour's parameters, hence the
    // minus one.
    const auto high = static_cast<unsigned char>(
        static_cast<int>(engine::ObstacleAvoidanceType::HighQualityObstacleAvoidance) - 1);
    // Not a Detour quality: it stands for the avoidance flag being off, in which case the stored
    // quality is not compared.
    constexpr int kNoSearch = -1;
    auto expectSteering = [&](const NavMeshAgent& agent, int quality, bool shortcuts) {
        const dtCrowdAgent* ca = DetourAgent(agent);
        ASSERT_NE(ca, nullptr);
        EXPECT_EQ((ca->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0,
                  quality != kNoSearch);
        if (quality != kNoSearch) {
            EXPECT_EQ(ca->params.obstacleAvoidanceType, quality);
        }
        EXPECT_EQ((ca->params.updateFlags & DT_CROWD_OPTIMIZE_VIS) != 0, shortcuts);
    };

    // In three frames at 3 m/s the ring can have moved only about 15 cm, so the agent in the
    // middle is still packed. Quality 0 is the lowest index, the coarse search.
    StepFrames(3);
    expectSteering(packed, 0, false);
    expectSteering(alone, kNoSearch, true);

    StepSeconds(3);
    for (NavMeshAgent* other : ring) {
        EXPECT_GT(Flat(other->transform().position(), packed.transform().position()), 2.0f);
    }
    EXPECT_LT(Flat(packed.transform().position(), middle + Vector3(4, 0, 0)), 0.3f);
    // The agent has arrived by now and needs somewhere to go again, since the flags are to be read
    // while it walks.
    ASSERT_TRUE(packed.SetDestination(middle + Vector3(7, 0, 0)));
    StepFrames(3);
    expectSteering(packed, kNoSearch, true);
    // A neighbour walking up into its look brings the search back from the next step.
    const Vector3 at = packed.transform().position();
    NavMeshAgent& visitor = SpawnAgent(at + Vector3(3, 0, 0), 3);
    ASSERT_TRUE(visitor.SetDestination(at - Vector3(3, 0, 0)));
    // Detour fills in the neighbours during a step, while the flags follow from what the step
    // before found. So one more frame is run after the first neighbour appears.
    StepWhile(2, [&] { return DetourAgent(packed)->nneis > 0; });
    ASSERT_GT(DetourAgent(packed)->nneis, 0);
    StepFrames(1);
    expectSteering(packed, high, true);
}

// Walled in by a ring of standing agents, an agent stops pushing: it waits, left out of the
// crowd's step, and tries again now and then. A new destination is taken at once, and once the
// way opens it walks on.
TEST_F(NavigationTest, AgentStuckInACrushWaitsAndWalksOnOnceTheWayOpens) {
    BuildArena();
    const Vector3 middle(-6, 0, 6);
    NavMeshAgent& stuck = SpawnAgent(middle, 3);
    // Seven agents at 1.1 m stand about 0.95 m apart, less than an agent's 1 m width, so there is
    // no gap to slip through. They have no destination and do not walk off by themselves.
    std::vector<NavMeshAgent*> ring = SpawnRing(middle, 7, 1.1f);
    const Vector3 east = middle + Vector3(5, 0, 0);
    ASSERT_TRUE(stuck.SetDestination(east));
    auto walking = [&] { return DetourAgent(stuck)->state == DT_CROWDAGENT_STATE_WALKING; };

    // Each wait is followed by a short push; stuck again and again, it waits longer each time,
    // up to a second.
    std::vector<int> waits;
    int waited = 0;
    for (int i = 0; i < 240; ++i) {
        StepFrames(1);
        EXPECT_TRUE(stuck.isOnNavMesh());
        // A wait is recorded when walking starts again, so one still running when the loop ends is
        // left out. The four expected waits add up to 180 of the 240 frames; the remainder goes to
        // the pushes between them and to any unfinished wait. The comparison is exact, so a change
        // to the waiting times or the frame rate shows up here.
        if (!walking()) {
            ++waited;
        } else if (waited > 0) {
            waits.push_back(waited);
            waited = 0;
        }
    }
    EXPECT_EQ(waits, (std::vector<int>{20, 40, 60, 60}));
    EXPECT_LT(Flat(stuck.transform().position(), middle), 0.3f);
    EXPECT_FALSE(stuck.pathPending());

    // Waiting, it is still in the way: one walking by keeps clear of it.
    for (NavMeshAgent*& blocker : ring) {
        // This takes away the four agents at about 103, 154, 206 and 257 degrees and keeps the
        // three on the +x side, which still bar the way east. Looping by reference lets the null
        // reach the vector, so the erase below drops the pointers to destroyed agents before the
        // ring is used again.
        if (blocker->transform().position().x < middle.x + 0.3f) {
            engine::Destroy(blocker->gameObject());
            blocker = nullptr;
        }
    }
    std::erase(ring, nullptr);
    // The visitor's line passes 0.3 m from the waiting agent, so it has to swerve to keep its
    // distance.
    NavMeshAgent& visitor = SpawnAgent(middle + Vector3(-0.3f, 0, -4), 3);
    ASSERT_TRUE(visitor.SetDestination(middle + Vector3(-0.3f, 0, 4)));
    EXPECT_GT(ClosestApproach(4, visitor, stuck), 0.8f);        // radii add up to 1
    EXPECT_GT(visitor.transform().position().z, middle.z + 2);  // and it got by
    engine::Destroy(visitor.gameObject());

    // The new destination must arrive during a wait, so frames are run until one begins.
    StepWhile(1, [&] { return !walking(); });
    ASSERT_FALSE(walking());
    // This point lies 5 m towards -z from the middle, where one of the remaining blockers still
    // stands in part.
    const Vector3 west = middle + Vector3(0, 0, -5);
    ASSERT_TRUE(stuck.SetDestination(west));
    // Three frames are far fewer than the shortest wait of 20, so walking by then means that the
    // new destination ended the wait.
    EXPECT_TRUE(StepWhile(3 * frameTime, walking));

    for (NavMeshAgent* blocker : ring) {
        if (blocker->transform().position().z < middle.z) engine::Destroy(blocker->gameObject());
    }
    EXPECT_TRUE(StepWhile(3, [&] { return Flat(stuck.transform().position(), west) < 0.3f; }));
}

// Agents with nowhere to go do not steer: one walking at them steers round them, two placed
// overlapping are still pushed apart, and one left standing leaves its transform unflagged.
TEST_F(NavigationTest, AgentsWithoutADestinationAreSteeredRoundAndPushedApart) {
    BuildArena();
    NavMeshAgent& standing = SpawnAgent({0, 0, -5}, 3);
    NavMeshAgent& walker = SpawnAgent({-7, 0, -5}, 3);
    NavMeshAgent& left = SpawnAgent({3, 0, 5}, 3);
    // Placed 0.3 m apart where the radii add up to 1, these two overlap from the start and must
    // separate although neither has a destination.
    NavMeshAgent& right = SpawnAgent({3.3f, 0, 5}, 3);
    ASSERT_TRUE(walker.SetDestination({7, 0, -5}));
    EXPECT_GT(ClosestApproach(8, walker, standing), 0.8f);  // radii add up to 1
    EXPECT_LT(Flat(walker.transform().position(), {7, 0, -5}), 0.3f);
    EXPECT_GT(Flat(left.transform().position(), right.transform().position()), 0.9f);

    // The flag is cleared by hand and must stay clear over a frame: an agent at rest does not
    // write its unchanged position back.
    standing.transform().hasChanged = false;
    StepFrames(1);
    EXPECT_FALSE(standing.transform().hasChanged);
}

TEST_F(NavigationTest, CalculatePathGoesAroundTheWallOrAsFarAsItCan) {
    BuildArena();
    engine::NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathComplete);
    // Start, at least one turn at the wall's end, and goal. Rounding the mesh corners at x = ±5.5
    // and z = ±0.7 makes the way about 15.4 m long.
    ASSERT_GE(path.corners.size(), 3u);
    float length = 0;
    for (std::size_t i = 1; i < path.corners.size(); ++i) {
        length += Vector3::Distance(path.corners[i - 1], path.corners[i]);
    }
    EXPECT_GT(length, 14.0f);  // the straight line would be 10
    EXPECT_LT(Flat(path.corners.back(), {0, 0, 5}), 0.05f);

    // An unreachable goal still gives a path and returns true; only the status tells that it ends
    // early, here on the floor below the platform. The same path object is used for all three
    // calls, so each must replace what the last one left.
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {6, 1.5f, 6}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathPartial);
    EXPECT_NEAR(path.corners.back().y, 0, 0.15f);

    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, -5}, {60, 0, 60}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
}

TEST_F(NavigationTest, AgentAwayFromTheMeshWarnsOnceAndCanBeWarpedOnto) {
    BuildArena();
    NavMeshAgent& agent = SpawnAgent({50, 0, 50});
    EXPECT_FALSE(agent.isOnNavMesh());
    // Three refused calls but a single warning below: the message is not repeated for the same
    // agent, which keeps a script that retries every frame from flooding the log.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(agent.SetDestination({0, 0, 5}));
    const std::string suffix = " (agent 'agent')";
    EXPECT_EQ(engine::Log::Count(
                  "Failed to create agent because it is not close enough to the NavMesh" + suffix),
              1u);
    EXPECT_EQ(
        engine::Log::Count("SetDestination can only be called on an active agent that has been "
                           "placed on a NavMesh." +
                           suffix),
        1u);
    // A warp to a place without mesh fails; the one after it starts 0.3 m above the floor and is
    // brought down onto the mesh.
    EXPECT_FALSE(agent.Warp({40, 0, 40}));
    EXPECT_TRUE(agent.Warp({0, 0.3f, -5}));
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_NEAR(agent.transform().position().y, 0, 0.15f);  // snapped onto the mesh
    EXPECT_TRUE(agent.SetDestination({0, 0, 5}));
}

TEST_F(NavigationTest, TeleportedAgentGoesOnFromWhereItWasPut) {
    BuildArena();
    NavMeshAgent& agent = SpawnAgent({-8, 0, -8});
    const Vector3 goal(8, 0, -8);
    ASSERT_TRUE(agent.SetDestination(goal));
    StepSeconds(0.5);
    // The transform is moved behind the agent's back. The simulation has to take up the new place
    // instead of pulling the object back, and then find a way to the old goal from there.
    agent.transform().SetPosition({-8, 0, 8});  // across the wall
    StepFrames(1);
    EXPECT_LT(Flat(agent.transform().position(), {-8, 0, 8}), 0.2f);
    EXPECT_TRUE(StepWhile(8, [&] { return Flat(agent.transform().position(), goal) < 0.1f; }));
}

TEST_F(NavigationTest, SimulationRunsAloneWithoutUpdatePositionAndVelocityCanDriveIt) {
    BuildArena();
    NavMeshAgent& agent = SpawnAgent({-8, 0, -8});
    // Only the link to the transform is cut: nextPosition goes on moving, and the transform
    // catches up within one frame once the link is restored.
    agent.updatePosition = false;
    const Vector3 start = agent.transform().position();
    ASSERT_TRUE(agent.SetDestination({8, 0, -8}));
    StepSeconds(1);
    EXPECT_EQ(agent.transform().position(), start);
    EXPECT_GT(agent.nextPosition().x, -6.0f);
    agent.updatePosition = true;
    StepFrames(1);
    EXPECT_LT(Flat(agent.transform().position(), agent.nextPosition()), 1e-3f);

    // Root motion: the velocity the game hands over each frame is what moves the agent.
    agent.ResetPath();
    StepSeconds(1);
    Vector3 before = agent.transform().position();
    StepWhile(1, [&] {
        // Given after each step, the velocity acts from the next frame on: 2 m/s for a second
        // makes 2 m, and the first frame without it costs about 3 cm, well within the slack.
        agent.SetVelocity({0, 0, 2});
        return false;
    });
    Vector3 moved = agent.transform().position() - before;
    EXPECT_NEAR(moved.z, 2.0f, 0.1f);
    EXPECT_NEAR(moved.x, 0.0f, 0.05f);
}

}  // namespace

namespace {

TEST_F(NavigationTest, GeometryRecastCannotHoldIsRefusedWithAReason) {
    struct Case {
        const char* what;
        Vector3 center, size;
        const char* reason;
    };
    // The last case overflows on its own: 3e38 plus half of 1e38 is 3.5e38, past the largest float
    // of about 3.4e38, so the corner becomes infinite. The other boxes have finite corners, but
    // span more than the grid can hold.
    const Case cases[] = {
        {"a floor 1e30 wide", {0, -0.5f, 0}, {1e30f, 1, 20}, "too large"},
        {"a floor 1e30 deep", {0, -0.5f, 0}, {20, 1, 1e30f}, "too large"},
        {"a wall at 1e38", {1e38f, 1, 0}, {1, 2, 1}, "too large"},
        {"walls at both ends of the range", {-3e38f, 1, 3e38f}, {1, 2, 1}, "too large"},
        {"a floor 1e30 up", {0, 1e30f, 0}, {20, 1, 20}, "too tall"},
        {"a floor 1 km up", {0, 1000, 0}, {20, 1, 20}, "too tall"},
        {"a wall whose corner is past the float range",
         {3e38f, 1, 0},
         {1e38f, 2, 1},
         "not a finite number"},
    };
    for (const Case& c : cases) {
        engine::NavMeshBuildInput input;
        // An ordinary floor goes in with each bad box, so the refusal cannot come from an empty
        // input, and the box 1000 m up stretches the whole geometry to about 1 km in height.
        input.AddBox({0, -0.5f, 0}, {20, 1, 20});
        input.AddBox(c.center, c.size);
        // Cleared for each case, so a reason logged for an earlier box cannot pass for this one.
        engine::Log::Clear();
        EXPECT_FALSE(nav().Build(input)) << c.what;
        bool said = false;
        for (const engine::LogLine& line : engine::Log::Lines()) {
            said |= line.level == engine::LogLevel::Error &&
                    line.text.find(c.reason) != std::string::npos;
        }
        EXPECT_TRUE(said) << c.what;
    }
    engine::NavMeshBuildInput fine;
    AddArena(fine);
    EXPECT_TRUE(nav().Build(fine)) << "a refused build leaves the system usable";
}

TEST_F(NavigationTest, GeometryWithNoWidthOrDepthIsRefusedWithAReason) {
    // Found by the fuzzer: a zero-width floor gave Recast a grid with no cells and it crashed.
    const std::pair<Vector3, Vector3> boxes[] = {
        {{2, 0, 0}, {0, 1, 18}},
        {{0, 0, 5}, {18, 1, 0}},
        {{0, 0, 0}, {0, 1, 0}},
    };
    for (const auto& [center, size] : boxes) {
        engine::NavMeshBuildInput input;
        input.AddBox(center, size);
        engine::Log::Clear();
        EXPECT_FALSE(nav().Build(input)) << size.x << " x " << size.z;
        bool said = false;
        for (const engine::LogLine& line : engine::Log::Lines()) {
            said |= line.level == engine::LogLevel::Error &&
                    line.text.find("no width or depth") != std::string::npos;
        }
        EXPECT_TRUE(said) << size.x << " x " << size.z;
    }
}

}  // namespace
