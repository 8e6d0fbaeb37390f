// Wandering enemies: the creeper's sight, chase and attack, hit reaction, hurt sounds, death
// push and wander targets; the trooper's clear-ray watch and root-motion walk.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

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
#include "engine/physics/raycast.h"
#include "engine/physics/rigidbody.h"
#include "game/enemies/wandering_enemies.h"
#include "game/scenes/enemy_templates.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using game::creeper;
using game::TrooperNPC;
using game::WanderingEnemy;

using enemy_tests::DamageCounter;

// The samples are 50 at 1000 per second, so the clip ends within one 0.1 s step of the hurt-sound
// test, yet is still playing when a second hit lands in the same frame.
std::shared_ptr<const AudioClip> Clip(const std::string& name) {
    return std::make_shared<AudioClip>(name, 1000, 1, std::vector<float>(50, 0.1f));  // 50 ms
}

float Yaw(const Transform& t) {
    return t.eulerAngles().y;
}

// The player starts 35 ahead of the origin, beyond the 25 at which a creeper no longer gives
// chase, so a test that never moves it sees plain wandering. The counter sits on the player's own
// object and goes when that object is destroyed.
class WanderingEnemiesTest : public testing_support::EngineTest {
  protected:
    WanderingEnemiesTest() {
        enemy_tests::BuildFlatArena(eng(), 80);
        player = &enemy_tests::BuildPlayerCapsule(eng(), {0, 0, 35});
        counter = &player->AddComponent<DamageCounter>();
    }

    // Builds an enemy of type T with the parts it looks up. The animator graph has to declare the
    // parameters the tests read back, and the default zero root velocity means the walk state does
    // not move the enemy by itself.
    template <class T>
    T& Enemy(Vector3 at, Vector3 rootVelocity = {}) {
        // The scope stays open until the function returns, so the radius, timer, sounds and prefab
        // set after AddComponent are in place before it closes.
        Engine::BuildScope wire(eng());
        auto& root = eng().CreateGameObject("Wanderer");
        root.transform().SetPosition(at);
        root.AddComponent<NavMeshAgent>();
        auto graph = std::make_shared<AnimatorController>("Wanderer");
        graph->AddFloat("speed").AddBool("gethit").AddBool("attack");
        graph->AddState("Walk").rootVelocity = rootVelocity;
        auto& animator = root.AddComponent<Animator>();
        animator.SetController(graph);
        root.AddComponent<AudioSource>().playOnAwake = false;
        auto& enemy = root.AddComponent<T>();
        enemy.wanderRadius = 6;
        // Far longer than any test here steps, so an enemy keeps its first wander target unless a
        // test lowers the timer.
        enemy.wanderTimer = 100;
        enemy.hurtSounds = {Clip("a"), Clip("b")};
        enemy.spawnobject = Prefab(
            "Remains", [](Engine& e) -> GameObject& { return e.CreateGameObject("Remains"); });
        return enemy;
    }

    // Moving a transform does not by itself move the collider that raycasts see, so the change is
    // pushed to physics before the next query.
    void PlacePlayer(Vector3 at) {
        player->transform().SetPosition(at);
        Physics::SyncTransforms();
    }

    // A slab 6 wide, 3 high and 0.3 thick, centred on the given point. With y at 1.5 it stands
    // from the ground up to 3. Rotating it afterwards needs another SyncTransforms.
    GameObject& Wall(Vector3 at) {
        auto& wall = eng().CreateGameObject("Wall");
        wall.transform().SetPosition(at);
        wall.AddComponent<BoxCollider>().size = {6, 3, 0.3f};
        Physics::SyncTransforms();
        return wall;
    }

    GameObject* player = nullptr;
    DamageCounter* counter = nullptr;
};

