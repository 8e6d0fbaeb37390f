// Rigid bodies: force modes, explosions, kinematic bodies and bodies removed at run time.

#include "physics_fixture.h"

namespace physics_testing {
namespace {

// The four modes differ in whether mass and step time count: Force uses both, Acceleration only
// time, Impulse only mass, VelocityChange neither.
TEST_F(PhysicsTest, ForceModesChangeVelocityByMassAndTime) {
    // Mass 2, a sphere of radius 0.5 (inertia 2/5 m r^2 = 0.2); force 10 and torque 1, one step.
    struct Case {
        ForceMode mode;
        float speed;
        float spin;
    };
    // One step lasts 0.02 s. Force gives 10 / 2 * 0.02 = 0.1 m/s and a spin of 1 / 0.2 * 0.02 =
    // 0.1; Impulse gives 5 for both.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2 * 0.02f, 1.0f / 0.2f * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f, 1.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2, 1.0f / 0.2f},
        {ForceMode::VelocityChange, 10.0f, 1.0f},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Each body is placed 10 m further along x, so it cannot touch the one from the row
        // before.
        GameObject& go = Object("body", {x += 10, 0, 0});
        go.AddComponent<SphereCollider>(0.5f);
        Rigidbody& rb = Body(go, false, 2);
        // Drag would slow the spin and spoil the comparison after the second step.
        rb.angularDrag = 0;
        rb.AddForce({10, 0, 0}, c.mode);
        rb.AddTorque({0, 1, 0}, c.mode);
        StepFrames(1);
        EXPECT_NEAR(rb.velocity().x, c.speed, 1e-3f);
        EXPECT_NEAR(rb.angularVelocity().y, c.spin, 1e-3f);
        // Forces last one step only.
        StepFrames(1);
        EXPECT_NEAR(rb.velocity().x, c.speed, 1e-3f);
        EXPECT_NEAR(rb.angularVelocity().y, c.spin, 1e-3f);
        Destroy(go);
    }
}

TEST_F(PhysicsTest, PushesWhilePausedDoNotPileUp) {
    GameObject& go = Object("rocket", {0, 0, 0});
    go.AddComponent<SphereCollider>(0.5f);
    Rigidbody& rb = Body(go, false);
    StepFrames(1);
    eng().time().timeScale = 0;
    // If these pushes were stored, the first step after the pause would apply them all: 31 * 100 *
    // 0.02 = 62 m/s where 2 are expected.
    for (int i = 0; i < 30; ++i) {
        rb.AddForce({100, 0, 0});
        StepFrames(1);
    }
    EXPECT_EQ(rb.velocity().x, 0);
    eng().time().timeScale = 1;
    rb.AddForce({100, 0, 0});
    StepFrames(1);
    EXPECT_NEAR(rb.velocity().x, 100 * 0.02f, 1e-3f);
}

TEST_F(PhysicsTest, RelativeForceAndFrozenRotation) {
    GameObject& go = Object("rocket", {0, 0, 0});
    go.transform().SetRotation(Quaternion::Euler(0, 90, 0));  // nose along +X
    go.AddComponent<BoxCollider>(Vector3{0.2f, 0.2f, 1});
    Rigidbody& rb = Body(go, false);
    rb.constraints = kFreezeRotation;
    // The body is turned by 90 degrees, so its own +Z is the world's +X, and the speed has to show
    // up in x.
    rb.AddRelativeForce({0, 0, 5}, ForceMode::VelocityChange);
    // Applied half a metre off the centre, this yields both lift and torque. Freezing the rotation
    // removes only the torque, so the y speed of 1 remains.
    rb.AddForceAtPosition({0, 1, 0}, {0, 0, 0.5f}, ForceMode::Impulse);  // would spin it
    StepFrames(5);
    EXPECT_NEAR(rb.velocity().x, 5, 1e-3f);
    EXPECT_NEAR(rb.velocity().z, 0, 1e-3f);
    EXPECT_NEAR(rb.velocity().y, 1, 1e-3f);
    EXPECT_NEAR(rb.angularVelocity().magnitude(), 0, 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(go.transform().rotation(), Quaternion::Euler(0, 90, 0)), 0,
                0.01f);
}

TEST_F(PhysicsTest, ExplosionPushesAwayHarderNearTheCentre) {
    const Vector3 centre{0, 0, 0};
    struct Case {
        Vector3 position;
        bool pushed;
    };
    // Pushed bodies are listed from near to far, which the falling-speed check below relies on.
    // With strength 100 and radius 5, distances 1, 3 and 4.5 give speeds of 80, 40 and 10; 6 is
    // out of range.
    const Case cases[] = {
        {{1, 0, 0}, true}, {{0, 0, -3}, true}, {{-4.5f, 0, 0}, true}, {{6, 0, 0}, false}};
    std::vector<Rigidbody*> bodies;
    for (const Case& c : cases) {
        GameObject& go = Object("crate", c.position);
        go.AddComponent<BoxCollider>(Vector3{0.5f, 0.5f, 0.5f});
        bodies.push_back(&Body(go, false));
    }
    StepFrames(1);
    for (Rigidbody* rb : bodies) rb->AddExplosionForce(100, centre, 5, 0, ForceMode::Impulse);

    float previousSpeed = INFINITY;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(i);
        // Read without stepping a frame, since an impulse changes the velocity at once.
        Vector3 v = bodies[i]->velocity();
        Vector3 out = (cases[i].position - centre).normalized();
        if (!cases[i].pushed) {
            EXPECT_EQ(v.magnitude(), 0);
            continue;
        }
        float distance = cases[i].position.magnitude();
        EXPECT_NEAR(v.magnitude(), 100 * (1 - distance / 5), 1e-2f);  // linear falloff
        EXPECT_NEAR(Vector3::Dot(v.normalized(), out), 1, 1e-4f);     // straight away
        EXPECT_LT(v.magnitude(), previousSpeed);
        previousSpeed = v.magnitude();
    }

