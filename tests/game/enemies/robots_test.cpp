// Robot enemies: the brain's patrol and chase, its sensors, the turret and gun, and the health
// holder with its ragdoll swap, in small scenes on a flat navigation mesh; then the robot
// template: what its sensors and health holder hear, and how hard its gun hits.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "enemy_arena.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_build_input.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/text.h"
#include "game/enemies/damage_receivers.h"
#include "game/enemies/enemy_sight.h"
#include "game/enemies/robot_brain.h"
#include "game/enemies/robot_destroy.h"
#include "game/enemies/robot_parts.h"
#include "game/level/game_master.h"
#include "game/scenes/enemy_templates.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using game::EnemySight;
using game::FinalAI;
using game::GameMaster;
using game::Patrollingpoints;
using game::PlayerDetect;
using game::Robot_Destroy;
using game::Robot_Gun;
using game::Robot_RotateTop;
using game::RobotDeadScript;

// Radius of the test robot's sight sphere; the sight cases also measure from it, so the player put
// at kSightRadius + 3 = 18 stays out of range if it changes.
constexpr float kSightRadius = 15;

float Planar(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// One state and no transitions: the controller is there so that the animator has the four flags
// the enemies set and the tests read back.
std::shared_ptr<const AnimatorController> RobotController() {
    auto controller = std::make_shared<AnimatorController>("Robot");
    controller->AddBool("StandPatrol").AddBool("CanWalk").AddBool("CanTurn").AddBool("GetHit");
    controller->AddState("Idle");
    return controller;
}

// Each test starts with a walkable 60 m floor, a player 40 m away and a switched-off GameMaster
// that serves as the list of waypoints. A test builds its robot, moves the player with
// PlacePlayer, steps time and then reads the brain's fields, the animator flags and the log.
// Waypoints for a patrolling brain have to exist before the first step, as an empty list is logged
// as an error.
class RobotsTest : public testing_support::EngineTest {
  protected:
    RobotsTest() {
        KeyValueStore::Forget();
        enemy_tests::BuildFlatArena(eng(), 60);
        // Far out of sight until a test moves it.
        player = &enemy_tests::BuildPlayerCapsule(eng(), {0, 0, 40});

        auto& masterObject = eng().CreateGameObject("GameMaster");
        master = &masterObject.AddComponent<GameMaster>();
        master->SetEnabled(false);  // only its waypoint list is wanted here
    }
    // isFiring and lookcheck are static and the store is shared, so their values outlive this
    // engine and would change how the next test's robots see, aim and score.
    ~RobotsTest() override {
        GameMaster::isFiring = false;
        Robot_Gun::lookcheck = false;
        KeyValueStore::Forget();
    }

    Transform& Waypoint(Vector3 at) {
        auto& point = eng().CreateGameObject("Waypoint");
        point.transform().SetPosition(at);
        master->EnemyWaypoints.emplace_back(point.transform());
        return point.transform();
    }

    // A robot facing +Z: agent, animator, brain, and (optionally) the sight sensor on its
    // sphere trigger.
    GameObject& Robot(Vector3 at, bool withSight = true) {
        // The scope spans the whole assembly, so the brain's animator and distances are set when
        // it closes. The body is kinematic, which leaves moving the robot to the agent.
        Engine::BuildScope wire(eng());
        auto& root = eng().CreateGameObject("Robot");
        root.SetLayer(kLayerIgnoreRaycast);
        root.transform().SetPosition(at);
        root.AddComponent<Rigidbody>().isKinematic = true;
        root.AddComponent<NavMeshAgent>();
        auto& animator = root.AddComponent<Animator>();
        animator.SetController(RobotController());
        auto& brain = root.AddComponent<FinalAI>();
        brain.anim = animator;
        brain.stop_distance = 3;
        brain.shoot_distance = 8;
        if (withSight) {
            root.AddComponent<SphereCollider>(kSightRadius).isTrigger = true;
            root.AddComponent<EnemySight>();
        }
        return root;
    }

    // Without the sync, physics could go on using the old place until its next update, and rays or
    // triggers would answer for where the player was.
    void PlacePlayer(Vector3 at) {
        player->transform().SetPosition(at);
        Physics::SyncTransforms();
    }

    GameObject* player = nullptr;
    GameMaster* master = nullptr;
};

// Either waypoint may be drawn first, so the test reads the choice and measures against that one.
// At 4 m/s the 6 m take about 1.5 s, or 90 frames, well inside the limit of 240. The patrol keeps
// state 0, with StandPatrol on and CanWalk off although the robot has walked.
TEST_F(RobotsTest, PatrolPicksAWaypointAndWalksTheMeshToIt) {
    Waypoint({6, 0, 0});
    Waypoint({-6, 0, 0});
    auto& robot = Robot({0, 0, 0}, false);
    auto brain = robot.GetComponent<FinalAI>();
    brain->patrolSpeed = 4;
    StepFrames(1);
    EXPECT_EQ(Log::Count("findinnnng"), 1u);
    int first = brain->currentWaypoint();
    ASSERT_TRUE(first == 0 || first == 1);
    // Taken before the walk, because arriving draws a new index and the brain may then name
    // another goal. The loop tests every frame for the same reason: the robot can turn back at
    // once.
    Vector3 goal = master->EnemyWaypoints.at(static_cast<std::size_t>(first))->position();

    bool reached = false;
    for (int i = 0; i < 240 && !reached; ++i) {
        StepFrames(1);
        reached = Planar(robot.transform().position(), goal) < 0.3f;
    }
    EXPECT_TRUE(reached);
    EXPECT_NEAR(robot.transform().position().y, 0, 0.2f);
    EXPECT_FLOAT_EQ(robot.GetComponent<NavMeshAgent>()->speed, 4);
    auto anim = robot.GetComponent<Animator>();
    EXPECT_TRUE(anim->GetBool("StandPatrol"));
    EXPECT_FALSE(anim->GetBool("CanWalk"));
    EXPECT_FALSE(Robot_Gun::lookcheck);
    EXPECT_EQ(brain->state, 0);
}

// Reaching a waypoint draws a new one every frame; heights do not count.
TEST_F(RobotsTest, WaypointArrivalIgnoresHeight) {
    struct Case {
        float planOffset, height;
        bool reached;
    };
    // All four waypoints share one plan position and differ in height, so it does not matter which
    // is drawn. At 0.05 m every frame counts as an arrival and draws again, and some thirty draws
    // from four are next to certain to give more than one index. At 0.5 m the first choice is
    // kept, so the set holds one.
    for (Case c : {Case{0.05f, 3, true}, Case{0.5f, 0, false}}) {
        SCOPED_TRACE(c.planOffset);
        master->EnemyWaypoints.clear();
        for (int i = 0; i < 4; ++i)
            Waypoint({10.0f + c.planOffset, c.height + static_cast<float>(i), 0});
        auto& robot = Robot({10, 0, 0}, false);
        auto brain = robot.GetComponent<FinalAI>();
        brain->patrolSpeed = 0;  // stay put: only the arrival test moves the index
        std::set<int> drawn;
        for (int i = 0; i < 30; ++i) {
            StepFrames(1);
            drawn.insert(brain->currentWaypoint());
        }
        EXPECT_EQ(drawn.size() > 1, c.reached);
        eng().Destroy(robot);
        StepFrames(1);
    }
}

// Twenty frames without a waypoint log one error, not twenty.
TEST_F(RobotsTest, MissingWaypointsAreOneLoggedErrorAndTheRobotStays) {
    auto& robot = Robot({0, 0, 0}, false);
    StepFrames(20);
    EXPECT_EQ(Log::ErrorCount(), 1u);
    EXPECT_TRUE(Log::Contains("no enemy waypoint"));
    EXPECT_NEAR(Planar(robot.transform().position(), {0, 0, 0}), 0, 0.01f);
}

// The normal view is 170 degrees wide, 85 to each side, so 80 degrees off is seen and 100 is not.
// Firing opens it to 360, so the player behind is seen, but does not extend the range: at 18 m the
// player stays unseen. Shooting range is a separate answer, true at 4 m and false at 8.
TEST_F(RobotsTest, SightSeesThePlayerWithinTheConeAndRangeWithClearLineOfSight) {
    struct Case {
        const char* name;
        Vector3 playerAt;
        bool firing, wall, seen, inShootingRange;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 8}, false, false, true, false},
        {"ahead within shooting range", {0, 0, 4}, false, false, true, true},
        {"80 degrees off",
         {8 * std::sin(80 * Mathf::Deg2Rad), 0, 8 * std::cos(80 * Mathf::Deg2Rad)},
         false,
         false,
         true,
         false},
        {"100 degrees off",
         {8 * std::sin(100 * Mathf::Deg2Rad), 0, 8 * std::cos(100 * Mathf::Deg2Rad)},
         false,
         false,
         false,
         false},
        {"behind", {0, 0, -8}, false, false, false, false},
        {"behind while firing", {0, 0, -8}, true, false, true, false},
        {"behind a wall", {0, 0, 8}, false, true, false, false},
        {"out of the sphere", {0, 0, kSightRadius + 3}, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameMaster::isFiring = c.firing;
        master->EnemyWaypoints.clear();
        // The waypoint lies under the robot, so patrolling does not carry it away or turn it from
        // +Z, on which the angles in the table depend.
        Waypoint({0, 0, 0});
        auto& robot = Robot({0, 0, 0});
        GameObject* wall = nullptr;
        if (c.wall) {
            // Halfway to the player at 8 m, and 3 m high against a capsule of 2 m, so it hides the
            // whole body.
            wall = &eng().CreateGameObject("Wall");
            wall->transform().SetPosition({0, 1.5f, 4});
            wall->AddComponent<BoxCollider>().size = {6, 3, 0.3f};
        }
        PlacePlayer(c.playerAt);
        StepSeconds(0.2);
        auto sight = robot.GetComponent<EnemySight>();
        auto brain = robot.GetComponent<FinalAI>();
        EXPECT_EQ(sight->playerSeen, c.seen);
        EXPECT_EQ(brain->state, c.seen ? 1 : 0);
        EXPECT_EQ(brain->isFollowingPlayer, c.seen);
        EXPECT_EQ(sight->playerInShootingRange, c.inShootingRange);
        if (c.seen) {
            EXPECT_NEAR(Vector3::Distance(sight->lastPlayerPosition, c.playerAt), 0, 0.05f);
        }
        if (Vector3::Distance(c.playerAt, {}) < kSightRadius) {
            EXPECT_FLOAT_EQ(sight->fieldOfViewAngle, c.firing ? 360.0f : 170.0f);
        }
        eng().Destroy(robot);
        if (wall != nullptr) eng().Destroy(*wall);
        PlacePlayer({0, 0, 40});
        StepFrames(2);
    }
}

