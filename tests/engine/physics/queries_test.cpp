// Rays, line casts, box casts and sphere overlaps: masks, nearest hits, triggers, starting inside,
// scale.

#include <algorithm>

#include <cmath>

#include "physics_fixture.h"

namespace physics_testing {
namespace {

constexpr int kWallLayer = 8;

class RaycastTest : public PhysicsTest {
  protected:
    RaycastTest() {
        // Along +Z from (0, 1, 0): a sensor on Ignore Raycast, a trigger, a wall on its own layer,
        // and a wall that is a child part of a kinematic body.
        Box("sensor", {0, 1, 2}, {1, 1, 1}, true, kLayerIgnoreRaycast);
        Box("glass", {0, 1, 3}, {1, 1, 1}, true);
        Box("wallA", {0, 1, 5}, {4, 4, 1}, false, kWallLayer);
        GameObject& root = Object("bodyRoot", {0, 1, 10});
        Body(root).isKinematic = true;
        GameObject& part = Object("wallB", {0, 1, 10}, &root.transform());
        part.AddComponent<BoxCollider>(Vector3{4, 4, 1});
    }
};

TEST_F(RaycastTest, HitsTheNearestColliderTheMaskAllows) {
    struct Case {
        Vector3 origin;
        int mask;
        float maxDistance;
        const char* expected;  // nullptr: no hit
        float distance;
    };
    const int defaultOnly = 1 << kLayerDefault;
    const Case cases[] = {
        {{0, 1, 0}, kDefaultRaycastLayers, INFINITY, "glass", 2.5f},  // triggers are hit...
        {{0, 1, 0}, kAllLayers, INFINITY, "sensor", 1.5f},  // ...Ignore Raycast only on request
        {{0, 1, 0}, 1 << kWallLayer, INFINITY, "wallA", 4.5f},
        {{0, 1, 0}, defaultOnly, 2.4f, nullptr, 0},         // too short
        {{0, 1, 3}, defaultOnly, INFINITY, "wallB", 6.5f},  // starts inside the glass
        {{0, 1, 5}, kAllLayers, INFINITY, "wallB", 4.5f},   // starts inside wallA
        {{0, 1, 20}, kAllLayers, INFINITY, nullptr, 0},     // nothing ahead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected != nullptr ? c.expected : "no hit");
        RaycastHit hit;
        // The direction is deliberately not normalised.
        bool found = Physics::Raycast(c.origin, {0, 0, 2}, hit, c.maxDistance, c.mask);
        EXPECT_EQ(found, Physics::Raycast(c.origin, {0, 0, 2}, c.maxDistance, c.mask));
        if (c.expected == nullptr) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(hit.gameObject->name(), c.expected);
        EXPECT_EQ(hit.transform.get(), &hit.gameObject->transform());
        EXPECT_EQ(hit.collider->name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.origin.z + c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
        EXPECT_NEAR(hit.normal.y, 0, 1e-3f);
    }
}

TEST_F(RaycastTest, ReportsThePartStruckAndTheBodyThatMovesIt) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 7}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject->name(), "wallB");  // the part, not its body's object
    ASSERT_TRUE(hit.rigidbody);
    EXPECT_EQ(hit.rigidbody->name(), "bodyRoot");

    ASSERT_TRUE(Physics::Raycast({0, 1, 4}, {0, 0, 1}, hit, INFINITY, 1 << kWallLayer));
    EXPECT_FALSE(hit.rigidbody);  // static
}

TEST_F(RaycastTest, RaycastAllListsEachColliderOnceNearestFirst) {
    auto hits = Physics::RaycastAll({0, 1, 0}, {0, 0, 1}, INFINITY, kAllLayers);
    std::vector<std::string> names;
    for (const RaycastHit& h : hits) names.push_back(h.gameObject->name());
    EXPECT_EQ(names, (std::vector<std::string>{"sensor", "glass", "wallA", "wallB"}));
    EXPECT_TRUE(Physics::RaycastAll({0, 1, 0}, {0, 0, 0}).empty());
}

