/*
 * Exercises how damage messages reach hitpoints and what a death leaves behind, for enemies,
 * breakable props, a timed corpse and a turret that faces the player. The fixture builds an enemy
 * as one pool with several body parts that forward to it, and hands out prefabs that record their
 * own builds. A test sends "Damage" and then steps frames, because hitpoints change within the
 * message while the death follows in a later frame. The score is static, so the fixture resets it
 * before and after a test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/core/log.h"
#include "engine/physics/colliders.h"
#include "engine/physics/raycast.h"
#include "engine/physics/rigidbody.h"
#include "game/enemies/damage_receivers.h"
#include "game/level/game_master.h"
#include "game/progress/data_centre.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using namespace game;

// Builds of one template, with the pose of the last one placed.
struct SpawnRecord {
    int builds = 0;
    Ref<GameObject> last;
};

class DamageTest : public testing_support::EngineTest {
  protected:
    DamageTest() {
        DataCentre::ResetToInitialValues();
        Physics::SetGravity({0, 0, 0});  // pushes are read from velocities alone
    }
    ~DamageTest() override { DataCentre::ResetToInitialValues(); }

    // The builder keeps a reference to the record, so the record must outlive the prefab; the
    // tests pass the fixture's own members. Clearing one with = {} writes into the same object, so
    // prefabs made earlier still report to it.
    Prefab Recording(const std::string& name, SpawnRecord& record) {
        return Prefab(name, [name, &record](Engine& e) -> GameObject& {
            auto& go = e.CreateGameObject(name);
            ++record.builds;
            record.last = go;
            return go;
        });
    }

    // A level master that only keeps the count (its own level logic stays off).
    GameMaster& Master() {
        auto& master = eng().CreateGameObject("GameMaster").AddComponent<GameMaster>();
        master.SetEnabled(false);
        return master;
    }

    // Positions are in world space, even under a turned or nested parent: the hand given {0, 2, 4}
    // below a forearm at {0, 0, 4} is later struck by a ray through {0, 2, 4}.
    GameObject& Part(const std::string& name, GameObject& parent, Vector3 position) {
        auto& part = eng().CreateGameObject(name, &parent.transform());
        part.transform().SetPosition(position);
        part.AddComponent<SphereCollider>().radius = 0.3f;
        return part;
    }

    BodyPartDamage& Forwarder(GameObject& part, DamageManager& pool, float multiplier) {
        auto& forwarder = part.AddComponent<BodyPartDamage>();
        forwarder.damageManager = pool;
        forwarder.partDamage = multiplier;
        return forwarder;
    }

    // An enemy at the origin: head (×3), body (×1), a pad left at 0, an arm with no forwarder,
    // and a hand (×1) under a forearm (×0.5) that both forward.
    DamageManager& Enemy() {
        auto& root = eng().CreateGameObject("Enemy");
        root.transform().SetPosition({0, 0, 0});
        // This turn makes the root's rotation differ from identity, which lets a test tell a
        // copied pose from a default one.
        root.transform().SetRotation(Quaternion::Euler(0, 90, 0));
        auto& pool = root.AddComponent<DamageManager>();
        pool.spawnobject = Recording("Remains", remains);
        pool.explosion = Recording("Explosion", explosion);
        Forwarder(Part("Head", root, {0, 0, 0}), pool, 3);
        Forwarder(Part("Body", root, {0, 0, 1}), pool, 1);
        Forwarder(Part("Pad", root, {0, 0, 2}), pool, 0);
        Part("Arm", root, {0, 0, 3});
        auto& forearm = Part("Forearm", root, {0, 0, 4});
        Forwarder(forearm, pool, 0.5f);
        // A message sent upwards does not stop at the first receiver, so a hit of 10 on the hand
        // costs 10 × 1 there and 10 × 0.5 at the forearm: 100 becomes 85.
        Forwarder(Part("Hand", forearm, {0, 2, 4}), pool, 1);
        return pool;
    }

    // A free body with `colliders` spheres at its centre.
    Rigidbody& Body(const std::string& name, Vector3 position, int colliders = 1) {
        auto& go = eng().CreateGameObject(name);
        go.transform().SetPosition(position);
        for (int i = 0; i < colliders; ++i) {
            eng()
                .CreateGameObject(name + " part", &go.transform())
                .AddComponent<SphereCollider>()
                .radius = 0.25f;
        }
        auto& body = go.AddComponent<Rigidbody>();
        body.useGravity = false;
        return body;
    }

    static void Hit(const std::string& objectName, float amount) {
        auto target = GameObject::Find(objectName);
        ASSERT_TRUE(target) << objectName;
        target->SendMessageUpwards("Damage", amount);
    }

    SpawnRecord remains;
    SpawnRecord explosion;
};

// The forwarders that the message meets decide the loss: 10 on the head costs 30, on the pad 0.
// The arm also leaves 100, since its message climbs to the root without meeting a forwarder and
// the pool takes nothing from the raw message.
TEST_F(DamageTest, ShotsAreScaledByTheStruckBodyPart) {
    struct Case {
        const char* aimedAt;
        Vector3 aimPoint;
        float hitpointsAfter;
    };
    // Rays as the weapons cast them: whatever collider is struck receives the message.
    const Case cases[] = {
        {"Head", {0, 0, 0}, 70}, {"Body", {0, 0, 1}, 90},    {"Pad", {0, 0, 2}, 100},
        {"Arm", {0, 0, 3}, 100}, {"Forearm", {0, 0, 4}, 95}, {"Hand", {0, 2, 4}, 85},
    };
    // Each case gets a new enemy, because hitpoints would otherwise carry over from one shot to
    // the next. The old one is removed first, as its parts have the same names and places.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aimedAt);
        auto& pool = Enemy();
        StepFrames(1);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.aimPoint + Vector3{-5, 0, 0}, {1, 0, 0}, hit, 10));
        ASSERT_EQ(hit.gameObject->name(), c.aimedAt);
        hit.gameObject->SendMessageUpwards("Damage", 10.0f);
        EXPECT_FLOAT_EQ(pool.hitpoints, c.hitpointsAfter);
        StepFrames(1);
        EXPECT_TRUE(pool.gameObject().activeInHierarchy());
        Destroy(pool.gameObject());
        StepFrames(1);
    }
    auto& pool = Enemy();
    Hit("Head", 10);
    EXPECT_FLOAT_EQ(GameObject::Find("Head")->GetComponent<BodyPartDamage>()->lastScaledDamage(),
                    30);
    EXPECT_FLOAT_EQ(pool.hitpoints, 70);
}

// Three hits land before the pool's next frame: 100 - 100 - 50 × 3 - 100 = -250. Each leaves the
// pool at or below zero, yet the death must be worked off once, so the five further frames look
// for a second count, score or build.
TEST_F(DamageTest, SeveralHitsInOneFrameCountOneDeath) {
    auto& master = Master();
    auto& pool = Enemy();
    Ref<GameObject> enemy = pool.gameObject();
    StepFrames(1);
    Hit("Body", 100);
    Hit("Head", 50);
    Hit("Body", 100);
    EXPECT_FLOAT_EQ(pool.hitpoints, -250);
    EXPECT_EQ(master.TotalRobotsToDestoyed, 0);  // processed in its own next frame only
    StepFrames(1);
    EXPECT_FALSE(enemy);
    StepFrames(5);
    EXPECT_EQ(master.TotalRobotsToDestoyed, 1);
    EXPECT_EQ(DataCentre::Score, 1);
    EXPECT_EQ(remains.builds, 1);
    EXPECT_EQ(explosion.builds, 1);
    // Remains take the enemy's pose; the explosion only its position.
    ASSERT_TRUE(remains.last && explosion.last);
    EXPECT_NEAR(
        Quaternion::Angle(remains.last->transform().rotation(), Quaternion::Euler(0, 90, 0)), 0,
        0.01f);
    EXPECT_NEAR(Quaternion::Angle(explosion.last->transform().rotation(), Quaternion::identity()),
                0, 0.01f);
    EXPECT_NEAR(Vector3::Distance(explosion.last->transform().position(), {0, 0, 0}), 0, 1e-4f);
}

// The limit itself kills: 100 - 100 = 0 is a death, while 99.999 leaves about 0.001 and the enemy
// lives. The check right after the hit shows that the message alone does not remove the enemy;
// that takes the next frame.
TEST_F(DamageTest, DeathComesAtZeroHitpointsAndNotAbove) {
    struct Case {
        float damage;
        bool dies;
    };
    const Case cases[] = {{100, true}, {99.999f, false}, {150, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        remains = {};
        auto& pool = Enemy();
        Ref<GameObject> enemy = pool.gameObject();
        StepFrames(1);
        Hit("Body", c.damage);
        EXPECT_TRUE(enemy);
        StepFrames(1);
        EXPECT_EQ(static_cast<bool>(enemy), !c.dies);
        EXPECT_EQ(remains.builds, c.dies ? 1 : 0);
        // A survivor has to go before the next case, because Hit looks its target up by name and
        // two enemies would both offer a "Body".
        if (enemy) Destroy(*enemy);
        StepFrames(1);
    }
}

// Death depends on the hitpoints the pool finds in its frame, not on having been below zero in
// between: 100 - 150 = -50, then + 60 = 10, and the enemy lives on.
TEST_F(DamageTest, NegativeDamageHealsEvenADeathNotYetProcessed) {
    auto& master = Master();
    auto& pool = Enemy();
    Ref<GameObject> enemy = pool.gameObject();
    StepFrames(1);
    Hit("Body", 150);
    Hit("Body", -60);
    EXPECT_FLOAT_EQ(pool.hitpoints, 10);
    StepFrames(3);
    EXPECT_TRUE(enemy);
    EXPECT_EQ(pool.ab, 1);
    EXPECT_EQ(master.TotalRobotsToDestoyed, 0);
    Hit("Body", -500);  // nothing clamps a heal
    EXPECT_FLOAT_EQ(pool.hitpoints, 510);
}

TEST_F(DamageTest, AnUnarmedGuardDiesWithoutCountingButStillPushes) {
    // The three values must give one outcome: the enemy goes and the crate is pushed, but score,
    // count and both builds stay at 0. Score and records are cleared in each round, so nothing is
    // left over from the value before.
    for (int guard : {0, 2, 7}) {
        SCOPED_TRACE(guard);
        DataCentre::Score = 0;
        remains = {};
        explosion = {};
        auto& master = Master();
        auto& pool = Enemy();
        pool.ab = guard;
        Ref<GameObject> enemy = pool.gameObject();
        Rigidbody& body = Body("Crate", {1.5f, 0, 0});
        Ref<GameObject> bodyObject = body.gameObject();
        StepFrames(1);
        pool.hitpoints = 0;
        StepFrames(5);
        EXPECT_FALSE(enemy);
        EXPECT_EQ(master.TotalRobotsToDestoyed, 0);
        EXPECT_EQ(DataCentre::Score, 0);
        EXPECT_EQ(remains.builds, 0);
        EXPECT_EQ(explosion.builds, 0);
        EXPECT_GT(body.velocity().x, 0.1f);
        Destroy(master.gameObject());
        Destroy(*bodyObject);
        StepFrames(1);
    }
}

// The hit is 40 × 3 = 120, which leaves -20. Without a master the kill cannot be counted there,
// but the score, the remains, the explosion and the removal do not depend on it.
TEST_F(DamageTest, ADeathWithoutALevelMasterIsLoggedAndStillHappens) {
    auto& pool = Enemy();
    Ref<GameObject> enemy = pool.gameObject();
    StepFrames(1);
    Hit("Head", 40);
    StepFrames(2);
    EXPECT_FALSE(enemy);
    EXPECT_TRUE(Log::Contains("no GameMaster"));
    EXPECT_EQ(remains.builds, 1);
    EXPECT_EQ(explosion.builds, 1);
    EXPECT_EQ(DataCentre::Score, 1);
}

// Two empty templates give two logged errors; the master is present, so its absence adds none.
TEST_F(DamageTest, MissingTemplatesAreLoggedAndTheDeathStillCounts) {
    auto& master = Master();
    auto& pool = Enemy();
    pool.spawnobject = {};
    pool.explosion = {};
    Ref<GameObject> enemy = pool.gameObject();
    StepFrames(1);
    Hit("Body", 100);
    StepFrames(1);
    EXPECT_FALSE(enemy);
    EXPECT_EQ(master.TotalRobotsToDestoyed, 1);
    EXPECT_EQ(Log::ErrorCount(), 2u);
}

TEST_F(DamageTest, AForwarderWithoutItsPoolIsALoggedErrorNotACrash) {
    auto& loose = eng().CreateGameObject("Loose");
    auto& forwarder = loose.AddComponent<BodyPartDamage>();
    forwarder.partDamage = 2;
    loose.SendMessageUpwards("Damage", 10.0f);
    EXPECT_EQ(Log::ErrorCount(), 1u);
    EXPECT_TRUE(Log::Contains("on 'Loose'"));
    StepFrames(1);
}

// With a radius of 3, the bodies at 1.5 are inside, and the one at 3.5 is outside even with its
// sphere of 0.25, whose near side is at 3.25.
TEST_F(DamageTest, TheDeathPushReachesBodiesInTheSphereOncePerCollider) {
    auto& pool = Enemy();
    pool.radius = 3;
    pool.power = 100;
    Rigidbody& single = Body("Single", {1.5f, 0, 0});
    Rigidbody& twice = Body("Twice", {-1.5f, 0, 0}, 2);
    Rigidbody& outside = Body("Outside", {0, 0, -3.5f});
    StepFrames(1);
    pool.hitpoints = -1;
    StepFrames(6);
    EXPECT_GT(single.velocity().x, 0.1f);
    EXPECT_LT(twice.velocity().x, -0.1f);
    EXPECT_GT(single.velocity().y, 0);  // the blast lifts
    // Both at the same distance: two colliders take two pushes.
    EXPECT_NEAR(-twice.velocity().x, 2 * single.velocity().x, 0.02f * single.velocity().x);
    EXPECT_FLOAT_EQ(outside.velocity().magnitude(), 0);
}

// The props share one course: a hit of hitpoints - 1 leaves 1 and must break nothing, and a
// further 1 brings it to 0 and breaks the prop. They differ in starting hitpoints, in whether a
// blast is built and in whether a body nearby is pushed.
TEST_F(DamageTest, PropsBreakIntoWhatTheyCarry) {
    enum class Kind { Crate, Explosive, Light };
    struct Case {
        Kind kind;
        float hitpoints;
        bool explodes;
        bool pushes;
    };
    const Case cases[] = {{Kind::Crate, 100, false, true},
                          {Kind::Explosive, 100, true, true},
                          {Kind::Light, 50, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        remains = {};
        explosion = {};
        auto& prop = eng().CreateGameObject("Prop");
        prop.transform().SetPosition({0, 1, 0});
        prop.transform().SetRotation(Quaternion::Euler(0, 30, 0));
        Behaviour* receiver = nullptr;
        // Points into the component, so that one check serves three classes; it must not be read
        // after the prop breaks, because the component goes with it.
        float* hitpoints = nullptr;
        if (c.kind == Kind::Crate) {
            auto& b = prop.AddComponent<crate>();
            b.spawnobject = Recording("Planks", remains);
            hitpoints = &b.hitpoints;
            receiver = &b;
        } else if (c.kind == Kind::Explosive) {
            auto& b = prop.AddComponent<explosive>();
            b.spawnobject = Recording("Barrel shards", remains);
            b.explosion = Recording("Blast", explosion);
            hitpoints = &b.hitpoints;
            receiver = &b;
        } else {
            auto& b = prop.AddComponent<breakablelight>();
            b.brokenobject = Recording("Broken lamp", remains);
            hitpoints = &b.hitpoints;
            receiver = &b;
        }
        ASSERT_NE(receiver, nullptr);
        EXPECT_FLOAT_EQ(*hitpoints, c.hitpoints);
        Ref<GameObject> propRef = prop;
        Rigidbody& near = Body("Near", {1.5f, 1, 0});
        Ref<GameObject> nearRef = near.gameObject();
        StepFrames(1);
        prop.SendMessage("Damage", c.hitpoints - 1);
        StepFrames(2);
        ASSERT_TRUE(propRef);
        EXPECT_EQ(remains.builds, 0);
        propRef->SendMessage("Damage", 1.0f);
        StepFrames(5);
        EXPECT_FALSE(propRef);
        EXPECT_EQ(remains.builds, 1);
        EXPECT_EQ(explosion.builds, c.explodes ? 1 : 0);
        ASSERT_TRUE(remains.last);
        EXPECT_NEAR(Vector3::Distance(remains.last->transform().position(), {0, 1, 0}), 0, 1e-4f);
        EXPECT_NEAR(
            Quaternion::Angle(remains.last->transform().rotation(), Quaternion::Euler(0, 30, 0)), 0,
            0.01f);
        EXPECT_EQ(near.velocity().x > 0.1f, c.pushes);
        Destroy(*nearRef);
        Destroy(*remains.last);
        if (explosion.last) Destroy(*explosion.last);
        StepFrames(1);
    }
}

// A missing clip or player does not stop the timer: the object still stands at 2.9 s and is gone
// at 3.05 s. The "Death" clip lasts 5 s, so it is still playing at the first check and its end
// cannot be what removes the object.
TEST_F(DamageTest, DeathAnimationRemovesItsObjectThreeSecondsAfterItsFirstFrame) {
    enum class Setup { WithClip, WithoutClip, WithoutPlayer };
    for (Setup setup : {Setup::WithClip, Setup::WithoutClip, Setup::WithoutPlayer}) {
        SCOPED_TRACE(static_cast<int>(setup));
        auto& corpse = eng().CreateGameObject("Corpse");
        Ref<GameObject> ref = corpse;
        if (setup != Setup::WithoutPlayer) {
            auto& player = corpse.AddComponent<Animation>();
            player.AddClip(std::make_shared<AnimationClip>("Idle", 1.0f));
            if (setup == Setup::WithClip)
                player.AddClip(std::make_shared<AnimationClip>("Death", 5.0f));
        }
        auto& death = corpse.AddComponent<DeathAnimation>();
        StepSeconds(2.9);
        ASSERT_TRUE(ref);
        EXPECT_EQ(static_cast<bool>(death.Anim), setup != Setup::WithoutPlayer);
        if (setup == Setup::WithClip) {
            EXPECT_TRUE(death.Anim->IsPlaying("Death"));
        }
        StepSeconds(0.15);
        EXPECT_FALSE(ref);
    }
}

// Finding the player and turning take separate frames: the first frame after the tag is set fills
// look.player and leaves the rotation alone, the second turns the turret. The player at {3, 4, 0}
// is 5 away, hence the expected {0.6, 0.8, 0}, height included. The later move is followed within
// one frame, without easing.
TEST_F(DamageTest, LookAtFacesThePlayerOnceFoundAndSearchesUntilThen) {
    auto& turret = eng().CreateGameObject("Turret");
    auto& look = turret.AddComponent<LookAt>();
    turret.AddComponent<DeerHealth>();  // a placeholder: present, inert
    StepFrames(5);
    EXPECT_FALSE(look.player);
    EXPECT_NEAR(Quaternion::Angle(turret.transform().rotation(), Quaternion::identity()), 0, 1e-3f);

    auto& player = eng().CreateGameObject("Hero");
    player.SetTag("Player");
    player.transform().SetPosition({3, 4, 0});
    StepFrames(1);
    ASSERT_TRUE(look.player);
    EXPECT_NEAR(Quaternion::Angle(turret.transform().rotation(), Quaternion::identity()), 0, 1e-3f);
    StepFrames(1);
    EXPECT_NEAR(Vector3::Distance(turret.transform().forward(), Vector3{0.6f, 0.8f, 0}), 0, 1e-3f);
    player.transform().SetPosition({0, 0, -2});
    StepFrames(1);
    EXPECT_NEAR(Vector3::Distance(turret.transform().forward(), Vector3{0, 0, -1}), 0, 1e-3f);
    EXPECT_TRUE(turret.GetComponent<DeerHealth>());
}

}  // namespace
