// The soldier: distance bands of its state machine, the sight cone and ray on its sphere
// trigger, and the ray shots with their countdown and damage.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "enemy_arena.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_build_input.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"
#include "game/enemies/soldier_ai.h"
#include "game/level/game_master.h"
#include "game/player/player_controller.h"
#include "game/scenes/enemy_templates.h"
#include "game/scenes/player_rig.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using game::GameMaster;
using game::SoldierAI;

// Shared by the soldier's trigger in Soldier() and the test that walks the player out of it. The
// resting place at z = 35 lies well outside, so a new soldier starts with no contact.
constexpr float kTriggerRadius = 16;

// gtest builds a fresh fixture for each test, so the arena, player and GameMaster exist before a
// test calls Soldier(). The soldier is left to the test because several of them build one per
// table row.
class SoldierTest : public testing_support::EngineTest {
  protected:
    SoldierTest() {
        enemy_tests::BuildFlatArena(eng(), 80);
        Engine::BuildScope wire(eng());
        // Out of reach until a test moves it.
        player = &enemy_tests::BuildPlayerCapsule(eng(), {0, 0, 35});
        player->SetLayer(game::kSoldierSightLayer);
        body = &player->AddComponent<game::playercontroller>();
        body->SetEnabled(false);  // only its hit points are wanted

        auto& masterObject = eng().CreateGameObject("GameMaster");
        master = &masterObject.AddComponent<GameMaster>();
        master->SetEnabled(false);
        master->player = *player;
        // The points stand one unit apart from x = -11.5 to 11.5 along z = -12. With 24 of them,
        // every index the first draw can give is valid.
        for (int i = 0; i < 24; ++i) {  // the first draw may pick any of 0..22
            auto& point = eng().CreateGameObject("Waypoint");
            point.transform().SetPosition({-11.5f + static_cast<float>(i), 0, -12});
            master->EnemyWaypoints.emplace_back(point.transform());
        }
    }
    // isFiring is static and outlives the fixture. Without this reset, a test that set it would
    // pass the wide sight cone on to the next one.
    ~SoldierTest() override { GameMaster::isFiring = false; }

    // A soldier at the origin facing +Z, its muzzle level with the player's chest.
    SoldierAI& Soldier() {
        // Every call makes another object named "Soldier" at the origin, so a test that loops must
        // destroy the old one first. The component's references are assigned by hand here, as no
        // prefab supplies them.
        Engine::BuildScope wire(eng());
        auto& root = eng().CreateGameObject("Soldier");
        root.SetLayer(kLayerIgnoreRaycast);
        root.AddComponent<Rigidbody>().isKinematic = true;
        auto& agent = root.AddComponent<NavMeshAgent>();
        auto& animator = root.AddComponent<Animator>();
        auto graph = std::make_shared<AnimatorController>("Soldier");
        // These are the three flags DistanceBandsPickTheState reads back; the controller needs no
        // real transitions for that.
        graph->AddBool("StandPatrol").AddBool("CanWalk").AddBool("CanTurn").AddState("Idle");
        animator.SetController(graph);
        root.AddComponent<SphereCollider>(kTriggerRadius).isTrigger = true;
        auto& audio = root.AddComponent<AudioSource>();
        // Keeps the source silent until a shot, so that isPlaying() in the damage test tells of
        // firing and not of start-up.
        audio.playOnAwake = false;
        auto& headNode = eng().CreateGameObject("Head", &root.transform());
        headNode.transform().SetLocalPosition({0, 1.6f, 0});
        auto& muzzle = eng().CreateGameObject("Muzzle", &root.transform());
        muzzle.transform().SetLocalPosition({0, 1.3f, 0.6f});
        auto& flash = eng().CreateGameObject("MuzzleFlash", &muzzle.transform());
        // Starts inactive so that a later activeSelf() of true can only come from a shot.
        flash.SetActive(false);

        auto& soldier = root.AddComponent<SoldierAI>();
        soldier.nav = agent;
        soldier.animatorController = animator;
        soldier.head = headNode.transform();
        soldier.BulletSpawnPoint = muzzle.transform();
        soldier._MuzzleFlash = flash;
        soldier.Accuracy = 0;
        // The parentheses matter: they make 300 samples of 0.1, where braces would make a clip of
        // just two samples.
        soldier.FireSound =
            std::make_shared<AudioClip>("shot", 1000, 1, std::vector<float>(300, 0.1f));
        return soldier;
    }

    // Moving the transform alone may leave the collider behind until the next physics step. The
    // sync lets rays and triggers meet the player at the new place at once.
    void PlacePlayer(Vector3 at) {
        player->transform().SetPosition(at);
        Physics::SyncTransforms();
    }