TEST_F(RaycastTest, LinecastStopsAtItsEnd) {
    EXPECT_FALSE(Physics::Linecast({0, 1, 0}, {0, 1, 2.4f}));
    RaycastHit hit;
    EXPECT_TRUE(Physics::Linecast({0, 1, 0}, {0, 1, 4.6f}, hit, 1 << kWallLayer));
    EXPECT_EQ(hit.gameObject->name(), "wallA");
}

// A box cast meets what a ray through its centre would miss, passes what it starts in and the
// floor it slides on, and turns with its orientation.
TEST_F(RaycastTest, BoxCastStopsTheBoxAtTheFirstFaceItRunsInto) {
    Floor();  // top at y = 0
    struct Case {
        const char* what;
        Vector3 centre;
        Vector3 halfExtents;
        float yaw;
        int mask;
        const char* expected;  // nullptr: no hit
        float distance;
    };
    const Vector3 cube{0.5f, 0.5f, 0.5f};
    const int defaultOnly = 1 << kLayerDefault;
    const Case cases[] = {
        {"triggers are hit", {0, 1, 0}, cube, 0, kDefaultRaycastLayers, "glass", 2},
        {"Ignore Raycast on request", {0, 1, 0}, cube, 0, kAllLayers, "sensor", 1},
        {"the wall's layer", {0, 1, 0}, cube, 0, 1 << kWallLayer, "wallA", 4},
        {"the wall's edge, beside any ray", {2.4f, 1, 0}, cube, 0, kAllLayers, "wallA", 4},
        {"clear beside the wall", {2.6f, 1, 0}, cube, 0, kAllLayers, nullptr, 0},
        {"starts inside the glass", {0, 1, 3}, cube, 0, defaultOnly, "wallB", 6},
        {"starts half in the glass", {0, 1, 2.3f}, cube, 0, defaultOnly, "wallB", 6.7f},
        {"turned lengthwise", {0, 1, 0}, {2, 0.5f, 0.5f}, 90, defaultOnly, "glass", 0.5f},
        {"resting on the floor", {0, 0.5f, -5}, cube, 0, defaultOnly, "glass", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        const bool found = Physics::BoxCast(c.centre, c.halfExtents, {0, 0, 3}, hit,
                                            Quaternion::Euler(0, c.yaw, 0), INFINITY, c.mask);
        if (c.expected == nullptr) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(hit.gameObject->name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 0.02f);
        EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.centre.z + c.distance + (c.yaw == 0 ? 0.5f : 2), 0.02f);
    }
    RaycastHit hit;
    EXPECT_FALSE(Physics::BoxCast({0, 1, 0}, cube, {0, 0, 1}, hit, Quaternion::identity(), 1.9f))
        << "too short";
    EXPECT_FALSE(Physics::BoxCast({0, 0.5f, -5}, cube, {0, 0, -1}, hit)) << "the floor alone";
    EXPECT_FALSE(Physics::BoxCast({0, 1, 0}, {0, 1, 1}, {0, 0, 1}, hit)) << "a flat box";
}

// A sensor kept out of the broadphase (a walking robot's touch volume) is met by casts where it
// stands now, not where it was placed.
TEST_F(PhysicsTest, CastsMeetAMovedSensorWhereItStandsNow) {
    GameObject& robot = Object("robot", {0, 0, 0});
    Body(robot, false).isKinematic = true;
    GameObject& touch = Object("touch", {0, 1, 0}, &robot.transform());
    auto& volume = touch.AddComponent<BoxCollider>(Vector3{1, 1, 1});
    volume.isTrigger = true;
    volume.contactGroups = kGroupController | kGroupDynamic;
    StepFrames(1);
    robot.transform().SetPosition({5, 0, 0});
    StepFrames(1);
    const Vector3 cube{0.25f, 0.25f, 0.25f};
    RaycastHit hit;
    EXPECT_FALSE(
        Physics::BoxCast({0, 1, -3}, cube, {0, 0, 1}, hit, Quaternion::identity(), 6, kAllLayers));
    ASSERT_TRUE(
        Physics::BoxCast({5, 1, -3}, cube, {0, 0, 1}, hit, Quaternion::identity(), 6, kAllLayers));
    EXPECT_EQ(hit.gameObject->name(), "touch");
    EXPECT_NEAR(hit.distance, 2.25f, 0.02f);
}

