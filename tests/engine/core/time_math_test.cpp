// Time, transforms, rotations, rounding and number text.

#include <gmock/gmock.h>

#include "engine/core/format.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Mathf;
using engine::Quaternion;
using engine::Time;
using engine::Transform;
using engine::Vector3;

// Compares each component on its own. A failure is reported at these lines rather than at the
// caller's, which is why looping callers add a SCOPED_TRACE.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TimeTest : public testing_support::EngineTest {};

TEST_F(TimeTest, RealDeltaIsCappedAndScaledIntoGameTime) {
    eng().Frame(2.0f);  // a long stall counts as a third of a second
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3.0f);

    Time::SetTimeScale(0.5f);
    eng().Frame(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    // Both clocks add up the capped first frame, not the 2 s passed in: 0.333 + 0.05 of game time
    // against 0.333 + 0.1 unscaled.
    EXPECT_NEAR(Time::time(), 1.0 / 3 + 0.05, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 1.0 / 3 + 0.1, 1e-6);
    EXPECT_EQ(Time::frameCount(), 2);

    // A negative scale is stored as 0, so game time can stop but not run backwards.
    Time::SetTimeScale(-3);
    EXPECT_EQ(Time::timeScale(), 0);
    eng().Frame(-1.0f);  // a clock that runs backwards counts as no time
    EXPECT_EQ(Time::unscaledDeltaTime(), 0);
}

class Ticker : public engine::Behaviour {
  public:
    int updates = 0, lateUpdates = 0, fixedUpdates = 0;
    // Starts at -1, a value no frame produces, so a 0 read later must have been written by a
    // callback.
    float lastDelta = -1, fixedDelta = -1;
    void Update() override {
        ++updates;
        lastDelta = Time::deltaTime();
    }
    void LateUpdate() override { ++lateUpdates; }
    void FixedUpdate() override {
        ++fixedUpdates;
        // Inside FixedUpdate deltaTime reads as the fixed step, 0.02 s, whatever the length of the
        // frame.
        fixedDelta = Time::deltaTime();
    }
};

// 0.2 s is 12 frames of 1/60 s and 10 fixed steps of 0.02 s. The 30 frames at scale zero bring
// both update counts to 42 while the fixed count stays at 10.
TEST_F(TimeTest, AtTimeScaleZeroUpdatesRunWithZeroDeltaAndFixedStepsStop) {
    auto& t = eng().CreateGameObject().AddComponent<Ticker>();
    StepSeconds(0.2);
    EXPECT_EQ(t.fixedUpdates, 10);
    EXPECT_FLOAT_EQ(t.fixedDelta, 0.02f);

    Time::SetTimeScale(0);
    StepFrames(30);
    EXPECT_EQ(t.updates, 42);
    EXPECT_EQ(t.lateUpdates, 42);
    EXPECT_EQ(t.lastDelta, 0);
    EXPECT_EQ(t.fixedUpdates, 10);
}

class TransformTest : public testing_support::EngineTest {
  protected:
    Transform& Make(const char* name, Transform* parent = nullptr) {
        return eng().CreateGameObject(name, parent).transform();
    }
};

TEST_F(TransformTest, WorldAndLocalValuesFollowTheParent) {
    Transform& parent = Make("parent");
    parent.SetPosition({1, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    Transform& child = Make("child", &parent);
    child.SetLocalPosition({0, 0, 1});

    // Local (0, 0, 1) is scaled to (0, 0, 2), turned by the 90 degree yaw to (2, 0, 0) and moved
    // by the parent's (1, 0, 0).
    ExpectNear(child.position(), {3, 0, 0});  // parent's forward is world right, scaled by 2
    ExpectNear(child.forward(), {1, 0, 0});
    ExpectNear(parent.InverseTransformPoint(child.position()), {0, 0, 1});

    child.SetPosition({1, 4, 0});
    // The way back: (1, 4, 0) less the parent's position is (0, 4, 0), which the yaw leaves alone
    // and the scale of 2 halves.
    ExpectNear(child.localPosition(), {0, 2, 0});

    // Re-parenting keeps the world pose unless asked not to.
    Transform& other = Make("other");
    other.SetPosition({0, 10, 0});
    child.SetParent(&other);
    ExpectNear(child.position(), {1, 4, 0});
    ExpectNear(child.localPosition(), {1, -6, 0});
    // With false the local numbers are kept instead, so the child jumps in the world, here to (1,
    // -12, -2).
    child.SetParent(&parent, false);
    ExpectNear(child.localPosition(), {1, -6, 0});
    EXPECT_EQ(other.childCount(), 0);

    // The child hangs under parent again at this point, so parent would become its own ancestor.
    parent.SetParent(&child);  // would make a cycle: refused
    EXPECT_EQ(parent.parent(), nullptr);
}

TEST(RotationTest, EulerAppliesRollThenPitchThenYaw) {
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), {0, -1, 0});  // nose down
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), {1, 0, 0});   // turns right
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), {0, 1, 0});
    // In a product the rightmost rotation acts first, so this is roll 10, then pitch 20, then yaw
    // 30.
    Quaternion composed =
        Quaternion::Euler(0, 30, 0) * Quaternion::Euler(20, 0, 0) * Quaternion::Euler(0, 0, 10);
    EXPECT_LT(Quaternion::Angle(composed, Quaternion::Euler(20, 30, 10)), 1e-3f);
    // A horizontal forward (x, 0, z) has its right at (z, 0, -x).
    Quaternion yaw = Quaternion::Euler(0, 37, 0);
    // At 37 degrees the forward is about (0.602, 0, 0.799), which puts the right at about (0.799,
    // 0, -0.602).
    Vector3 f = yaw * Vector3::forward();
    ExpectNear(yaw * Vector3::right(), {f.z, 0, -f.x});
}