// Seeing the player once is enough to keep the brain in state 1. The second place, {12, 0, 12}, is
// about 17 m from the start, beyond the 15 m sphere, and the robot goes on chasing without sight.
// On the way it walks and may not shoot; once near, it may turn and shoot. CanWalk is still true
// at the end, so it does not tell whether the robot is moving.
TEST_F(RobotsTest, AFollowingRobotChasesWalksThenTurnsAndNeverPatrolsAgain) {
    Waypoint({0, 0, -10});
    auto& robot = Robot({0, 0, 0});
    auto brain = robot.GetComponent<FinalAI>();
    auto sight = robot.GetComponent<EnemySight>();
    auto anim = robot.GetComponent<Animator>();
    PlacePlayer({0, 0, 10});
    StepSeconds(0.1);
    ASSERT_EQ(brain->state, 1);

    PlacePlayer({12, 0, 12});  // out of the sphere: the robot follows all the same
    StepSeconds(0.1);
    EXPECT_FALSE(sight->playerInShootingRange);
    EXPECT_EQ(brain->state, 1);
    EXPECT_TRUE(Robot_Gun::lookcheck);
    EXPECT_TRUE(brain->CanWalk);
    EXPECT_TRUE(anim->GetBool("CanWalk"));
    EXPECT_FALSE(anim->GetBool("StandPatrol"));
    EXPECT_FALSE(brain->CanShoot);
    EXPECT_GT(Log::Count("Checkinnnng"), 0u);
    EXPECT_FLOAT_EQ(robot.GetComponent<NavMeshAgent>()->stoppingDistance, brain->stop_distance);

    StepSeconds(10);  // walks up at the patrol speed and stops near the player
    float d = Vector3::Distance(robot.transform().position(), player->transform().position());
    EXPECT_LE(d, brain->stop_distance + 0.3f);
    EXPECT_TRUE(brain->CanShoot);
    EXPECT_TRUE(brain->CanTurn);
    EXPECT_TRUE(brain->CanWalk);  // never reset
    EXPECT_GT(Log::Count("yooooCheckinnnng"), 0u);
}

