/*
 * Builds a navigation mesh from box, capsule, sphere and mesh colliders and probes it at chosen
 * points to see where an agent can stand and at what height. The fixture places the scenery, and a
 * test adds its own objects before it calls BuildFromStaticColliders, since the mesh is made from
 * what is there at that moment. Probes go through NavMesh's static SamplePosition, which reads the
 * mesh built by the engine's NavMesh system. One test steps an agent over the result, and a table
 * of block variants checks which colliders count as static scenery.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_from_colliders.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "support/engine_fixture.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::NavMesh;
using engine::NavMeshHit;
using engine::Quaternion;
using engine::Vector3;

class NavMeshFromCollidersTest : public testing_support::EngineTest {
  protected:
    NavMesh& nav() { return eng().System<NavMesh>(); }

    // The position is the centre of the box. The size goes into the collider and the transform
    // keeps its scale of 1.
    GameObject& Box(const std::string& name, Vector3 position, Vector3 size) {
        auto& go = eng().CreateGameObject(name);
        go.transform().SetPosition(position);
        go.AddComponent<BoxCollider>(size);
        return go;
    }
    // A 20 x 20 m floor with its top at y = 0.
    void Floor() { Box("floor", {0, -0.5f, 0}, {20, 1, 20}); }

    // True if the mesh comes within the given distance of the point. The small default keeps a
    // probe on the floor from finding the top of a block 1 m above it.
    bool Walkable(Vector3 p, float within = 0.2f) {
        NavMeshHit hit;
        return NavMesh::SamplePosition(p, hit, within, NavMesh::AllAreas);
    }
};

TEST_F(NavMeshFromCollidersTest, AgentWalksAroundAWallOfColliders) {
    Floor();
    // Spans x from -5 to 5 on a floor reaching from -10 to 10, so there is room to pass at both
    // ends.
    Box("wall", {0, 1, 0}, {10, 2, 0.4f});
    ASSERT_TRUE(nav().BuildFromStaticColliders());
    EXPECT_FALSE(Walkable({0, 0, 0}, 0.4f));  // the wall and the agent radius around it

    auto& go = eng().CreateGameObject("agent");
    go.transform().SetPosition({0, 0, -5});
    auto& agent = go.AddComponent<engine::NavMeshAgent>();
    agent.speed = 5;
    const Vector3 goal(0, 0, 5);
    ASSERT_TRUE(agent.SetDestination(goal));
    bool crossedWall = false;
    // Eight seconds of frames. The way round a wall end is a little over 14 m, about 3 s at speed
    // 5, so the agent has time to spare.
    for (int i = 0; i < 8 * 60; ++i) {
        StepFrames(1);
        Vector3 p = go.transform().position();
        // The wall's own footprint. A frame moves the agent 5 / 60, about 0.08 m, so it could not
        // jump the 0.4 m thickness between two checks.
        if (std::fabs(p.z) < 0.2f && std::fabs(p.x) < 5) crossedWall = true;
    }
    EXPECT_FALSE(crossedWall);
    Vector3 end = go.transform().position();
    EXPECT_LT(std::hypot(end.x - goal.x, end.z - goal.z), 0.1f);
    EXPECT_NEAR(end.y, 0, 0.05f);
}

TEST_F(NavMeshFromCollidersTest, NothingStaticToGatherFailsTheBuild) {
    auto& go = Box("trigger", {0, 0, 0}, {10, 1, 10});
    // Triggers are not solid, so the only collider in the scene is ruled out and nothing is left
    // to build from.
    go.GetComponent<BoxCollider>()->isTrigger = true;
    EXPECT_FALSE(nav().BuildFromStaticColliders());
    EXPECT_FALSE(nav().hasMesh());
    EXPECT_GT(engine::Log::ErrorCount(), 0u);
}

// A 3 x 3 m block 1 m high on the floor: static scenery blocks the floor under it; everything
// else is left out and the floor there stays walkable.
struct BlockCase {
    const char* name;
    bool blocks;
    // Changes the plain static block before the mesh is built. The lambdas in the table capture
    // nothing, so they convert to this function pointer.
    void (*make)(GameObject& block, engine::Engine& e);
};

const BlockCase kBlockCases[] = {
    {"static box", true, [](GameObject&, engine::Engine&) {}},
    {"trigger", false,
     [](GameObject& b, engine::Engine&) { b.GetComponent<BoxCollider>()->isTrigger = true; }},
    {"rigid body", false,
     [](GameObject& b, engine::Engine&) { b.AddComponent<engine::Rigidbody>(); }},
    {"rigid body on a parent", false,
     [](GameObject& b, engine::Engine& e) {
         auto& parent = e.CreateGameObject("mover");
         parent.AddComponent<engine::Rigidbody>().isKinematic = true;
         b.transform().SetParent(&parent.transform(), true);
     }},
    {"disabled collider", false,
     [](GameObject& b, engine::Engine&) { b.GetComponent<BoxCollider>()->SetEnabled(false); }},
    {"inactive object", false, [](GameObject& b, engine::Engine&) { b.SetActive(false); }},
    {"layer outside the mask", false, [](GameObject& b, engine::Engine&) { b.SetLayer(9); }},
};

// GoogleTest finds this through the type's namespace and prints the case's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

class StaticColliderFilterTest : public NavMeshFromCollidersTest,
                                 public testing::WithParamInterface<BlockCase> {};

TEST_P(StaticColliderFilterTest, OnlyStaticSolidEnabledCollidersInTheMaskBlock) {
    const BlockCase& c = GetParam();
    Floor();
    auto& block = Box("block", {0, 0.5f, 0}, {3, 1, 3});
    c.make(block, eng());
    // The mask lets in all layers but 9, the one the last case moves its block to.
    ASSERT_TRUE(nav().BuildFromStaticColliders({}, ~(1 << 9)));
    // Probes the floor under the block. The block's own top at y = 1 is out of reach of the 0.2 m
    // search, so it cannot pass for walkable floor.
    EXPECT_EQ(!Walkable({0, 0, 0}), c.blocks);
    // Floor well away from the block, so a case cannot pass just because the mesh is empty.
    EXPECT_TRUE(Walkable({6, 0, 6}));
}

INSTANTIATE_TEST_SUITE_P(Colliders, StaticColliderFilterTest, testing::ValuesIn(kBlockCases),
                         [](const testing::TestParamInfo<BlockCase>& info) {
                             // Test names may hold only letters and digits here, so "static box"
                             // becomes "staticbox". Names in the table must still differ once
                             // their spaces are gone.
                             std::string name;
                             for (const char* p = info.param.name; *p != 0; ++p) {
                                 // isalnum is undefined for negative values, which a plain char
                                 // may hold, hence the cast.
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             }
                             return name;
                         });

TEST_F(NavMeshFromCollidersTest, CharacterControllersAreLeftOut) {
    Floor();
    auto& player = eng().CreateGameObject("player");
    // Stands right over the probed point, so the floor there would be blocked if the controller
    // counted as scenery.
    player.transform().SetPosition({0, 1, 0});
    player.AddComponent<engine::CharacterController>(2.0f, 2.0f);
    ASSERT_TRUE(nav().BuildFromStaticColliders());
    EXPECT_TRUE(Walkable({0, 0, 0}));
}

TEST_F(NavMeshFromCollidersTest, RotatedScaledBoxIsPlacedWhereThePhysicsWorldHasIt) {
    Floor();
    // Rotation and a uniform scale on the parent, the box's proportions on the child, and the
    // collider raised by its centre: a 4 x 2 x 8 m box, its top at y = 2, turned 45 degrees.
    auto& parent = eng().CreateGameObject("turned");
    parent.transform().SetPosition({3, 0, 3});
    parent.transform().SetRotation(Quaternion::Euler(0, 45, 0));
    parent.transform().SetLocalScale({2, 2, 2});
    auto& child = eng().CreateGameObject("box", &parent.transform());
    child.transform().SetLocalScale({1, 0.5f, 2});
    // Parent and child scales multiply to (2, 1, 4), which turns the 2 m cube into 4 x 2 x 8 m.
    // The centre is raised by 1 * 0.5 * 2 = 1 m, so the box stands on the floor.
    child.AddComponent<BoxCollider>(Vector3{2, 2, 2}, Vector3{0, 1, 0});
    ASSERT_TRUE(nav().BuildFromStaticColliders());

    const Quaternion turn = Quaternion::Euler(0, 45, 0);
    const Vector3 centreTop(3, 2, 3);
    // Offsets along the box's own turned axes, in metres. Half its length is 4 and half its width
    // 2, so the points keep at least 1 m from the edges, clear of the agent radius.
    for (Vector3 local :
         {Vector3(0, 0, 0), Vector3(0, 0, 3), Vector3(0, 0, -3), Vector3(1, 0, 2)}) {
        Vector3 p = centreTop + turn * local;
        NavMeshHit hit;
        ASSERT_TRUE(NavMesh::SamplePosition(p, hit, 0.2f, NavMesh::AllAreas)) << local.z;
        EXPECT_NEAR(hit.position.y, 2, 0.1f);
    }
    // Where the long side would reach unturned: neither top nor floor.
    EXPECT_FALSE(Walkable(centreTop + Vector3(0, 0, 3)));
    // Three metres along world Z is 2.12 m sideways from the turned box's middle. That is 0.12 m
    // outside its side: off the top, yet too close for an agent to stand on the floor.
    EXPECT_FALSE(Walkable({3, 0, 6}));
}

TEST_F(NavMeshFromCollidersTest, RoundShapesAndMeshesFollowTheirAxisAndScale) {
    Floor();
    // A capsule 6 m long lying along X.
    auto& log = eng().CreateGameObject("log");
    log.transform().SetPosition({-5, 0.5f, -5});
    log.AddComponent<engine::CapsuleCollider>(0.5f, 6.0f, 0);
    // A sphere of radius 1 scaled to 2.
    auto& ball = eng().CreateGameObject("ball");
    ball.transform().SetPosition({5, 0, -5});
    ball.transform().SetLocalScale({2, 2, 2});
    ball.AddComponent<engine::SphereCollider>(1.0f);
    // A 3 x 3 m mesh quad scaled to 6 x 6 m, hanging 3 m up.
    auto& shelf = eng().CreateGameObject("shelf");
    shelf.transform().SetPosition({-5, 3, 5});
    shelf.transform().SetLocalScale({2, 1, 2});
    shelf.AddComponent<engine::MeshCollider>(
        std::vector<Vector3>{
            {-1.5f, 0, -1.5f}, {1.5f, 0, -1.5f}, {1.5f, 0, 1.5f}, {-1.5f, 0, 1.5f}},
        std::vector<int>{0, 1, 2, 0, 2, 3});
    ASSERT_TRUE(nav().BuildFromStaticColliders());

    // The capsule reaches 3 m each way from its centre. Standing upright it would leave this point
    // free.
    EXPECT_FALSE(Walkable({-5 + 2.5f, 0, -5}));  // under the capsule's end
    EXPECT_TRUE(Walkable({-5, 0, -5 + 2}));      // beside it
    // The scaled radius is 2 m; with the unscaled 1 m this point would be clear floor.
    EXPECT_FALSE(Walkable({5 + 2, 0, -5}));      // inside the scaled sphere's reach
    EXPECT_TRUE(Walkable({5 + 3.5f, 0, -5}));
    NavMeshHit hit;
    // 2.4 m from the middle is beyond the unscaled half width of 1.5 m but inside the scaled 3 m,
    // so this passes only if the scale reaches the mesh's points.
    ASSERT_TRUE(NavMesh::SamplePosition({-5 + 2.4f, 3, 5}, hit, 0.2f, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 3, 0.1f);
    EXPECT_TRUE(Walkable({-5, 0, 5}));  // the shelf is high enough to walk under
}

}  // namespace