    // Borrowed pointers, set in the constructor; the fixture never deletes what they point to.
    GameObject* player = nullptr;
    game::playercontroller* body = nullptr;
    GameMaster* master = nullptr;
};

// Found players at 8 switch a patrolling soldier to shooting and at 12 to running. At 9 and at 20
// the state stays as it was, which is why 9 appears with two different starting states.
TEST_F(SoldierTest, DistanceBandsPickTheState) {
    struct Case {
        int stateBefore;
        float distance;
        int stateAfter;
    };
    const Case cases[] = {
        {SoldierAI::kPatrolling, 12, SoldierAI::kRunning},
        {SoldierAI::kRunning, 9, SoldierAI::kRunning},
        {SoldierAI::kStandShooting, 9, SoldierAI::kStandShooting},
        {SoldierAI::kPatrolling, 8, SoldierAI::kStandShooting},
        {SoldierAI::kPatrolling, 20, SoldierAI::kPatrolling},
        {SoldierAI::kRunning, 20, SoldierAI::kRunning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stateBefore) + " at " + std::to_string(c.distance));
        PlacePlayer({0, 0, 35});
        SoldierAI& soldier = Soldier();
        soldier.patrolSpeed = 0;  // stay at the origin
        // Lets the new component run its first frame before the state is overwritten, so that
        // start-up work cannot undo the row's setup.
        StepFrames(1);
        // Set by hand to leave sight out of this test; the rows at 20 lie outside the trigger and
        // could not be found otherwise.
        soldier.PlayerFound = true;
        soldier.StateOfSoldier = c.stateBefore;
        PlacePlayer({0, 0, c.distance});
        StepFrames(1);
        EXPECT_EQ(soldier.StateOfSoldier, c.stateAfter);
        EXPECT_NEAR(soldier.distanceWithPlayer, c.distance, 0.1f);
        auto anim = soldier.animatorController;
        // Exactly one of the three flags may be true after each row, so a flag left over from the
        // earlier state fails too.
        EXPECT_EQ(anim->GetBool("CanWalk"), c.stateAfter == SoldierAI::kRunning);
        EXPECT_EQ(anim->GetBool("CanTurn"), c.stateAfter == SoldierAI::kStandShooting);
        EXPECT_EQ(anim->GetBool("StandPatrol"), c.stateAfter == SoldierAI::kPatrolling);
        eng().Destroy(soldier.gameObject());
        StepFrames(1);
    }
}

TEST_F(SoldierTest, PatrolsWaypointsUntilFoundAndRunsAtRunningSpeed) {
    SoldierAI& soldier = Soldier();
    StepFrames(1);
    EXPECT_GE(soldier.currentWaypoint(), 0);
    EXPECT_LT(soldier.currentWaypoint(), 23);
    StepSeconds(1);
    EXPECT_EQ(soldier.StateOfSoldier, SoldierAI::kPatrolling);
    EXPECT_FLOAT_EQ(soldier.nav->speed, soldier.patrolSpeed);

    soldier.PlayerFound = true;
    // The soldier has been walking for a second, so the distance is measured from where it is now.
    // 12.5 falls in the band that starts a run.
    PlacePlayer(soldier.transform().position() + Vector3{0, 0, 12.5f});
    StepFrames(2);
    EXPECT_EQ(soldier.StateOfSoldier, SoldierAI::kRunning);
    EXPECT_FLOAT_EQ(soldier.nav->speed, soldier.runningSpeed);
    EXPECT_FALSE(soldier.nav->isStopped);
}