// The flag outlasts the message by one second: still set at 0.9 s, cleared by 1.1 s.
TEST_F(RobotsTest, GetHitHoldsForOneSecond) {
    Waypoint({0, 0, 0});
    auto& robot = Robot({0, 0, 0}, false);
    StepFrames(1);
    robot.SendMessage("GetHitOn");
    auto anim = robot.GetComponent<Animator>();
    StepSeconds(0.9);
    EXPECT_TRUE(anim->GetBool("GetHit"));
    StepSeconds(0.2);
    EXPECT_FALSE(anim->GetBool("GetHit"));
}

// This chaser needs neither sight nor waypoints. From 12 m, at 4 m/s, the 10 m to its stop
// distance take about 2.5 s of the 5 s given. On arrival CanTurn replaces CanWalk in the animator,
// and shooting is allowed.
TEST_F(RobotsTest, TheSimpleChaserFollowsFromItsFirstFrame) {
    auto& robot = eng().CreateGameObject("Chaser");
    robot.AddComponent<NavMeshAgent>().speed = 4;
    auto& animator = robot.AddComponent<Animator>();
    animator.SetController(RobotController());
    auto& chaser = robot.AddComponent<game::Robot_Move>();
    chaser.stop_distance = 2;
    chaser.shoot_distance = 6;
    PlacePlayer({0, 0, 12});
    StepFrames(2);
    EXPECT_TRUE(animator.GetBool("CanWalk"));
    EXPECT_FALSE(chaser.CanShoot);
    StepSeconds(5);
    EXPECT_LE(Vector3::Distance(robot.transform().position(), {0, 0, 12}), 2.3f);
    EXPECT_TRUE(animator.GetBool("CanTurn"));
    EXPECT_FALSE(animator.GetBool("CanWalk"));
    EXPECT_TRUE(chaser.CanShoot);
}