// Each case gets a fresh creeper at the origin, facing +Z, and judges it after a single frame,
// before it has walked far enough to change the distances.
TEST_F(WanderingEnemiesTest, CreeperChasesWhatItSeesAndStopsToAttackAtArmsLength) {
    struct Case {
        const char* name;
        Vector3 playerAt;
        bool chases, attacks;
    };
    // Gives the player x = 9.40 and z = 3.42, still 10 away. The distance matches the first case,
    // so the angle alone makes the difference.
    const float off70 = 70 * Mathf::Deg2Rad;
    // The rows at 1.4 and 1.6 bracket the attack distance, while those at 10 and 25 bracket the
    // sight range. An attacking creeper is not chasing, so both flags are never true together.
    const Case cases[] = {
        {"10 ahead", {0, 0, 10}, true, false},
        {"25 ahead", {0, 0, 25}, false, false},
        {"70 degrees off", {10 * std::sin(off70), 0, 10 * std::cos(off70)}, false, false},
        {"1.4 ahead", {0, 0, 1.4f}, false, true},
        {"1.6 ahead", {0, 0, 1.6f}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacePlayer(c.playerAt);
        creeper& enemy = Enemy<creeper>({0, 0, 0});
        StepFrames(1);
        auto agent = enemy.GetComponent<NavMeshAgent>();
        auto anim = enemy.GetComponent<Animator>();
        EXPECT_EQ(anim->GetBool("attack"), c.attacks);
        EXPECT_EQ(agent->isStopped, c.attacks);
        if (!c.attacks) {
            EXPECT_FLOAT_EQ(agent->speed, c.chases ? enemy.runspeed : enemy.walkspeed);
            const Vector3 goal = agent->destination();
            // Compared on the ground plane, as height does not matter here. A wander goal lies
            // within about 6 of the origin and these players stand 10 or 25 away, so it cannot
            // come within 0.3 of them by chance.
            const float toPlayer = std::hypot(goal.x - c.playerAt.x, goal.z - c.playerAt.z);
            EXPECT_EQ(toPlayer < 0.3f, c.chases);
        }
        // Destruction takes effect as the next frame runs, so the step keeps this creeper out of
        // the following case.
        eng().Destroy(enemy.gameObject());
        StepFrames(1);
    }
}

// The player is 35 away, far past arm's length, and the event still costs it 50: the blow itself
// does not measure distance. After the player is destroyed its counter must not be read, so the
// second half looks at the log instead.
TEST_F(WanderingEnemiesTest, BlowsComeFromTheAttackEventAndNeedAPlayer) {
    creeper& enemy = Enemy<creeper>({0, 0, 0});
    StepFrames(1);
    enemy.gameObject().SendMessage("Attack");
    EXPECT_FLOAT_EQ(counter->taken, 50);
    eng().Destroy(*player);
    StepFrames(1);
    enemy.Attack();  // no player: nothing happens
    StepFrames(1);
    EXPECT_EQ(Log::ErrorCount(), 0u);
}

// Both hits count towards the damage, 100 - 10 - 15 = 75, but they share one reaction: the flag
// goes up in the next frame and down in the one after, rather than staying up for two frames.
TEST_F(WanderingEnemiesTest, TwoHitsInOneFrameRaiseGetHitForOneFrame) {
    creeper& enemy = Enemy<creeper>({0, 0, 0});
    StepFrames(2);
    auto anim = enemy.GetComponent<Animator>();
    EXPECT_FALSE(anim->GetBool("gethit"));
    enemy.gameObject().SendMessage("Damage", 10.0f);
    enemy.gameObject().SendMessage("Damage", 15.0f);
    EXPECT_FLOAT_EQ(enemy.hitpoints, 75);
    StepFrames(1);
    EXPECT_TRUE(anim->GetBool("gethit"));
    StepFrames(1);
    EXPECT_FALSE(anim->GetBool("gethit"));
}

// With two clips the no-repeat rule forces strict alternation, b, a, b and so on; with three it
// leaves a choice, so neighbours in the list are compared instead of a fixed sequence.
TEST_F(WanderingEnemiesTest, HurtSoundsNeverRepeatTheOneJustPlayed) {
    for (int clips : {2, 3}) {
        SCOPED_TRACE(clips);
        creeper& enemy = Enemy<creeper>({0, 0, 0});
        if (clips == 3) enemy.hurtSounds = {Clip("a"), Clip("b"), Clip("c")};
        auto audio = enemy.GetComponent<AudioSource>();
        StepFrames(1);
        enemy.Damage(1);
        enemy.Damage(1);  // while the first sound plays: no second sound
        // 98 rather than 99 shows that the second hit still hurts although it makes no sound.
        EXPECT_FLOAT_EQ(enemy.hitpoints, 98);
        std::vector<std::string> played{audio->clip()->name()};
        // Twelve more hits of 1 bring the total to 14 of 100, so the creeper stays alive
        // throughout. The 0.1 s step lets the previous clip finish, since a hit during playback
        // would start no new one.
        for (int i = 0; i < 12; ++i) {
            StepSeconds(0.1);
            enemy.Damage(1);
            played.push_back(audio->clip()->name());
            EXPECT_GE(audio->pitch, 0.9f);
            EXPECT_LE(audio->pitch, 1.0f);
        }
        for (std::size_t i = 1; i < played.size(); ++i) EXPECT_NE(played[i], played[i - 1]);
        if (clips == 2) {
            EXPECT_EQ(played.front(), "b");
        }
        eng().Destroy(enemy.gameObject());
        StepFrames(1);
    }
}

// The creeper stands at (6, 0, 6), and two crates wait about 8.5 apart, one beside the origin and
// one beside the hit point. Whichever is pushed tells where the push was centred.
TEST_F(WanderingEnemiesTest, DeathLeavesRemainsAndPushesBodiesAroundTheLastHitPoint) {
    struct Case {
        const char* name;
        bool hitvectorSent;
    };
    for (Case c :
         {Case{"no hitvector: around the origin", false}, Case{"around the last hit", true}}) {
        SCOPED_TRACE(c.name);
        creeper& enemy = Enemy<creeper>({6, 0, 6});
        auto crate = [&](Vector3 at) -> Rigidbody& {
            auto& box = eng().CreateGameObject("Crate");
            box.transform().SetPosition(at);
            box.AddComponent<BoxCollider>(Vector3{0.4f, 0.4f, 0.4f});
            auto& body = box.AddComponent<Rigidbody>();
            // Without gravity the crate out of reach keeps zero velocity, so any movement comes
            // from the death push.
            body.useGravity = false;
            return body;
        };
        // Both crates sit 0.5 along +X from their possible centre, (0, 0, 0) or (6, 1, 6), which
        // is why the check below can look at x alone.
        Rigidbody& nearOrigin = crate({0.5f, 0.3f, 0});
        Rigidbody& nearHit = crate({6.5f, 1, 6});
        StepFrames(2);
        // The hit point has to arrive before the damage, because 150 against 100 hit points kills
        // at once.
        if (c.hitvectorSent) enemy.gameObject().SendMessageUpwards("hitvector", Vector3{6, 1, 6});
        enemy.Damage(150);
        // Taken while the creeper still exists. The plain reference dangles after the frames
        // below, whereas the Ref turns false.
        Ref<GameObject> ref(enemy.gameObject());
        StepFrames(2);
        EXPECT_FALSE(ref);
        EXPECT_TRUE(GameObject::Find("Remains"));
        Rigidbody& pushed = c.hitvectorSent ? nearHit : nearOrigin;
        Rigidbody& still = c.hitvectorSent ? nearOrigin : nearHit;
        EXPECT_GT(pushed.velocity().x, 1.0f);  // away from the centre, along +X
        EXPECT_NEAR(still.velocity().magnitude(), 0, 1e-3f);
        eng().Destroy(nearOrigin.gameObject());
        eng().Destroy(nearHit.gameObject());
        // Remains left lying would satisfy the Find of the next case even if that death dropped
        // none.
        eng().Destroy(*GameObject::Find("Remains"));
        StepFrames(1);
    }
}

// Both creepers pick a target in their first frame. After that the timer of 100 holds the slow one
// to it, while a timer of 0 gives the eager one a new target each frame.
TEST_F(WanderingEnemiesTest, WanderTargetsComeAtOnceThenWhenTheTimerRunsOut) {
    creeper& slow = Enemy<creeper>({-10, 0, 0});
    creeper& eager = Enemy<creeper>({10, 0, 0});
    eager.wanderTimer = 0;
    StepFrames(1);
    auto slowAgent = slow.GetComponent<NavMeshAgent>();
    const Vector3 first = slowAgent->destination();
    EXPECT_LE(Vector3::Distance(first, {-10, 0, 0}), slow.wanderRadius + 0.2f);
    // A distance above zero shows that a target was really chosen, not that the destination still
    // equals the starting spot.
    EXPECT_GT(Vector3::Distance(first, {-10, 0, 0}), 0.01f);
    std::set<float> eagerTargets;
    for (int i = 0; i < 5; ++i) {
        StepFrames(1);
        eagerTargets.insert(eager.GetComponent<NavMeshAgent>()->destination().x);
        EXPECT_EQ(slowAgent->destination(), first);
    }
    // A set drops equal values, so a size of 5 means that no two of the five frames gave the same
    // x.
    EXPECT_EQ(eagerTargets.size(), 5u);
}

// Expected turns are worked out for 60 frames a second: 3 frames x 50 x 2 / 60 = 5 degrees to the
// right, and with the right side blocked as well 3 x -100 x 2 / 60 = -10.
TEST_F(WanderingEnemiesTest, FeelersTurnAwayFromAWallOnlyOnTheMaskedLayers) {
    struct Case {
        const char* name;
        int mask;
        bool wallOnTheRight;
        float degreesPerFrame;  // before the 2 x frame time scaling
        bool autoRotation;
    };
    const Case cases[] = {
        {"ahead: turn right", 1 << kLayerDefault, false, 50, true},
        {"ahead and right: turn left twice", 1 << kLayerDefault, true, -100, false},
        {"empty mask: feelers never hit", 0, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& ahead = Wall({0, 1.5f, 1.5f});
        GameObject* side = nullptr;
        if (c.wallOnTheRight) {
            // Turned by 90 degrees, the 6 wide slab runs along z from -5 to 1 with its near face
            // at x = 1.35, so it closes the right side beside the creeper.
            side = &Wall({1.5f, 1.5f, -2});
            side->transform().SetRotation(Quaternion::Euler(0, 90, 0));
            Physics::SyncTransforms();
        }
        creeper& enemy = Enemy<creeper>({0, 0, 0});
        enemy.mask = c.mask;
        // Standing still keeps the distance to the walls constant, so the same feelers hit in all
        // the measured frames.
        enemy.walkspeed = 0;
        StepFrames(1);
        const float before = Yaw(enemy.transform());
        StepFrames(3);
        // The signed shortest difference: a left turn from 0 to 350 reads as -10, not 350.
        const float turned = Mathf::DeltaAngle(before, Yaw(enemy.transform()));
        EXPECT_NEAR(turned, 3 * c.degreesPerFrame * 2.0f / 60.0f, 0.5f);
        EXPECT_EQ(enemy.GetComponent<NavMeshAgent>()->updateRotation, c.autoRotation);
        eng().Destroy(enemy.gameObject());
        eng().Destroy(ahead);
        if (side != nullptr) eng().Destroy(*side);
        StepFrames(1);
    }
}

TEST_F(WanderingEnemiesTest, TrooperWatchesAlongAClearRayAndWandersWhenAWallBlocksIt) {
    for (bool wallBetween : {true, false}) {
        SCOPED_TRACE(wallBetween ? "wall" : "clear");
        // The line from the trooper to the player passes x = 3.2 at z = 9, well inside the slab,
        // which covers x from 0 to 6.
        GameObject* wall = wallBetween ? &Wall({3, 1.5f, 9}) : nullptr;
        PlacePlayer({6, 0, 17});  // 19 away, 20 degrees off the trooper's forward axis
        TrooperNPC& trooper = Enemy<TrooperNPC>({0, 0, 0});
        trooper.mask = 1 << kLayerDefault;
        StepFrames(1);
        auto agent = trooper.GetComponent<NavMeshAgent>();
        EXPECT_EQ(agent->isStopped, !wallBetween);
        EXPECT_EQ(trooper.lookWeight(), wallBetween ? 0 : 1);
        EXPECT_EQ(agent->updateRotation, wallBetween);
        if (!wallBetween) {
            trooper.walkspeed = 0;
            // Watching begins within one frame, but turning the body towards the player takes
            // time. The height difference is dropped below so that only the heading is compared.
            StepSeconds(2);
            Vector3 toPlayer = player->transform().position() - trooper.transform().position();
            toPlayer.y = 0;
            EXPECT_LT(Vector3::Angle(trooper.transform().forward(), toPlayer), 3.0f);
            EXPECT_FLOAT_EQ(trooper.GetComponent<Animator>()->lookAt().weight, 1);
        }
        eng().Destroy(trooper.gameObject());
        if (wall != nullptr) eng().Destroy(*wall);
        StepFrames(1);
    }
}

// The walk state moves 1.5 a second, so one second covers about 1.5. The length of the position is
// used because the wander target may lie in any direction.
TEST_F(WanderingEnemiesTest, TrooperWalksByRootMotion) {
    TrooperNPC& trooper = Enemy<TrooperNPC>({0, 0, 0}, {0, 0, 1.5f});
    StepSeconds(1);
    const float walked = trooper.transform().position().magnitude();
    EXPECT_NEAR(walked, 1.5f, 0.2f);
    EXPECT_FLOAT_EQ(trooper.GetComponent<Animator>()->GetFloat("speed"), trooper.walkspeed);
    EXPECT_FLOAT_EQ(trooper.lookWeight(), 0);
}

}  // namespace

namespace {

// Nothing here calls Attack: the blows have to come from the template's own animation. At least
// 100 taken means two or more blows of 50, and a remainder of 0 means that no other amount was
// dealt.
TEST_F(WanderingEnemiesTest, TheCreeperTemplateStrikesThroughItsAttackClip) {
    PlacePlayer({0, 0, 6});
    Instantiate(game::CreeperPrefab(), Vector3{0, 0, 0}, Quaternion::identity());
    StepSeconds(4);  // runs up, then swings every 1.2 s
    EXPECT_GE(counter->taken, 100);
    EXPECT_EQ(static_cast<int>(counter->taken) % 50, 0);
    EXPECT_EQ(Log::ErrorCount(), 0u);
}

TEST_F(WanderingEnemiesTest, TheTrooperTemplateWandersAndStopsToWatch) {
    PlacePlayer({0, 0, 35});
    auto* trooper = Instantiate(game::TrooperPrefab(), Vector3{0, 0, 0}, Quaternion::identity());
    StepSeconds(3);
    EXPECT_GT(trooper->transform().position().magnitude(), 1.0f);  // walked off somewhere
    // Placed from the trooper's current position and heading, since where it wandered to is not
    // known in advance. The player ends up 8 straight ahead of it.
    PlacePlayer(trooper->transform().position() + trooper->transform().forward() * 8);
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(trooper->GetComponent<TrooperNPC>()->lookWeight(), 1);
    EXPECT_EQ(counter->taken, 0);
    EXPECT_EQ(Log::ErrorCount(), 0u);
}

}  // namespace
