// The character controller: landing, sliding along walls, steps, slopes and contact reports.

#include "physics_fixture.h"

namespace physics_testing {
namespace {

class ControllerTest : public PhysicsTest {
  protected:
    ControllerTest() {
        Floor();
        GameObject& player = Object("player", {0, 0, 0});
        cc = &player.AddComponent<CharacterController>(0.5f, 2.0f, Vector3{0, 1, 0});
        log = &player.AddComponent<ContactLog>();
    }
    Vector3 feet() const { return cc->transform().position(); }
    // Walks with gravity for the given frames, one Move per frame as a player would.
    void Walk(Vector3 velocity, int frames) {
        for (int i = 0; i < frames; ++i) {
            fallSpeed = cc->isGrounded() ? -1.0f : fallSpeed - 20 * frameTime;
            cc->Move(Vector3{velocity.x, fallSpeed, velocity.z} * frameTime);
            StepFrames(1);
        }
    }
    bool Touched(const std::string& name) const {
        for (const auto& h : log->hits) {
            if (h.gameObject && h.gameObject->name() == name) return true;
        }
        return false;
    }

    CharacterController* cc = nullptr;
    ContactLog* log = nullptr;
    float fallSpeed = 0;
};

TEST_F(ControllerTest, FallsAndLandsGroundedOnTheFloor) {
    cc->transform().SetPosition({0, 3, 0});
    cc->Move({0, -0.01f, 0});
    EXPECT_FALSE(cc->isGrounded());
    Walk({0, 0, 0}, 60);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_TRUE(cc->collisionFlags() & kCollisionBelow);
    // It rests within its skin of the floor, never in it.
    EXPECT_GE(feet().y, 0);
    EXPECT_LE(feet().y, cc->skinWidth + 0.01f);
    EXPECT_TRUE(Touched("floor"));
    // Standing still keeps it grounded.
    Walk({0, 0, 0}, 10);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(cc->velocity().y, 0, 0.01f);
}

// Standing on unchanged ground, the same press down is answered without sweeping again, with the
// same contacts reported; a move sideways, or a change to the ground, sweeps at once.
TEST_F(ControllerTest, AtRestItIsNotSweptAgainUntilItMovesOrTheGroundChanges) {
    struct Case {
        const char* change;
        void (*apply)(GameObject& floor);
    };
    const Case cases[] = {
        {"floor lowered",
         [](GameObject& f) {
             f.transform().SetPosition({0, -3, 0});
         }},
        {"floor removed", [](GameObject& f) { Destroy(f); }},
        {"floor turned off", [](GameObject& f) { f.SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        cc->transform().SetPosition({0, 0.5f, 0});
        Walk({0, 0, 0}, 30);
        ASSERT_TRUE(cc->isGrounded());
        EXPECT_TRUE(cc->isResting());
        const Vector3 rest = feet();
        log->hits.clear();
        Walk({0, 0, 0}, 5);
        EXPECT_EQ(feet(), rest);
        EXPECT_EQ(log->hits.size(), 5u);  // the floor, every move
        EXPECT_TRUE(Touched("floor"));

        Walk({3, 0, 0}, 1);  // a step sideways goes at once
        EXPECT_FALSE(cc->isResting());
        EXPECT_NEAR(feet().x - rest.x, 3 * frameTime, 1e-3f);
        Walk({0, 0, 0}, 10);
        ASSERT_TRUE(cc->isResting());

        Ref<GameObject> floor = GameObject::Find("floor");
        ASSERT_TRUE(floor);
        c.apply(*floor);
        Walk({0, 0, 0}, 20);
        EXPECT_FALSE(cc->isResting());
        EXPECT_LT(feet().y, -0.5f);
        if (floor) Destroy(*floor);
        StepFrames(1);
        Floor();
    }
}

TEST_F(ControllerTest, SlidesAlongAWallAndNeverPassesIt) {
    Box("wall", {2, 1, 0}, {1, 4, 40});  // face at x = 1.5
    Walk({0, 0, 0}, 5);
    log->hits.clear();
    Walk({3, 0, 3}, 60);
    EXPECT_LE(feet().x, 1.0f + 1e-3f);  // radius 0.5 from the face
    EXPECT_GT(feet().x, 0.8f);
    EXPECT_GT(feet().z, 2.5f);  // kept sliding along it
    EXPECT_TRUE(Touched("wall"));
    ASSERT_FALSE(log->hits.empty());
    for (const auto& h : log->hits) {
        if (h.gameObject->name() != "wall") continue;
        EXPECT_NEAR(h.normal.x, -1, 1e-2f);
        EXPECT_GT(h.moveDirection.x, 0);
        break;
    }
    // One long move straight at it still stops at the face.
    int flags = cc->Move({10, 0, 0});
    EXPECT_TRUE(flags & kCollisionSides);
    EXPECT_LE(feet().x, 1.0f + 1e-3f);
    EXPECT_GT(cc->velocity().x, -1e-3f);
}

TEST_F(ControllerTest, ClimbsLowStepsButNotHighOnes) {
    struct Case {
        float height;
        bool climbs;
    };
    for (Case c : {Case{0.3f, true}, Case{0.2f, true}, Case{1.0f, false}, Case{0.6f, false}}) {
        SCOPED_TRACE(c.height);
        cc->transform().SetPosition({0, 0.05f, 0});
        GameObject& step =
            Box("step", {3, c.height / 2, 0}, {2, c.height, 4});  // front face at x = 2
        Walk({0, 0, 0}, 3);
        Walk({2, 0, 0}, 90);
        if (c.climbs) {
            EXPECT_GT(feet().x, 2.5f);
            EXPECT_NEAR(feet().y, c.height, cc->skinWidth + 0.02f);
            EXPECT_TRUE(cc->isGrounded());
        } else {
            EXPECT_LE(feet().x, 1.5f + 1e-3f);
            EXPECT_LT(feet().y, 0.15f);
        }
        EXPECT_TRUE(Touched("step"));
        Destroy(step);
        log->hits.clear();
        StepFrames(1);
    }
}

TEST_F(ControllerTest, WalksUpGentleSlopesAndNotSteepOnes) {
    for (float angle : {20.0f, 60.0f}) {
        SCOPED_TRACE(angle);
        cc->transform().SetPosition({0, 0.05f, 0});
        GameObject& ramp = Object("ramp", {4, 0, 0});
        ramp.transform().SetRotation(Quaternion::Euler(0, 0, angle));  // rises towards +X
        ramp.AddComponent<BoxCollider>(Vector3{4, 0.2f, 4});
        // Put the ramp's lower edge on the floor in front of the player.
        float half = 2 * std::cos(angle * Mathf::Deg2Rad);
        ramp.transform().SetPosition({1.5f + half, 2 * std::sin(angle * Mathf::Deg2Rad), 0});
        Walk({0, 0, 0}, 3);
        Walk({2, 0, 0}, 60);
        if (angle < cc->slopeLimit) {
            EXPECT_GT(feet().y, 0.5f);
        } else {
            EXPECT_LT(feet().y, 0.45f);
        }
        Destroy(ramp);
        StepFrames(1);
    }
}

TEST_F(ControllerTest, HitsItsHeadOnACeilingAndTakesNewSizes) {
    Box("ceiling", {0, 2.6f, 0}, {4, 0.2f, 4});  // underside at 2.5
    Walk({0, 0, 0}, 3);
    int flags = cc->Move({0, 1, 0});
    EXPECT_TRUE(flags & kCollisionAbove);
    EXPECT_LE(feet().y + 2, 2.5f + 1e-3f);
    // Crouched, it rises higher under the same ceiling; the new size counts at once.
    Walk({0, 0, 0}, 10);
    cc->height = 1;
    cc->center = {0, 0.5f, 0};
    flags = cc->Move({0, 2, 0});
    EXPECT_TRUE(flags & kCollisionAbove);
    EXPECT_GT(feet().y, 1.3f);
    // The capsule itself shrank: its top is now 1 above the feet.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 2.45f, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject->name(), "player");
    EXPECT_NEAR(hit.point.y, feet().y + 1, 1e-3f);
}

TEST_F(ControllerTest, PassesOverTriggersAndIgnoresItsOwnParts) {
    Box("sensor", {2, 1, 0}, {1, 2, 1}, true);
    GameObject& gun = Object("gun", {0.6f, 1.5f, 0}, &cc->transform());
    gun.AddComponent<BoxCollider>(Vector3{0.5f, 0.2f, 0.2f});
    Walk({0, 0, 0}, 3);
    Walk({2, 0, 0}, 120);
    EXPECT_GT(feet().x, 3.5f);
    EXPECT_FALSE(Touched("sensor"));
    EXPECT_FALSE(Touched("gun"));
    EXPECT_EQ(log->Count("enter"), 1);
    EXPECT_EQ(log->Count("exit"), 1);
}

TEST_F(ControllerTest, ReportsTheBodiesItBumpsIntoWithoutPushingThem) {
    GameObject& crate = Box("crate", {2, 0.5f, 0}, {1, 1, 1});
    Rigidbody& rb = Body(crate);
    Walk({0, 0, 0}, 3);
    Walk({2, 0, 0}, 40);
    const ControllerColliderHit* bump = nullptr;
    for (const auto& h : log->hits) {
        if (h.gameObject->name() == "crate") bump = &h;
    }
    ASSERT_NE(bump, nullptr);
    ASSERT_TRUE(bump->rigidbody);
    EXPECT_EQ(bump->rigidbody.get(), &rb);
    EXPECT_NEAR(bump->point.x, 1.5f, 0.02f);
    EXPECT_LE(feet().x, 1.0f + 1e-3f);
    EXPECT_NEAR(crate.transform().position().x, 2, 0.01f);  // pushing is the game's business
}

TEST_F(ControllerTest, RayFromItsFeetUpSeesOnlyWhatIsOverhead) {
    Walk({0, 0, 0}, 3);
    cc->transform().SetPosition({0, 0, 0});  // feet exactly on the capsule's bottom
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::Raycast(feet(), {0, 1, 0}, 2.2f));
    Box("beam", {0, 2.1f, 0}, {1, 0.2f, 1});
    StepFrames(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(feet(), {0, 1, 0}, hit, 2.2f));
    EXPECT_EQ(hit.gameObject->name(), "beam");
}

TEST_F(ControllerTest, MoveOnAnInactiveControllerIsAnError) {
    cc->SetEnabled(false);
    EXPECT_EQ(cc->Move({1, 0, 0}), kCollisionNone);
    EXPECT_TRUE(Log::Contains("CharacterController.Move called on inactive controller"));
    EXPECT_EQ(feet().x, 0);
}

}  // namespace
}  // namespace physics_testing