// The volume does not ask who entered: a crate wakes the brain while the player stands 40 m away.
// The box reaches from 0.2 to 2.2 m, so the floor at 0 does not set it off, and the crate dropped
// from 4 m falls into it within the 1.5 s. Leaving logs one line but does not put the brain back
// to patrol.
TEST_F(RobotsTest, AnyColliderInTheDetectVolumeWakesTheBrain) {
    Waypoint({0, 0, 0});
    auto& robot = Robot({0, 0, 0}, false);
    robot.AddComponent<BoxCollider>(Vector3{4, 2, 4}, Vector3{0, 1.2f, 0}).isTrigger =
        true;  // clear of the floor
    robot.AddComponent<PlayerDetect>();
    StepFrames(2);
    ASSERT_EQ(robot.GetComponent<FinalAI>()->state, 0);

    auto& prop = eng().CreateGameObject("LooseCrate");
    prop.transform().SetPosition({0, 4, 0});
    prop.AddComponent<BoxCollider>(Vector3{0.5f, 0.5f, 0.5f});
    prop.AddComponent<Rigidbody>();
    StepSeconds(1.5);
    auto brain = robot.GetComponent<FinalAI>();
    EXPECT_EQ(brain->state, 1);
    EXPECT_TRUE(brain->isFollowingPlayer);
    EXPECT_GT(Log::Count("LooseCrate"), 0u);

    prop.transform().SetPosition({20, 0.3f, 20});
    StepSeconds(0.2);
    EXPECT_EQ(Log::Count("State changer"), 1u);
    EXPECT_EQ(brain->state, 1);
}

// Changes of the index are recorded, so the list shows the order of visits. The walk up to the
// second arrival at the first point is 4 + 4 + 4 + about 5.7 m, roughly 3.5 s at 5 m/s; the loop
// allows 12 s and stops early at five entries.
TEST_F(RobotsTest, PatrollingPointsCyclesItsWaypointsInOrder) {
    auto& walker = eng().CreateGameObject("Walker");
    std::vector<Ref<Transform>> points;
    for (Vector3 at : {Vector3{4, 0, 0}, Vector3{4, 0, 4}, Vector3{0, 0, 4}}) {
        auto& p = eng().CreateGameObject("Point");
        p.transform().SetPosition(at);
        points.emplace_back(p.transform());
    }
    {
        Engine::BuildScope wire(eng());
        walker.AddComponent<NavMeshAgent>();
        auto& patrol = walker.AddComponent<Patrollingpoints>();
        patrol.patrolSpeed = 5;
        patrol.minWaypointDistance = 0.3f;
        patrol.waypoints = points;
    }
    auto patrol = walker.GetComponent<Patrollingpoints>();
    std::vector<int> order{patrol->currentWaypoint()};
    for (int i = 0; i < 60 * 12 && order.size() < 5; ++i) {
        StepFrames(1);
        if (patrol->currentWaypoint() != order.back()) order.push_back(patrol->currentWaypoint());
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1}));
}