// The cone is a full angle, so half of it counts on each side: 210 reaches 105 degrees, 220
// reaches 110 and 360 reaches 180. A player at 108 is therefore missed at first contact and seen
// once the cone has widened, while 150 needs the firing cone.
TEST_F(SoldierTest, SightConeStartsAsConfiguredThenWidensWithFiring) {
    struct Case {
        const char* name;
        float degreesOff;
        bool firing;
        int playerLayer;
        bool foundAtFirstContact, foundLater;
        float cone;
    };
    const Case cases[] = {
        {"inside 210", 100, false, game::kSoldierSightLayer, true, true, 220},
        {"between 210 and 220", 108, false, game::kSoldierSightLayer, false, true, 220},
        {"behind, not firing", 150, false, game::kSoldierSightLayer, false, false, 220},
        {"behind, firing", 150, true, game::kSoldierSightLayer, false, true, 360},
        {"ahead, off the sight layer", 0, false, kLayerDefault, false, false, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameMaster::isFiring = c.firing;
        player->SetLayer(c.playerLayer);
        PlacePlayer({0, 0, 35});
        SoldierAI& soldier = Soldier();
        soldier.DetectRange = soldier.FiringRange = soldier.stopingRange = 0;  // keep patrolling
        soldier.patrolSpeed = 0;  // and stay put, facing +Z
        StepFrames(1);
        // The angle runs from +Z towards +X on a circle of radius 6. For 100 degrees the player
        // stands at about (5.9, 0, -1.0), slightly behind the soldier's shoulder.
        const float r = Mathf::Deg2Rad * c.degreesOff;
        PlacePlayer({6 * std::sin(r), 0, 6 * std::cos(r)});
        // Stops at the first frame that changes the cone, before a second contact can use the
        // wider one. Contacts come with physics steps, which need not fall in every frame, hence
        // up to ten tries.
        for (int i = 0; i < 10 && soldier.fieldOfViewAngle == 210; ++i) StepFrames(1);
        EXPECT_EQ(soldier.PlayerFound, c.foundAtFirstContact);
        StepSeconds(0.3);
        EXPECT_EQ(soldier.PlayerFound, c.foundLater);
        EXPECT_FLOAT_EQ(soldier.fieldOfViewAngle, c.cone);
        EXPECT_EQ(Log::Count("Player Entered in Raycast") > 0, c.foundLater);
        // The log outlasts the row, so a sighting left in it would count for the next one.
        Log::Clear();
        eng().Destroy(soldier.gameObject());
        StepFrames(1);
    }
}

TEST_F(SoldierTest, LeavingTheTriggerDropsBackToPatrolNextFrame) {
    SoldierAI& soldier = Soldier();
    PlacePlayer({0, 0, 5});
    StepSeconds(0.5);
    ASSERT_TRUE(soldier.PlayerFound);
    EXPECT_EQ(soldier.StateOfSoldier, SoldierAI::kStandShooting);
    EXPECT_TRUE(soldier.nav->isStopped);

    PlacePlayer({0, 0, kTriggerRadius + 4});
    // The exit is noticed by physics within a few frames. Stopping right then lets the single
    // frame below show that the state follows one frame later.
    for (int i = 0; i < 5 && soldier.PlayerFound; ++i) StepFrames(1);
    ASSERT_FALSE(soldier.PlayerFound);
    StepFrames(1);
    EXPECT_EQ(soldier.StateOfSoldier, SoldierAI::kPatrolling);
    EXPECT_FALSE(soldier.nav->isStopped);
    EXPECT_FALSE(soldier._MuzzleFlash->activeSelf());
}

// The countdown stays at 1 while running and starts only in the shooting band. From there the
// checks fall at 0.95 s, 1.05 s and 1.55 s, which is before the first shot, after it and after the
// second.
TEST_F(SoldierTest, ShotsComeAfterOneSecondOfShootingThenEveryHalfSecond) {
    SoldierAI& soldier = Soldier();
    soldier.PlayerFound = true;
    // Holds the soldier at 12, or it would run into the shooting band and start the countdown
    // early.
    soldier.runningSpeed = 0;
    PlacePlayer({0, 0, 12});  // running: the countdown waits
    StepSeconds(2);
    ASSERT_EQ(soldier.StateOfSoldier, SoldierAI::kRunning);
    EXPECT_FLOAT_EQ(soldier.totalTimeForRayCast, 1);

    PlacePlayer({0, 0, 5});
    const float start = body->hitpoints;
    StepSeconds(0.95);
    EXPECT_FLOAT_EQ(body->hitpoints, start);
    StepSeconds(0.1);
    EXPECT_FLOAT_EQ(body->hitpoints, start - 100);
    EXPECT_TRUE(soldier._MuzzleFlash->activeSelf());
    EXPECT_EQ(Log::Count("hittingggg"), 1u);
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(body->hitpoints, start - 200);
}

// A shot costs the player 50 whatever it strikes, 100 when it strikes the player; a miss costs
// nothing but still sounds.
TEST_F(SoldierTest, ShotDamageDependsOnWhatTheRayStrikes) {
    struct Case {
        const char* name;
        bool wall, facingAway;
        float damagePerShot;
    };
    for (Case c : {Case{"player", false, false, 100}, Case{"wall", true, false, 50},
                   Case{"sky", false, true, 0}}) {
        SCOPED_TRACE(c.name);
        body->hitpoints = 1000;
        PlacePlayer({0, 0, 5});
        SoldierAI& soldier = Soldier();
        soldier.DetectRange = soldier.FiringRange = soldier.stopingRange = 0;  // keep the state
        soldier.StateOfSoldier = SoldierAI::kRunningShooting;
        soldier.PlayerFound = true;
        // Stops the agent from moving or turning the soldier, so the muzzle keeps the direction
        // chosen for the row.
        soldier.nav->speed = 0;
        soldier.nav->updateRotation = false;
        // Turned a quarter to the side and tilted up 30 degrees, the ray passes the player and
        // rises away from the floor.
        if (c.facingAway) soldier.transform().SetRotation(Quaternion::Euler(-30, 90, 0));
        GameObject* wall = nullptr;
        if (c.wall) {
            wall = &eng().CreateGameObject("Wall");
            // The wall fills z 2.85 to 3.15 and heights 0 to 3, between the muzzle at z = 0.6 and
            // the player at 5, so it takes every ray.
            wall->transform().SetPosition({0, 1.5f, 3});
            wall->AddComponent<BoxCollider>().size = {4, 3, 0.3f};
            wall->AddComponent<Rigidbody>().isKinematic = true;
        }
        StepSeconds(2.05);  // shots at 1 s, 1.5 s and 2 s
        // Three shots leave 700 for the player, 850 for the wall and 1000 for the sky.
        EXPECT_FLOAT_EQ(body->hitpoints, 1000 - 3 * c.damagePerShot);
        EXPECT_TRUE(soldier.audioSource->isPlaying());
        EXPECT_EQ(Log::Count("hittingggg"), c.damagePerShot > 0 ? 3u : 0u);
        Log::Clear();
        eng().Destroy(soldier.gameObject());
        if (wall != nullptr) eng().Destroy(*wall);
        StepFrames(1);
    }
}

TEST_F(SoldierTest, TurnToPatrollingForcesStateOneAfterTwoSeconds) {
    SoldierAI& soldier = Soldier();
    soldier.isTurnSoldierToPatrolling = true;
    soldier.PlayerFound = true;
    soldier.StateOfSoldier = SoldierAI::kStandShooting;
    // 9.5 lies between the shooting and running bands, so distance cannot change the state and
    // only the two-second timer can.
    PlacePlayer({0, 0, 9.5f});  // a band that keeps the state
    StepSeconds(1.9);
    EXPECT_EQ(soldier.StateOfSoldier, SoldierAI::kStandShooting);
    StepSeconds(0.2);
    EXPECT_EQ(soldier.StateOfSoldier, SoldierAI::kPatrolling);
}

}  // namespace