TEST(RotationTest, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vector3 in, out;
    };
    // Negative angles wrap by 360, so -10 reads as 350. A pitch of 100 goes past the pole and
    // comes back as 180 - 100 = 80, with yaw and roll turned by 180; that is the same rotation in
    // other numbers.
    for (const Case& c : {Case{{-10, 370, 0}, {350, 10, 0}}, Case{{30, 45, 60}, {30, 45, 60}},
                          Case{{0, -90, -45}, {0, 270, 315}}, Case{{100, 0, 0}, {80, 180, 180}},
                          Case{{0, 0, 0}, {0, 0, 0}}}) {
        Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        ExpectNear(e, c.out, 2e-3f);
        // The range needs its own check, since a value such as -0.0005 would pass the tolerance
        // above.
        for (float a : {e.x, e.y, e.z}) {
            EXPECT_GE(a, 0);
            EXPECT_LT(a, 360);
        }
    }
    // Straight down (the gimbal pole) still reads back as the same rotation.
    Quaternion pole = Quaternion::Euler(90, 30, 0);
    // At a pitch of 90 yaw and roll turn about the same axis, so the angles are not unique; the
    // rotations are compared instead.
    EXPECT_LT(Quaternion::Angle(Quaternion::Euler(pole.eulerAngles()), pole), 0.05f);
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTargetAndRotateTurnsInPlace) {
    Transform& t = Make("eye");
    t.SetPosition({1, 0, 1});
    t.LookAt(Vector3{6, 0, 1});
    ExpectNear(t.forward(), {1, 0, 0});
    EXPECT_NEAR(t.eulerAngles().y, 90, 1e-3);
    // Seen from (1, 0, 1) the target lies 5 down and 5 ahead, which makes 45 degrees.
    t.LookAt(Vector3{1, -5, 6});
    EXPECT_NEAR(t.eulerAngles().x, 45, 1e-3);  // looking down is a positive pitch

    t.SetRotation(Quaternion::identity());
    t.Rotate({0, 45, 0});
    // Turns add up: two of 45 degrees bring the forward round to world right, and the position
    // does not move.
    t.Rotate({0, 45, 0});
    ExpectNear(t.forward(), {1, 0, 0});
    ExpectNear(t.position(), {1, 0, 1});
}

TEST_F(TransformTest, SiblingOrderCanBeChanged) {
    Transform& parent = Make("panel");
    Transform& a = Make("a", &parent);
    Transform& b = Make("b", &parent);
    Transform& c = Make("c", &parent);
    EXPECT_EQ(c.GetSiblingIndex(), 2);
    // The order goes from a b c to c a b, then to c b a, and the clamped index gives c a b.
    c.SetAsFirstSibling();
    a.SetAsLastSibling();
    b.SetSiblingIndex(99);  // clamped to the end
    EXPECT_EQ(&parent.GetChild(0), &c);
    EXPECT_EQ(&parent.GetChild(1), &a);
    EXPECT_EQ(&parent.GetChild(2), &b);
    // An index past the end throws, while a name that is not found gives null.
    EXPECT_THROW(parent.GetChild(3), std::out_of_range);
    EXPECT_EQ(parent.Find("b"), &b);
    EXPECT_EQ(parent.Find("missing"), nullptr);
}

TEST(MathfTest, RoundingSendsHalvesToTheEvenNeighbour) {
    struct Case {
        float in, out;
    };
    // std::round would send 2.5 to 3 and 0.5 to 1. For -0.5 a result of negative zero also passes,
    // because it compares equal to 0.
    for (Case c : {Case{0.5f, 0}, Case{1.5f, 2}, Case{2.5f, 2}, Case{3.5f, 4}, Case{-0.5f, 0},
                   Case{-1.5f, -2}, Case{-2.5f, -2}, Case{2.4f, 2}, Case{2.6f, 3}}) {
        EXPECT_EQ(Mathf::Round(c.in), c.out) << c.in;
        EXPECT_EQ(Mathf::RoundToInt(c.in), static_cast<int>(c.out)) << c.in;
    }
}

TEST(FormatTest, DefaultFloatTextHasAtMostSevenSignificantDigits) {
    struct Case {
        float in;
        const char* text;
    };
    // 12345678 has eight digits, so it is rounded to seven and written with an exponent of at
    // least two digits. Trailing zeros are dropped, so 87.5 stays short.
    for (Case c : {Case{100, "100"}, Case{87.5f, "87.5"}, Case{1.0f / 3, "0.3333333"}, Case{0, "0"},
                   Case{-2.25f, "-2.25"}, Case{1e-7f, "1E-07"}, Case{12345678, "1.234568E+07"},
                   Case{0.1f, "0.1"}}) {
        EXPECT_EQ(engine::FormatFloat(c.in), c.text);
    }
    EXPECT_EQ(engine::FormatFixed(3.14159, 2), "3.14");
    engine::NumberCulture::SetDecimalSeparator(',');
    EXPECT_EQ(engine::FormatFloatCulture(87.5f), "87,5");
    // The separator is static state that outlives this test, so it is put back for the tests that
    // run later in the same process.
    engine::NumberCulture::SetDecimalSeparator('.');
}

}  // namespace