// With a single point the next index is 0 again, so the agent keeps that destination, with no
// error logged.
TEST_F(RobotsTest, PatrollingPointsWithOneWaypointKeepsIt) {
    auto& walker = eng().CreateGameObject("Walker");
    auto& p = eng().CreateGameObject("Point");
    p.transform().SetPosition({3, 0, 0});
    {
        Engine::BuildScope wire(eng());
        walker.AddComponent<NavMeshAgent>();
        walker.AddComponent<Patrollingpoints>().waypoints = {Ref<Transform>(p.transform())};
    }
    StepSeconds(4);
    EXPECT_EQ(walker.GetComponent<Patrollingpoints>()->currentWaypoint(), 0);
    EXPECT_LT(Planar(walker.transform().position(), {3, 0, 0}), 0.3f);
    EXPECT_LT(Planar(walker.GetComponent<NavMeshAgent>()->destination(), {3, 0, 0}), 0.1f);
    EXPECT_EQ(Log::ErrorCount(), 0u);
}

// The robot has no sight sensor, so isFollowingPlayer stays false until the test sets it. Before
// that, turning the body carries the turret along and its local rotation stays identity.
// Afterwards the player at height 4, against a mount at 1.2, demands pitch as well as yaw.
TEST_F(RobotsTest, TurretTracksThePlayerOnlyWhileFollowing) {
    Waypoint({0, 0, 0});
    auto& robot = Robot({0, 0, 0}, false);
    auto& top = eng().CreateGameObject("Turret", &robot.transform());
    top.transform().SetLocalPosition({0, 1.2f, 0});
    auto& turret = robot.AddComponent<Robot_RotateTop>();
    turret.top = top.transform();
    turret.RotationSpeedTop = 5;
    PlacePlayer({6, 4, 6});  // up and to the right: pitch counts
    StepSeconds(0.5);
    robot.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    StepFrames(5);
    EXPECT_LT(Quaternion::Angle(top.transform().localRotation(), Quaternion::identity()), 0.01f);

    robot.GetComponent<FinalAI>()->isFollowingPlayer = true;
    StepSeconds(2);
    Vector3 toPlayer = player->transform().position() - top.transform().position();
    EXPECT_LT(Vector3::Angle(top.transform().forward(), toPlayer), 1.0f);
}

// Turning needs both lookcheck and a distance above 10; rays need a distance below 30 and do not
// depend on lookcheck. Distances run from the gun at height 1 to the player's origin on the floor:
// 12 gives about 12.04, 9 gives 9.06 and 30 gives 30.02, just past the limit, so the last case
// turns without shooting.
TEST_F(RobotsTest, GunTurnsBeyondTenAndShootsWithinThirty) {
    struct Case {
        float distance;
        bool lookcheck, turns, rays;
    };
    for (Case c : {Case{12, true, true, true}, Case{12, false, false, true},
                   Case{9, true, false, true}, Case{30, true, true, false}}) {
        SCOPED_TRACE(c.distance);
        Log::Clear();
        Robot_Gun::lookcheck = c.lookcheck;
        auto& gun = eng().CreateGameObject("Gun");
        gun.transform().SetPosition({0, 1, 0});
        gun.transform().SetRotation(
            Quaternion::Euler(0, 90, 0));  // facing +X, away from the player
        auto& muzzle = eng().CreateGameObject("Muzzle", &gun.transform());
        muzzle.transform().SetLocalPosition({0, 0, 0.5f});
        auto& behaviour = gun.AddComponent<Robot_Gun>();
        behaviour.spawn = muzzle.transform();
        behaviour.Accuracy = 0;
        PlacePlayer({0, 0, c.distance});
        StepFrames(3);
        EXPECT_NEAR(behaviour.currentdistance, Vector3::Distance({0, 1, 0}, {0, 0, c.distance}),
                    0.01f);
        // The expected direction drops by 1 because the gun points at the player's origin on the
        // floor, not at the middle of the capsule.
        bool facing = Vector3::Angle(gun.transform().forward(), Vector3{0, -1, c.distance}) < 1;
        EXPECT_EQ(facing, c.turns);
        if (c.rays) {
            // Aim by hand where the gun may not turn, so the ray can reach.
            if (!facing) gun.transform().LookAt({0, 1, c.distance});
            StepFrames(2);
            EXPECT_GT(Log::Count("hittingggg"), 0u);
        } else {
            EXPECT_EQ(Log::Count("hittingggg"), 0u);
        }
        eng().Destroy(gun);
        StepFrames(1);
    }
}