namespace {

TEST_F(SoldierTest, TheSoldierTemplateSeesThePlayerLayerAndShootsUntilItDies) {
    // The prefab looks for the player on this layer, not on the one the fixture sets for
    // hand-built soldiers.
    player->SetLayer(game::kLayerPlayer);
    auto* soldier = Instantiate(game::SoldierPrefab(), Vector3{0, 0, 0}, Quaternion::identity());
    auto brain = soldier->GetComponent<SoldierAI>();
    brain->patrolSpeed = 0;
    StepFrames(1);
    PlacePlayer({0, 0, 7});
    StepSeconds(2.1);
    EXPECT_TRUE(brain->PlayerFound);
    EXPECT_EQ(brain->StateOfSoldier, SoldierAI::kStandShooting);
    // An upper bound, because sight must come first and a third shot may or may not fall within
    // the 2.1 s.
    EXPECT_LE(body->hitpoints, 1000 - 2 * 100);

    // A head shot through the body parts takes the DamageManager down.
    soldier->transform().Find("SoldierHead")->gameObject().SendMessageUpwards("Damage", 40.0f);
    // The message climbs from the head to its ancestors; the frames then let the soldier be
    // removed and its remains appear.
    StepFrames(2);
    EXPECT_FALSE(GameObject::Find("Soldier"));
    EXPECT_TRUE(GameObject::Find("SoldierRemains"));
    EXPECT_EQ(Log::ErrorCount(), 0u);
}

TEST_F(SoldierTest, WallsHideThePlayerFromTheSoldierTemplate) {
    player->SetLayer(game::kLayerPlayer);
    auto& wall = eng().CreateGameObject("Wall");
    wall.transform().SetPosition({0, 1.5f, 4});
    // Covers z 3.85 to 4.15 and x -3 to 3, across the straight line to the player at 7. The
    // previous test finds a player at that distance, so the wall makes the difference.
    wall.AddComponent<BoxCollider>().size = {6, 3, 0.3f};
    auto* soldier = Instantiate(game::SoldierPrefab(), Vector3{0, 0, 0}, Quaternion::identity());
    soldier->GetComponent<SoldierAI>()->patrolSpeed = 0;
    PlacePlayer({0, 0, 7});
    StepSeconds(1);
    EXPECT_FALSE(soldier->GetComponent<SoldierAI>()->PlayerFound);
}

}  // namespace