// A ray stops searching at its closest hit so far: through a field of scenery and moving bodies
// it must still report what the full list of hits puts first.
TEST_F(PhysicsTest, ClosestHitAgreesWithTheNearestOfAllHitsInACrowd) {
    // Eighty things apart from each other, every other one on a kinematic body.
    for (int i = 0; i < 80; ++i) {
        const float x =
            static_cast<float>(i % 10) * 4 - 18 + static_cast<float>((i * 7) % 3) * 0.5f;
        const float z = static_cast<float>(i / 10) * 4.5f - 18;
        GameObject& go = Object("thing" + std::to_string(i), {x, 0.5f, z});
        if (i % 3 == 0) {
            go.AddComponent<SphereCollider>(0.4f + 0.1f * static_cast<float>(i % 4));
        } else {
            go.AddComponent<BoxCollider>(Vector3{0.8f, 1, 0.6f});
        }
        if (i % 2 == 0) Body(go).isKinematic = true;
    }
    StepFrames(1);
    int hits = 0;
    for (int i = 0; i < 48; ++i) {
        const float angle = (static_cast<float>(i) * 2.5f - 60) * Mathf::Deg2Rad;
        const Vector3 origin(-25, 0.5f, static_cast<float>(i % 12) * 3 - 18);
        const Vector3 direction(std::cos(angle), 0, std::sin(angle));
        RaycastHit hit;
        const bool found = Physics::Raycast(origin, direction, hit, 10000);
        const auto all = Physics::RaycastAll(origin, direction, 10000);
        ASSERT_EQ(found, !all.empty());
        if (!found) continue;
        ++hits;
        EXPECT_EQ(hit.collider.get(), all.front().collider.get());
        EXPECT_NEAR(hit.distance, all.front().distance, 1e-4f);
    }
    EXPECT_GT(hits, 24);
}