// Adds robots reduced to a body and its Robot_Destroy, with no agent or brain, so the test itself
// moves them. The part names Hull, Turret and Gun matter: the ragdoll test matches its own parts
// to them.
class RobotHealthTest : public RobotsTest {
  protected:
    // A robot body in trigger contact tests: kinematic body, a hull and a turret with a gun.
    GameObject& Body(Vector3 at) {
        Engine::BuildScope wire(eng());
        auto& root = eng().CreateGameObject("Robot");
        root.transform().SetPosition(at);
        root.AddComponent<Rigidbody>().isKinematic = true;
        auto& hull = eng().CreateGameObject("Hull", &root.transform());
        hull.transform().SetLocalPosition({0, 0.6f, 0});
        hull.AddComponent<BoxCollider>(Vector3{1, 1.2f, 1});
        auto& turret = eng().CreateGameObject("Turret", &root.transform());
        turret.transform().SetLocalPosition({0, 1.3f, 0});
        auto& gun = eng().CreateGameObject("Gun", &turret.transform());
        gun.transform().SetLocalPosition({0, 0, 0.6f});
        auto& label = eng().CreateGameObject("HealthText", &root.transform());
        auto& destroy = root.AddComponent<Robot_Destroy>();
        // Two members differ in the case of one letter: robot_health is the text label,
        // Robot_health the number it shows.
        destroy.robot_health = label.AddComponent<TextMesh>();
        destroy.firedamage = 1;
        destroy.knifedamage = 10;
        return root;
    }
    GameObject& Volume(const char* tag, Vector3 at) {
        auto& v = eng().CreateGameObject(tag);
        v.SetTag(tag);
        v.transform().SetPosition(at);
        v.AddComponent<BoxCollider>(Vector3{2, 2, 2}).isTrigger = true;
        return v;
    }
};

// One second holds 50 physics steps and 60 frames, so a fire loss of 50, give or take 1, rules out
// counting per frame. The two frames before the measurement let the contact begin. The knife takes
// 10 on entry, nothing while the robot stays, and 10 again after it has left for x = 12 and come
// back.
TEST_F(RobotHealthTest, FireHurtsPerPhysicsStepAndKnifePerContact) {
    auto& robot = Body({0, 0, 0});
    auto destroy = robot.GetComponent<Robot_Destroy>();
    auto& fire = Volume("Fire", {0, 1, 0});
    StepFrames(2);
    float before = destroy->Robot_health;
    StepFrames(60);  // one second: 50 physics steps, 60 frames
    EXPECT_NEAR(before - destroy->Robot_health, 50, 1);
    eng().Destroy(fire);
    StepFrames(2);

    float start = destroy->Robot_health;
    Volume("Knife", {6, 1, 0});
    robot.transform().SetPosition({6, 0, 0});
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(destroy->Robot_health, start - 10);  // staying does not hurt again
    robot.transform().SetPosition({12, 0, 0});
    StepFrames(3);
    robot.transform().SetPosition({6, 0, 0});
    StepFrames(3);
    EXPECT_FLOAT_EQ(destroy->Robot_health, start - 20);
}

// Whole numbers show without decimals and fractions without padding. Half a point still lives,
// while exactly 0 dies in the next frame.
TEST_F(RobotHealthTest, HealthShowsAsDefaultNumberTextAndZeroKills) {
    struct Case {
        float health;
        const char* shown;
        bool dies;
    };
    for (Case c : {Case{100, "100", false}, Case{87.5f, "87.5", false}, Case{0.5f, "0.5", false},
                   Case{0, "0", true}}) {
        SCOPED_TRACE(c.shown);
        auto& robot = Body({0, 0, 0});
        Ref<GameObject> ref(robot);
        auto destroy = robot.GetComponent<Robot_Destroy>();
        destroy->Robot_health = c.health;
        auto text = destroy->robot_health;
        StepFrames(1);
        EXPECT_EQ(!ref, c.dies);
        if (!c.dies) {
            EXPECT_EQ(text->text, c.shown);
        }
        if (ref) eng().Destroy(*ref);
        StepFrames(1);
    }
}

