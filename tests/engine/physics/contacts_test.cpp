// Trigger and collision callbacks after each physics step, on both objects of a pair.

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "physics_fixture.h"

namespace physics_testing {
namespace {

// Moves a character controller by a fixed step each physics step.
class Walker : public Behaviour {
  public:
    Vector3 stepMotion;
    void FixedUpdate() override {
        if (auto cc = GetComponent<CharacterController>()) cc->Move(stepMotion);
    }
};

enum class Mover { RigidBodyPart, Controller };
// A trigger that meets everything sits in the broadphase; one that meets only controllers and
// loose bodies (a robot's touch volume) is tested against them directly.
enum class Zone { MeetsAll, ControllersAndLooseBodies };

class TriggerTest : public PhysicsTest,
                    public ::testing::WithParamInterface<std::tuple<Mover, Zone>> {
  protected:
    // A static trigger 2 wide at the origin, and a mover 3 to its left heading right at 5 m/s.
    TriggerTest() {
        GameObject& zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
        if (std::get<Zone>(GetParam()) == Zone::ControllersAndLooseBodies) {
            zone.GetComponent<BoxCollider>()->contactGroups = kGroupController | kGroupDynamic;
        }
        zoneLog = &zone.AddComponent<ContactLog>();
        GameObject& root = Object("root", {-3, 0, 0});
        rootLog = &root.AddComponent<ContactLog>();
        if (std::get<Mover>(GetParam()) == Mover::RigidBodyPart) {
            Body(root, false);
            GameObject& part = Object("part", {-3, 0, 0}, &root.transform());
            part.AddComponent<SphereCollider>(0.5f);
            partLog = &part.AddComponent<ContactLog>();
            moverName = "part";
        } else {
            root.AddComponent<CharacterController>(0.5f, 2.0f);
            root.AddComponent<Walker>().stepMotion = {0.1f, 0, 0};
            moverName = "root";
        }
    }
    // Steps until the mover is `x` or further right.
    void RunUntil(float x) {
        for (int i = 0; i < 200 && rootLog->transform().position().x < x; ++i) StepFrames(1);
    }

    ContactLog* zoneLog = nullptr;
    ContactLog* rootLog = nullptr;
    ContactLog* partLog = nullptr;
    std::string moverName;
};

TEST_P(TriggerTest, EnterOnceStayEveryStepExitOnce) {
    StepFrames(1);
    if (std::get<Mover>(GetParam()) == Mover::RigidBodyPart)
        rootLog->GetComponent<Rigidbody>()->SetVelocity({5, 0, 0});
    RunUntil(3);
    const ContactLog& zone = *zoneLog;
    EXPECT_EQ(zone.Count("enter"), 1);
    EXPECT_EQ(zone.Count("exit"), 1);
    ASSERT_GE(zone.entries.size(), 3u);
    EXPECT_EQ(zone.entries.front().kind, "enter");
    EXPECT_EQ(zone.entries.front().other, moverName);
    EXPECT_EQ(zone.entries.back().kind, "exit");
    // One stay in every step from the enter to the step before the exit, and no other.
    int enterStep = zone.entries.front().step;
    int exitStep = zone.entries.back().step;
    EXPECT_EQ(zone.Count("stay"), exitStep - enterStep);
    int expected = enterStep;
    for (const auto& e : zone.entries) {
        if (e.kind != "stay") continue;
        EXPECT_EQ(e.step, expected++);
    }
    // About 3 m of overlap (1.5 m each side of the centre) at 0.1 m per step.
    EXPECT_NEAR(exitStep - enterStep, 30, 2);

    // The mover's side hears the same: on the collider's object and on its body's object.
    for (ContactLog* log : {rootLog, partLog}) {
        if (log == nullptr) continue;
        SCOPED_TRACE(log->name());
        EXPECT_EQ(log->Count("enter"), 1);
        EXPECT_EQ(log->Count("stay"), zone.Count("stay"));
        EXPECT_EQ(log->Count("exit"), 1);
        EXPECT_EQ(log->entries.front().other, "zone");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Movers, TriggerTest,
    ::testing::Combine(::testing::Values(Mover::RigidBodyPart, Mover::Controller),
                       ::testing::Values(Zone::MeetsAll, Zone::ControllersAndLooseBodies)),
    [](const ::testing::TestParamInfo<std::tuple<Mover, Zone>>& info) {
        const bool controller = std::get<Mover>(info.param) == Mover::Controller;
        const bool all = std::get<Zone>(info.param) == Zone::MeetsAll;
        return std::string(controller ? "Controller" : "RigidBodyPart") +
               (all ? "InAnyTrigger" : "InATouchVolume");
    });

TEST_F(PhysicsTest, TriggerExitsWhenTheOtherObjectGoesAway) {
    struct Case {
        const char* how;
        void (*leave)(GameObject&);
    };
    const Case cases[] = {
        {"destroyed", [](GameObject& g) { Destroy(g); }},
        {"deactivated", [](GameObject& g) { g.SetActive(false); }},
        {"collider disabled",
         [](GameObject& g) { g.GetComponent<SphereCollider>()->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        GameObject& zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
        auto& log = zone.AddComponent<ContactLog>();
        // A second zone the visitor is in: its removal ends every pair it is part of.
        GameObject& outer = Box("outer", {0.5f, 0, 0}, {3, 3, 3}, true);
        auto& outerLog = outer.AddComponent<ContactLog>();
        GameObject& visitor = Object("visitor", {0, 0, 0});
        Body(visitor, false);
        visitor.AddComponent<SphereCollider>(0.5f);
        Ref<GameObject> visitorRef(&visitor);
        StepFrames(3);
        ASSERT_EQ(log.Count("enter"), 1);
        ASSERT_EQ(outerLog.Count("enter"), 1);
        c.leave(visitor);
        StepFrames(3);
        for (ContactLog* l : {&log, &outerLog}) {
            EXPECT_EQ(l->Count("exit"), 1);
            EXPECT_EQ(l->entries.back().kind, "exit");
            EXPECT_EQ(l->entries.back().other, "visitor");
        }
        int stays = log.Count("stay");
        StepFrames(2);
        EXPECT_EQ(log.Count("stay"), stays);
        Destroy(zone);
        Destroy(outer);
        if (visitorRef) Destroy(*visitorRef);
        StepFrames(1);
    }
}

TEST_F(PhysicsTest, StaticThingsDoNotReportToEachOther) {
    GameObject& zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    auto& log = zone.AddComponent<ContactLog>();
    Box("crate", {0, 0, 0}, {1, 1, 1});
    Box("other zone", {0.5f, 0, 0}, {1, 1, 1}, true);
    StepFrames(5);
    EXPECT_TRUE(log.entries.empty());
}

// A crowd of kinematic walkers, each with a sight sphere that looks for controllers only, next
// to a wall and on a floor: nothing pairs in the broadphase, nothing reports until a controller
// walks in, and queries that take the spheres' layer still find them.
TEST_F(PhysicsTest, NarrowedSightSpheresPairWithNothingButTheController) {
    Floor();
    Box("wall", {3, 1, 0}, {0.5f, 2, 6});
    std::vector<ContactLog*> sights;
    std::vector<ContactLog*> hulls;
    for (float x : {0.0f, 2.0f}) {
        GameObject& robot = Object("robot", {x, 0, 0});
        Body(robot, false).isKinematic = true;
        GameObject& hull = Object("hull", {x, 0.5f, 0}, &robot.transform());
        hull.AddComponent<BoxCollider>(Vector3{0.9f, 0.9f, 0.9f});
        hulls.push_back(&robot.AddComponent<ContactLog>());
        GameObject& sight = Object("sight", {x, 0, 0}, &robot.transform());
        Body(sight, false).isKinematic = true;
        auto& sphere = sight.AddComponent<SphereCollider>(6.0f);
        sphere.isTrigger = true;
        sphere.contactGroups = kGroupController;
        sights.push_back(&sight.AddComponent<ContactLog>());
    }
    btOverlappingPairCache& pairs =
        *world().bulletWorld().getBroadphase()->getOverlappingPairCache();
    StepFrames(3);
    EXPECT_EQ(pairs.getNumOverlappingPairs(), 0);
    for (ContactLog* log : sights) EXPECT_TRUE(log->entries.empty());
    for (ContactLog* log : hulls) EXPECT_TRUE(log->entries.empty());

    GameObject& player = Object("player", {-4, 0, 0});
    player.AddComponent<CharacterController>(0.4f, 2.0f);
    StepFrames(3);
    EXPECT_EQ(pairs.getNumOverlappingPairs(), 0);
    for (ContactLog* log : sights) {
        EXPECT_EQ(log->Count("enter"), 1);
        EXPECT_GE(log->Count("stay"), 1);
        for (const auto& e : log->entries) EXPECT_EQ(e.other, "player");
    }
    for (ContactLog* log : hulls) EXPECT_TRUE(log->entries.empty());

    player.SetActive(false);
    StepFrames(2);
    for (ContactLog* log : sights) EXPECT_EQ(log->Count("exit"), 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-10, 3, 0}, {1, 0, 0}, hit, 20, kAllLayers));
    EXPECT_EQ(hit.gameObject->name(), "sight");
    EXPECT_NEAR(hit.point.x, -std::sqrt(27.0f), 1e-3f);  // radius 6, 3 above its centre
    EXPECT_FALSE(Physics::Raycast({-10, 3, 0}, {1, 0, 0}, hit, 20, ~0 ^ 1));  // not Default
    int sightsFound = 0;
    for (const auto& c : Physics::OverlapSphere({-7, 0, 0}, 1.5f)) {
        sightsFound += c && c->name() == "sight" ? 1 : 0;
    }
    EXPECT_EQ(sightsFound, 1);
}

// A sight sphere meets the controller's capsule where the shapes really touch: beside it the
// capsule's radius counts, above it the rounded end of its axis.
TEST_F(PhysicsTest, SightSphereMeetsTheControllersCapsuleWhereTheShapesTouch) {
    GameObject& robot = Object("robot", {0, 0, 0});
    Body(robot, false).isKinematic = true;
    GameObject& sight = Object("sight", {0, 0, 0}, &robot.transform());
    Body(sight, false).isKinematic = true;
    auto& sphere = sight.AddComponent<SphereCollider>(6.0f);
    sphere.isTrigger = true;
    sphere.contactGroups = kGroupController;
    auto& log = sight.AddComponent<ContactLog>();
    struct Case {
        Vector3 at;  // the capsule (radius 0.4, 2 high) is centred here
        bool touching;
    };
    const Case cases[] = {
        {{6.3f, 0, 0}, true},       // 5.9 from the sphere's centre to the capsule's side
        {{6.5f, 0, 0}, false},      // 6.1
        {{0, 6.9f, 0}, true},       // its lower end 5.9 above the centre
        {{0, 7.1f, 0}, false},      // 6.1
        {{4.75f, 4.75f, 0}, true},  // its lower end's centre 6.31 away: 5.91 to its surface
        {{4.9f, 4.9f, 0}, false},   // 6.12
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x * 10 + c.at.y);
        log.entries.clear();
        GameObject& player = Object("player", c.at);
        player.AddComponent<CharacterController>(0.4f, 2.0f);
        StepFrames(2);
        EXPECT_EQ(log.Count("stay") > 0, c.touching);
        Destroy(player);
        StepFrames(1);
    }
}

// A robot's touch volume, kept out of the broadphase, hears the player's controller and the
// parts of loose bodies that fall into it, each part on its own, but not the crowd's hulls, parts
// on a layer it ignores, or a controller when it is set to meet loose bodies only.
TEST_F(PhysicsTest, TouchVolumesHearControllersAndLooseBodiesButNotTheCrowd) {
    constexpr int kLayerGhost = 9;
    Floor();
    auto touchVolume = [&](const std::string& name, Vector3 at, int groups) -> ContactLog& {
        GameObject& robot = Object(name, at);
        Body(robot, false).isKinematic = true;
        Object("hull", at + Vector3(0, 0.5f, 0), &robot.transform())
            .AddComponent<BoxCollider>(Vector3{0.9f, 0.9f, 0.9f});
        GameObject& touch = Object(name + " touch", at, &robot.transform());
        touch.SetLayer(kLayerIgnoreRaycast);
        Body(touch, false).isKinematic = true;
        auto& volume =
            touch.AddComponent<BoxCollider>(Vector3{1.2f, 1.4f, 1.2f}, Vector3{0, 0.95f, 0});
        volume.isTrigger = true;
        volume.contactGroups = groups;
        return touch.AddComponent<ContactLog>();
    };
    ContactLog& first = touchVolume("first", {0, 0, 0}, kGroupController | kGroupDynamic);
    ContactLog& second = touchVolume("second", {0.8f, 0, 0}, kGroupController | kGroupDynamic);
    ContactLog& bodiesOnly = touchVolume("bodies only", {6, 0, 0}, kGroupDynamic);
    btOverlappingPairCache& pairs =
        *world().bulletWorld().getBroadphase()->getOverlappingPairCache();
    StepFrames(3);
    EXPECT_EQ(pairs.getNumOverlappingPairs(), 0);
    EXPECT_TRUE(first.entries.empty());
    EXPECT_TRUE(second.entries.empty());

    // A crate of two parts, one on a layer the touch volumes ignore, dropped into the first.
    Physics::IgnoreLayerCollision(kLayerIgnoreRaycast, kLayerGhost);
    GameObject& crate = Object("crate", {-0.2f, 3, 0});
    Body(crate);
    Object("lid", {-0.2f, 3, 0}, &crate.transform()).AddComponent<SphereCollider>(0.2f);
    GameObject& ghost = Object("ghost", {-0.2f, 3.3f, 0}, &crate.transform());
    ghost.SetLayer(kLayerGhost);
    ghost.AddComponent<SphereCollider>(0.2f);
    GameObject& player = Object("player", {6, 1, 0});
    player.AddComponent<CharacterController>(0.4f, 2.0f);
    StepSeconds(1);
    EXPECT_EQ(first.Count("enter"), 1);
    EXPECT_GT(first.Count("stay"), 0);
    for (const auto& e : first.entries) EXPECT_EQ(e.other, "lid");
    EXPECT_TRUE(bodiesOnly.entries.empty());

    Destroy(crate);
    StepFrames(2);
    EXPECT_EQ(first.Count("exit"), 1);
    EXPECT_EQ(first.entries.back().other, "lid");
    player.transform().SetPosition({0, 1, 0});
    StepFrames(2);
    EXPECT_EQ(first.Count("enter"), 2);
    EXPECT_EQ(first.entries.back().other, "player");
    // Its own hull and the neighbour's never count, though both lie inside it.
    for (const auto& e : second.entries) EXPECT_EQ(e.other, "player");
}

// Each touch volume hears exactly the loose bodies that reach it, a long plank whose left end
// lies far beyond a volume's included.
TEST_F(PhysicsTest, TouchVolumesEachHearTheLooseBodiesThatReachThem) {
    std::vector<ContactLog*> logs;
    for (float x : {0.0f, 10.0f, 20.0f}) {
        GameObject& zone = Box("zone", {x, 0, 0}, {1.2f, 1.2f, 1.2f}, true);
        zone.GetComponent<BoxCollider>()->contactGroups = kGroupController | kGroupDynamic;
        logs.push_back(&zone.AddComponent<ContactLog>());
    }
    struct Loose {
        const char* name;
        Vector3 at, size;
    };
    const Loose bodies[] = {
        {"plank", {-5, 0, 0}, {10.2f, 0.2f, 0.2f}},  // from -10.1 to 0.1
        {"crate", {10.5f, 0, 0}, {0.5f, 0.5f, 0.5f}},
        {"pebble", {25, 0, 0}, {0.2f, 0.2f, 0.2f}},
        {"beam", {15, 0, 0.3f}, {10.4f, 0.2f, 0.2f}},  // from 9.8 to 20.2
    };
    for (const Loose& b : bodies) Body(Box(b.name, b.at, b.size), false);
    StepFrames(2);
    const std::vector<std::vector<std::string>> heard = {{"plank"}, {"beam", "crate"}, {"beam"}};
    for (std::size_t i = 0; i < logs.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<std::string> others;
        for (const auto& e : logs[i]->entries) {
            if (e.kind == "enter") others.push_back(e.other);
        }
        std::sort(others.begin(), others.end());
        EXPECT_EQ(others, heard[i]);
    }
}

// The same crowd's hulls are still bodies to what the simulation moves and to static triggers.
TEST_F(PhysicsTest, KinematicHullsStillMeetFallingBodiesAndStaticTriggers) {
    GameObject& robot = Object("robot", {0, 0, 0});
    Body(robot, false).isKinematic = true;
    Object("hull", {0, 0.5f, 0}, &robot.transform()).AddComponent<BoxCollider>();
    auto& robotLog = robot.AddComponent<ContactLog>();
    Box("fire", {0, 0.5f, 0}, {2, 2, 2}, true);
    GameObject& crate = Box("crate", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
    Body(crate);
    StepSeconds(1.5);
    EXPECT_EQ(robotLog.Count("enter"), 1);
    EXPECT_EQ(robotLog.entries.front().other, "fire");
    ASSERT_EQ(robotLog.collisions.size(), 1u);
    EXPECT_EQ(robotLog.collisions.front().gameObject->name(), "crate");
    EXPECT_NEAR(crate.transform().position().y, 1.25f, 0.05f);  // rests on the hull
}

TEST_F(PhysicsTest, FallingBoxReportsItsImpactSpeed) {
    GameObject& floor = Floor();
    auto& floorLog = floor.AddComponent<ContactLog>();
    GameObject& box = Box("box", {0, 5.5f, 0}, {1, 1, 1});
    Body(box);
    auto& boxLog = box.AddComponent<ContactLog>();
    StepSeconds(2.5);

    // Dropped 5 m: v = sqrt(2 g h) at the floor.
    const float impact = std::sqrt(2 * 9.81f * 5);
    ASSERT_EQ(boxLog.collisions.size(), 1u);  // once, though it rests there afterwards
    const Collision& hit = boxLog.collisions.front();
    EXPECT_EQ(hit.gameObject->name(), "floor");
    EXPECT_FALSE(hit.rigidbody);
    EXPECT_NEAR(hit.relativeVelocity.magnitude(), impact, 0.4f);
    EXPECT_GT(hit.relativeVelocity.y, 0);  // the floor comes up at the box
    ASSERT_FALSE(hit.contacts.empty());
    for (const ContactPoint& p : hit.contacts) {
        EXPECT_NEAR(p.normal.y, 1, 1e-3f);  // from the floor towards the box
        EXPECT_NEAR(p.point.y, 0, 0.05f);
    }

    ASSERT_EQ(floorLog.collisions.size(), 1u);
    const Collision& seen = floorLog.collisions.front();
    EXPECT_EQ(seen.gameObject->name(), "box");
    ASSERT_TRUE(seen.rigidbody);
    EXPECT_NEAR(seen.relativeVelocity.y, -hit.relativeVelocity.y, 1e-4f);
    EXPECT_NEAR(seen.contacts.front().normal.y, -1, 1e-3f);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, IgnoredLayersPassThroughEachOther) {
    constexpr int kGhostLayer = 9;
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "ignored" : "colliding");
        Physics::IgnoreLayerCollision(kGhostLayer, kLayerDefault, ignore);
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(kLayerDefault, kGhostLayer), ignore);
        GameObject& floor = Floor();
        GameObject& box = Box("box", {0, 1, 0}, {1, 1, 1}, false, kGhostLayer);
        Body(box);
        auto& log = box.AddComponent<ContactLog>();
        StepSeconds(1.5);
        if (ignore) {
            EXPECT_LT(box.transform().position().y, -2);
            EXPECT_TRUE(log.collisions.empty());
        } else {
            EXPECT_NEAR(box.transform().position().y, 0.5f, 0.05f);
            EXPECT_EQ(log.collisions.size(), 1u);
        }
        Destroy(floor);
        Destroy(box);
        StepFrames(1);
    }
}

TEST_F(PhysicsTest, CallbackErrorsAreLoggedAndTheOtherSideStillHears) {
    struct Thrower : Behaviour {
        void OnTriggerEnter(Collider&) override { throw std::runtime_error("boom"); }
    };
    GameObject& zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    zone.AddComponent<Thrower>();
    GameObject& visitor = Object("visitor", {0, 0, 0});
    Body(visitor, false);
    visitor.AddComponent<SphereCollider>(0.5f);
    auto& log = visitor.AddComponent<ContactLog>();
    StepFrames(2);
    EXPECT_TRUE(Log::Contains("boom"));
    EXPECT_TRUE(Log::Contains("OnTriggerEnter"));
    EXPECT_EQ(log.Count("enter"), 1);
}

}  // namespace
}  // namespace physics_testing