    // The upward modifier lifts a body level with the blast.
    GameObject& go = Object("lifted", {2, 10, 0});
    go.AddComponent<SphereCollider>(0.5f);
    Rigidbody& rb = Body(go, false);
    // The blast is at the body's own height, so without the modifier of 3 it would push along x
    // only.
    rb.AddExplosionForce(100, {0, 10, 0}, 5, 3, ForceMode::Impulse);
    EXPECT_GT(rb.velocity().y, 0.5f * rb.velocity().x);
    EXPECT_GT(rb.velocity().x, 0);
}

TEST_F(PhysicsTest, RemovingTheRigidbodyLeavesItsCollidersStatic) {
    Floor();
    GameObject& crate = Box("crate", {0, 5, 0}, {1, 1, 1});
    Rigidbody& rb = Body(crate);
    StepFrames(20);
    Destroy(rb);
    StepFrames(1);  // it goes at the end of the frame
    // Taken after the frame that removes the body, since the crate may still fall during that
    // frame.
    float heldAt = crate.transform().position().y;
    EXPECT_LT(heldAt, 4.5f);
    StepFrames(30);
    // Compares exactly: a static collider does not move at all, whereas a body would go on
    // falling.
    EXPECT_EQ(crate.transform().position().y, heldAt);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject->name(), "crate");
    EXPECT_FALSE(hit.rigidbody);
    EXPECT_NEAR(hit.point.y, heldAt + 0.5f, 1e-3f);

    // Still solid: another crate lands on it.
    GameObject& second = Box("second", {0, heldAt + 3, 0}, {1, 1, 1});
    Body(second);
    StepSeconds(2);
    // Two crates of height 1 in contact have their centres 1 m apart.
    EXPECT_NEAR(second.transform().position().y, heldAt + 1, 0.05f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndShovesDynamicOnes) {
    GameObject& pusher = Box("pusher", {-2, 0, 0}, {1, 1, 1});
    Rigidbody& kinematic = Body(pusher, false);
    kinematic.isKinematic = true;
    GameObject& ball = Object("ball", {0, 0, 0});
    ball.AddComponent<SphereCollider>(0.5f);
    Rigidbody& loose = Body(ball, false);
    auto& log = ball.AddComponent<ContactLog>();
    for (int i = 0; i < 30; ++i) {
        // Moves 0.1 m per step of 0.02 s, which gives the 5 m/s expected below. The last position
        // is x = 0.9, well past where the ball started.
        pusher.transform().SetPosition({-2 + 0.1f * static_cast<float>(i), 0, 0});
        StepFrames(1);
    }
    EXPECT_NEAR(kinematic.velocity().x, 5, 0.1f);  // from how far it was moved each step
    EXPECT_GT(ball.transform().position().x, 0.5f);
    EXPECT_GT(loose.velocity().x, 1);
    ASSERT_FALSE(log.collisions.empty());
    EXPECT_EQ(log.collisions.front().gameObject->name(), "pusher");
    // Forces do not move a kinematic body.
    kinematic.AddForce({0, 1000, 0}, ForceMode::VelocityChange);
    StepFrames(2);
    EXPECT_EQ(pusher.transform().position().y, 0);
}