// The ragdoll is built with other offsets than the robot: its gun sits at 0.2 where the robot's is
// at 0.6, and its turret at the root instead of 1.3 up. Matching poses after the swap therefore
// come from the robot, part by part and by name. The antenna has no counterpart and keeps its own
// place. The score goes from 4 to 5 and stays there when the ragdoll is removed.
TEST_F(RobotHealthTest, DeathSwapsInAPosedRagdollAndRaisesTheScoreOnce) {
    KeyValueStore::SetInt("Score", 4);
    Prefab ragdoll("RobotRagdoll", [](Engine& e) -> GameObject& {
        auto& root = e.CreateGameObject("RobotRagdoll");
        auto& hull = e.CreateGameObject("Hull", &root.transform());
        hull.transform().SetLocalPosition({0, 0.5f, 0});
        auto& turret = e.CreateGameObject("Turret", &root.transform());
        auto& gun = e.CreateGameObject("Gun", &turret.transform());
        gun.transform().SetLocalPosition({0, 0, 0.2f});
        auto& odd = e.CreateGameObject("Antenna", &root.transform());  // no namesake on the robot
        odd.transform().SetLocalPosition({0, 2, 0});
        root.AddComponent<RobotDeadScript>().destroytime = 1;
        return root;
    });
    auto& robot = Body({3, 0, 2});
    robot.transform().SetRotation(Quaternion::Euler(0, 40, 0));
    Transform& robotTurret = *robot.transform().Find("Turret");
    robotTurret.SetLocalRotation(Quaternion::Euler(-20, 30, 0));
    // Noted before the step, because the robot and its parts are destroyed in it.
    Vector3 gunPose = robotTurret.Find("Gun")->position();
    Quaternion turretPose = robotTurret.rotation();
    auto destroy = robot.GetComponent<Robot_Destroy>();
    destroy->ragdoll = ragdoll;
    destroy->Robot_health = -5;
    Ref<GameObject> ref(robot);

    StepFrames(1);
    EXPECT_FALSE(ref);
    Ref<GameObject> remains = GameObject::Find("RobotRagdoll");
    ASSERT_TRUE(remains);
    Transform& t = remains->transform();
    EXPECT_NEAR(Vector3::Distance(t.position(), {3, 0, 2}), 0, 1e-4f);
    EXPECT_LT(Quaternion::Angle(t.rotation(), Quaternion::Euler(0, 40, 0)), 0.01f);
    EXPECT_LT(Quaternion::Angle(t.Find("Turret")->rotation(), turretPose), 0.01f);
    EXPECT_NEAR(Vector3::Distance(t.Find("Turret/Gun")->position(), gunPose), 0, 1e-4f);
    EXPECT_NEAR(Vector3::Distance(t.Find("Antenna")->localPosition(), {0, 2, 0}), 0, 1e-5f);
    EXPECT_EQ(KeyValueStore::GetInt("Score"), 5);

    StepSeconds(1.2);
    EXPECT_FALSE(GameObject::Find("RobotRagdoll"));
    EXPECT_EQ(KeyValueStore::GetInt("Score"), 5);
}

// The fixture cleared the store, so one death makes the score 1. An unset ragdoll is an accepted
// setup and logs no error.
TEST_F(RobotHealthTest, WithoutARagdollTheRobotJustVanishesAndStillScores) {
    auto& robot = Body({0, 0, 0});
    robot.GetComponent<Robot_Destroy>()->Robot_health = 0;
    Ref<GameObject> ref(robot);
    StepFrames(3);
    EXPECT_FALSE(ref);
    EXPECT_EQ(KeyValueStore::GetInt("Score"), 1);
    EXPECT_EQ(Log::ErrorCount(), 0u);
}

}  // namespace