// A collider moved under a body rides on it from the next sync, and is scenery again once it
// is taken off.
TEST_F(PhysicsTest, ColliderReparentedOntoABodyRidesOnIt) {
    GameObject& cart = Object("cart", {0, 0, 0});
    Rigidbody& cartBody = Body(cart);
    cartBody.isKinematic = true;
    GameObject& crate = Box("crate", {5, 0, 0}, {1, 1, 1});
    StepFrames(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({5, 0, -5}, {0, 0, 1}, hit));
    EXPECT_FALSE(hit.rigidbody);

    crate.transform().SetParent(&cart.transform());
    cart.transform().SetPosition({0, 0, 10});
    StepFrames(1);
    ASSERT_TRUE(Physics::Raycast({5, 0, 5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject.get(), &crate);
    EXPECT_EQ(hit.rigidbody.get(), &cartBody);

    crate.transform().SetParent(nullptr);
    StepFrames(1);
    ASSERT_TRUE(Physics::Raycast({5, 0, 5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject.get(), &crate);
    EXPECT_FALSE(hit.rigidbody);
}

TEST_F(PhysicsTest, RaySkipsEveryShapeItStartsIn) {
    Box("far", {5, 0, 0}, {1, 4, 4});
    GameObject& around = Object("around", {0, 0, 0});
    struct Case {
        const char* shape;
        void (*add)(GameObject&);
    };
    const Case cases[] = {
        {"box",
         [](GameObject& g) {
             g.AddComponent<BoxCollider>(Vector3{2, 2, 2});
         }},
        {"sphere", [](GameObject& g) { g.AddComponent<SphereCollider>(1.0f); }},
        {"capsule", [](GameObject& g) { g.AddComponent<CapsuleCollider>(0.5f, 3.0f, 0); }},
        {"controller", [](GameObject& g) { g.AddComponent<CharacterController>(0.5f, 2.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        c.add(around);
        StepFrames(1);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
        EXPECT_EQ(hit.gameObject->name(), "far");
        // From outside, the same shape is hit.
        ASSERT_TRUE(Physics::Raycast({-4, 0, 0}, {1, 0, 0}, hit));
        EXPECT_EQ(hit.gameObject->name(), "around");
        Destroy(*around.components().back());
        StepFrames(1);
    }
}

// A kinematic body's parts move on it in place (a turret turning): rays see each part where it
// is now, the body's other parts stay put, and a part added later joins the body.
TEST_F(PhysicsTest, PartsMovingOnAKinematicBodyAreFoundWhereTheyAre) {
    GameObject& root = Object("robot", {0, 0, 0});
    Body(root).isKinematic = true;
    GameObject& hull = Object("hull", {0, 0, 0}, &root.transform());
    hull.AddComponent<BoxCollider>(Vector3{1, 1, 1});
    GameObject& turret = Object("turret", {0, 0, 3}, &root.transform());
    turret.AddComponent<BoxCollider>(Vector3{1, 1, 1});
    StepFrames(1);

    auto hitFrom = [](Vector3 origin, Vector3 direction) -> std::string {
        RaycastHit hit;
        return Physics::Raycast(origin, direction, hit) ? hit.gameObject->name() : "";
    };
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        turret.transform().SetLocalPosition({static_cast<float>(2 * step), 0, 3});
        StepFrames(1);
        EXPECT_EQ(hitFrom({static_cast<float>(2 * step), 0, 10}, {0, 0, -1}), "turret");
        EXPECT_EQ(hitFrom({static_cast<float>(2 * step - 2), 0, 10}, {0, 0, -1}),
                  step == 1 ? "hull" : "");
        EXPECT_EQ(hitFrom({0, 0, -10}, {0, 0, 1}), "hull");
    }
    // The whole body moves with its parts where they are.
    root.transform().SetPosition({0, 0, 20});
    StepFrames(1);
    EXPECT_EQ(hitFrom({6, 0, 40}, {0, 0, -1}), "turret");
    GameObject& gun = Object("gun", {0, 5, 20}, &root.transform());
    gun.AddComponent<BoxCollider>(Vector3{1, 1, 1});
    StepFrames(1);
    EXPECT_EQ(hitFrom({0, 5, 40}, {0, 0, -1}), "gun");
}

TEST_F(PhysicsTest, CollidersFollowTheirTransformsAndScale) {
    GameObject& moved = Box("moved", {0, 0, 5}, {1, 1, 1});
    GameObject& carrier = Object("carrier", {0, 0, -5});
    Body(carrier).isKinematic = true;
    carrier.AddComponent<SphereCollider>(0.5f);
    StepFrames(1);
    moved.transform().SetPosition({0, 0, 3});
    carrier.transform().SetPosition({0, 0, -2});
    StepFrames(1);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, hit));
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);

    // Lossy scale: a unit box under a parent scaled by 2 and itself by 1.5 is 3 units wide.
    GameObject& parent = Object("parent", {10, 0, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    GameObject& child = Object("scaled", {10, 0, 0}, &parent.transform());
    child.transform().SetLocalScale({1.5f, 1.5f, 1.5f});
    child.AddComponent<BoxCollider>();
    child.AddComponent<SphereCollider>(0.5f).center = {0, 1, 0};
    StepFrames(1);
    ASSERT_TRUE(Physics::Raycast({6, 0, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.point.x, 8.5f, 1e-3f);
    // The sphere sits 1 * 3 above the origin with radius 0.5 * 3.
    ASSERT_TRUE(Physics::Raycast({10, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 4.5f, 1e-3f);
}

// Colliders that stood still for a while are brought up to date the step after any kind of move.
TEST_F(PhysicsTest, ACollidersMoveAfterStandingStillIsSeenTheNextStep) {
    struct Case {
        const char* how;
        void (*move)(Transform& box, Transform& parent);
        float expectedX;  // where the ray along +X meets the box's near face
    };
    const Case cases[] = {
        {"position",
         [](Transform& b, Transform&) {
             b.SetPosition({6, 0, 0});
         },
         5.5f},
        {"local position",
         [](Transform& b, Transform&) {
             b.SetLocalPosition({2, 0, 0});
         },
         5.5f},
        {"parent moved",
         [](Transform&, Transform& p) {
             p.SetLocalPosition({3, 0, 0});
         },
         6.5f},
        {"parent scaled",
         [](Transform&, Transform& p) {
             p.SetLocalScale({1.5f, 1.5f, 1.5f});
         },
         9.25f},
        {"turned",
         [](Transform& b, Transform&) { b.SetLocalRotation(Quaternion::Euler(0, 45, 0)); },
         8 - std::sqrt(0.5f)},
        {"scaled",
         [](Transform& b, Transform&) {
             b.SetLocalScale({3, 3, 3});
         },
         6.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        GameObject& parent = Object("parent", {4, 0, 0});
        GameObject& box = Object("box", {8, 0, 0}, &parent.transform());
        box.AddComponent<BoxCollider>();
        StepFrames(10);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
        EXPECT_NEAR(hit.point.x, 7.5f, 1e-3f);
        c.move(box.transform(), parent.transform());
        StepFrames(1);
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
        EXPECT_NEAR(hit.point.x, c.expectedX, 1e-3f);
        Destroy(parent);
        StepFrames(1);
    }
}

TEST_F(PhysicsTest, OverlapSphereFindsEveryTouchingColliderOnce) {
    constexpr int kOtherLayer = 9;
    Box("near", {1.5f, 0, 0}, {1, 1, 1});
    Box("grazing", {0, 0, 2.4f}, {1, 1, 1});  // its face is 1.9 away
    Box("far", {0, 0, 3}, {1, 1, 1});
    Box("trigger", {-1, 0, 0}, {1, 1, 1}, true);
    Box("masked", {0, 1.5f, 0}, {1, 1, 1}, false, kOtherLayer);
    // One body, two parts in reach, one out of reach.
    GameObject& body = Object("body", {0, -1, 0});
    Body(body, false);
    body.AddComponent<SphereCollider>(0.5f);
    GameObject& arm = Object("arm", {0, -1, -1}, &body.transform());
    arm.AddComponent<BoxCollider>(Vector3{0.5f, 0.5f, 0.5f});
    GameObject& hand = Object("hand", {0, -1, -6}, &body.transform());
    hand.AddComponent<BoxCollider>();
    // A ground mesh of many triangles.
    GameObject& ground = Object("ground", {0, -1.8f, 0});
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    for (int z = 0; z <= 4; ++z) {
        for (int x = 0; x <= 4; ++x) vertices.push_back({x - 2.0f, 0, z - 2.0f});
    }
    for (int z = 0; z < 4; ++z) {
        for (int x = 0; x < 4; ++x) {
            int i = z * 5 + x;
            triangles.insert(triangles.end(), {i, i + 5, i + 1, i + 1, i + 5, i + 6});
        }
    }
    ground.AddComponent<MeshCollider>(vertices, triangles);
    StepFrames(1);

    auto names = [](const std::vector<Ref<Collider>>& found) {
        std::vector<std::string> out;
        for (const auto& c : found) out.push_back(c->name());
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 2)),
              (std::vector<std::string>{"arm", "body", "grazing", "ground", "masked", "near",
                                        "trigger"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 2, ~(1 << kOtherLayer))),
              (std::vector<std::string>{"arm", "body", "grazing", "ground", "near", "trigger"}));
    EXPECT_TRUE(Physics::OverlapSphere({0, 50, 0}, 2).empty());
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, -1).empty());
}

// A long thin box turned 45 degrees reaches what its unturned bounds would miss and misses what
// they would reach; the results list is refilled, not grown.
TEST_F(PhysicsTest, OverlapBoxFindsWhatTheTurnedBoxTouches) {
    Box("onTheDiagonal", {2.5f, 0, 2.5f}, {1, 1, 1});
    Box("besideTheEnd", {3, 0, 0}, {1, 1, 1});
    Box("hidden", {0, 0, 0}, {1, 1, 1}, false, kLayerIgnoreRaycast);
    StepFrames(1);
    const Quaternion diagonal = Quaternion::Euler(0, 45, 0);
    const Vector3 half{0.25f, 0.25f, 3.2f};  // along its own z, so along a diagonal once turned
    auto names = [](const std::vector<Ref<Collider>>& found) {
        std::vector<std::string> out;
        for (const auto& c : found) out.push_back(c->name());
        std::sort(out.begin(), out.end());
        return out;
    };
    // Turned onto the diagonal it reaches the box there and not the one by its unturned end;
    // turned the other way it reaches neither.
    EXPECT_EQ(names(Physics::OverlapBox({0, 0, 0}, half, diagonal, kDefaultRaycastLayers)),
              std::vector<std::string>{"onTheDiagonal"});
    EXPECT_TRUE(
        Physics::OverlapBox({0, 0, 0}, half, Quaternion::Euler(0, -45, 0), kDefaultRaycastLayers)
            .empty());
    EXPECT_EQ(names(Physics::OverlapBox({0, 0, 0}, {3.2f, 0.25f, 0.25f}, Quaternion::identity(),
                                        kDefaultRaycastLayers)),
              std::vector<std::string>{"besideTheEnd"});
    EXPECT_EQ(names(Physics::OverlapBox({0, 0, 0}, {0.2f, 0.2f, 0.2f})),
              std::vector<std::string>{"hidden"});  // every layer by default
    std::vector<Ref<Collider>> results(5);
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 50, 0}, {1, 1, 1}, results), 0);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 0, 0}, {0, 1, 1}, results), 0);  // no size
}