TEST_F(PhysicsTest, RestingBodySleepsKeepsItsContactAndWakesWhenPushed) {
    Floor();
    GameObject& crate = Box("crate", {0, 0.6f, 0}, {1, 1, 1});
    Rigidbody& rb = Body(crate);
    auto& log = crate.AddComponent<ContactLog>();
    StepSeconds(3);
    EXPECT_TRUE(rb.IsSleeping());
    // Staying in contact and falling asleep add no entries; the log grows only when a contact
    // begins.
    EXPECT_EQ(log.collisions.size(), 1u);
    rb.WakeUp();
    EXPECT_FALSE(rb.IsSleeping());
    StepFrames(5);
    EXPECT_EQ(log.collisions.size(), 1u);  // still the same contact

    rb.Sleep();
    EXPECT_TRUE(rb.IsSleeping());
    // Wakes the body within the call, before any step. Otherwise the push would be lost on a
    // sleeping body.
    rb.AddForce({0, 5, 0}, ForceMode::VelocityChange);
    EXPECT_FALSE(rb.IsSleeping());
    StepFrames(5);
    EXPECT_GT(crate.transform().position().y, 0.8f);
    StepSeconds(2);
    EXPECT_EQ(log.collisions.size(), 2u);  // landed again
}

// At 150 m/s a small ball moves 3 m per step; a wall 0.5 m thick still stops it and reports the
// hit, while a trigger and a layer it ignores let it through.
TEST_F(PhysicsTest, AFastSmallBodyStopsAtAThinWallButPassesTriggersAndIgnoredLayers) {
    struct Case {
        bool trigger;
        int layer;
        bool stops;
    };
    // Layer 9 is the one set to be ignored by the default layer, on which the ball stays.
    const Case cases[] = {
        {false, kLayerDefault, true}, {true, kLayerDefault, false}, {false, 9, false}};
    world().IgnoreLayerCollision(kLayerDefault, 9, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        GameObject& wall = Box("wall", {0, 0, 20}, {4, 4, 0.5f}, c.trigger, c.layer);
        GameObject& ball = Object("ball", {0, 0, 0});
        ball.AddComponent<SphereCollider>(0.1f);
        auto& log = ball.AddComponent<ContactLog>();
        Rigidbody& rb = Body(ball, false);
        rb.SetVelocity({0, 0, 150});
        // Twelve steps of 3 m make 36 m, so a ball that is not stopped ends well behind the wall
        // at z = 20.
        StepFrames(12);
        EXPECT_EQ(ball.transform().position().z < 20, c.stops) << ball.transform().position().z;
        // A trigger lets the ball through and must not be logged as a collision either.
        EXPECT_EQ(log.collisions.size(), c.stops ? 1u : 0u);
        Destroy(wall);
        Destroy(ball);
        // Lets both objects go before the next row puts a new wall and ball in the same places.
        StepFrames(1);
    }
}

}  // namespace
}  // namespace physics_testing