namespace {

using enemy_tests::DamageCounter;

// A hit takes 30 and the next has to wait a second, so four hits make 120. A robot with a brain
// hurts the player while following and not while patrolling; without a brain nothing holds the gun
// back. The ray's log line appears in all three cases, so no loss does not mean no shot.
TEST_F(RobotsTest, GunHitsHurtAtMostOncePerIntervalAndOnlyFromAFightingRobot) {
    struct Case {
        const char* name;
        bool withBrain, following;
        float expected;  // over 3.05 s: hits at 0, 1, 2 and 3 s
    };
    for (Case c : {Case{"no brain", false, false, 4 * 30}, Case{"patrolling", true, false, 0},
                   Case{"following", true, true, 4 * 30}}) {
        SCOPED_TRACE(c.name);
        auto& counter = player->AddComponent<DamageCounter>();
        PlacePlayer({0, 0, 5});
        auto& robot = eng().CreateGameObject("GunStand");
        robot.transform().SetPosition({0, 1, 0});
        // The brain is disabled, so it neither patrols nor changes the flag itself; the gun goes
        // by its isFollowingPlayer all the same.
        if (c.withBrain) robot.AddComponent<FinalAI>().SetEnabled(false);
        auto& muzzle = eng().CreateGameObject("Muzzle", &robot.transform());
        muzzle.transform().SetLocalPosition({0, 0, 0.5f});
        auto& gun = robot.AddComponent<Robot_Gun>();
        gun.spawn = muzzle.transform();
        gun.Accuracy = 0;
        if (auto brain = robot.GetComponent<FinalAI>()) brain->isFollowingPlayer = c.following;
        StepSeconds(3.05);
        EXPECT_FLOAT_EQ(counter.taken, c.expected);
        EXPECT_GT(Log::Count("hittingggg"), 100u);  // every frame, hurting or not
        Log::Clear();
        eng().Destroy(robot);
        // Removes the component, not the player, so the next case adds a counter that starts from
        // 0.
        eng().Destroy(counter);
        StepFrames(1);
    }
}

// Takes the robot from the game's own template instead of assembling one here, so these tests
// cover how its colliders, sensors, health holder and damage pool are wired together.
class RobotTemplateTest : public RobotsTest {
  protected:
    GameObject& SpawnRobot(Vector3 at, float yaw = 0) {
        return *Instantiate(game::RobotPrefab(), at, Quaternion::Euler(0, yaw, 0));
    }
};

// The fire cube first spans x from 7 to 9, inside the sight sphere but away from the body, and
// must cost nothing. At the body each of the two contacts counts: half a second is 25 steps, 25 ×
// 2 = 50, so 100 falls to about 50. The patrol speed of 0 keeps the robot in place meanwhile.
TEST_F(RobotTemplateTest, FireHurtsOnlyWhereItTouchesTheBodyNotTheSightSphere) {
    Waypoint({0, 0, 0});
    auto& robot = SpawnRobot({0, 0, 0});
    robot.GetComponent<FinalAI>()->patrolSpeed = 0;
    auto destroy = robot.GetComponent<Robot_Destroy>();
    auto& fire = eng().CreateGameObject("Fire");
    fire.SetTag("Fire");
    fire.transform().SetPosition({8, 1, 0});  // inside the 14 m sight sphere
    fire.AddComponent<BoxCollider>(Vector3{2, 2, 2}).isTrigger = true;
    StepSeconds(1);
    EXPECT_FLOAT_EQ(destroy->Robot_health, 100);

    fire.transform().SetPosition({0, 1, 0});
    StepSeconds(0.5);
    EXPECT_NEAR(destroy->Robot_health, 50, 4);  // per step once for the hull, once for the head
}

// At 6 m behind, the player is inside the sight sphere but outside the cone, and overlapping sight
// spheres do not count as a touch, so both robots stay in state 0. At -0.95 the capsule, with its
// radius of 0.4, reaches -0.55 and touches the back, which wakes this robot but not its neighbour.
TEST_F(RobotTemplateTest, TouchedOrShotFromBehindItTurnsToFightButNeighboursDoNotWakeIt) {
    Waypoint({0, 0, 0});
    auto& robot = SpawnRobot({0, 0, 0});
    auto& neighbour = SpawnRobot({4, 0, 0});  // sight spheres overlap, bodies apart
    for (GameObject* r : {&robot, &neighbour}) r->GetComponent<FinalAI>()->patrolSpeed = 0;
    auto brain = robot.GetComponent<FinalAI>();
    PlacePlayer({0, 0, -6});  // behind, outside the sight cone
    StepSeconds(0.5);
    EXPECT_EQ(brain->state, 0);
    EXPECT_EQ(neighbour.GetComponent<FinalAI>()->state, 0);

    PlacePlayer({0, 0, -0.95f});  // bumps into its back
    StepSeconds(0.2);
    EXPECT_EQ(brain->state, 1);
    EXPECT_TRUE(brain->isFollowingPlayer);
    EXPECT_EQ(neighbour.GetComponent<FinalAI>()->state, 0);

    // The player is moved far off first, so the shot alone wakes the neighbour. No frame is
    // stepped between the message and the checks: waking and the loss of 10 happen while the
    // message is delivered.
    PlacePlayer({0, 0, -30});
    neighbour.transform().Find("RobotHull")->gameObject().SendMessageUpwards("Damage", 10.0f);
    EXPECT_EQ(neighbour.GetComponent<FinalAI>()->state, 1);
    EXPECT_FLOAT_EQ(neighbour.GetComponent<game::DamageManager>()->hitpoints, 90);
}

}  // namespace