TEST_F(PhysicsTest, MeshIsHitFromItsFrontAndDropsBadTriangles) {
    GameObject& ground = Object("ground", {0, 1, 0});
    // Clockwise seen from above, so the front faces up; the second triangle is broken.
    ground.AddComponent<MeshCollider>(std::vector<Vector3>{{-5, 0, -5}, {-5, 0, 5}, {5, 0, -5}},
                                      std::vector<int>{0, 1, 2, 0, 1, 7});
    EXPECT_TRUE(Log::Contains("dropped"));
    StepFrames(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-2, 5, -2}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject->name(), "ground");
    EXPECT_NEAR(hit.point.y, 1, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
    EXPECT_FALSE(Physics::Raycast({-2, -5, -2}, {0, 1, 0}));  // from behind
    EXPECT_FALSE(Physics::Raycast({4, 5, 4}, {0, -1, 0}));    // beyond the triangle
}

TEST(LayerMaskTest, NamesLayersAndBuildsMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    EXPECT_TRUE(LayerMask::SetLayerName(12, "Enemy"));
    EXPECT_FALSE(LayerMask::SetLayerName(3, "Sneaky"));  // built-in range
    EXPECT_FALSE(LayerMask::SetLayerName(32, "Beyond"));
    EXPECT_EQ(LayerMask::LayerToName(12), "Enemy");
    EXPECT_EQ(LayerMask::GetMask("Default", "Enemy", "Nope"), (1 << 0) | (1 << 12));
    EXPECT_EQ(kDefaultRaycastLayers & (1 << kLayerIgnoreRaycast), 0);
    EXPECT_TRUE(LayerMask(kDefaultRaycastLayers).Contains(31));
}

}  // namespace
}  // namespace physics_testing
