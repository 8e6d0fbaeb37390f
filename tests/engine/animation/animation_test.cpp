/*
 * Builds small animator controllers and animation clips in code, steps the engine a known number
 * of frames, and checks what the Animator and Animation components then report. A controller's
 * states and transitions are laid down first, the component is attached to a fresh object,
 * parameters are set, and a frame step lets the component act on them. Clip events, IK passes and
 * root motion reach small probe behaviours through their message tables, and these count or
 * time-stamp what arrives. The expected numbers are worked out from frame counts, so they depend
 * on the fixture's step length and on the engine's time scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// ---------------------------------------------------------------- Animator

// Closed <-> Open on the bool "Open", 0.25 s blends; "Fire" trigger Idle -> Shoot -> Reload.
std::shared_ptr<AnimatorController> PanelController() {
    // Closed is added first, and that is the state the animator starts in. The four parameters are
    // counted again by the missing-parameter test, which expects parameterCount() to be 4.
    auto c = std::make_shared<AnimatorController>("Panel");
    c->AddBool("Open").AddFloat("speed").AddInt("mode").AddTrigger("Fire");
    c->AddState("Closed", 0.5f, false);
    c->AddState("Open", 0.5f, false);
    // The 0.25 s blend is half of the 0.5 s state, so the new state stands at normalized time 0.5
    // when the blend ends.
    c->AddTransition("Closed", "Open").If("Open").Duration(0.25f);
    c->AddTransition("Open", "Closed").IfNot("Open").Duration(0.25f);
    return c;
}

class AnimatorTest : public EngineTest {
  protected:
    // The controller is handed over before the first step, so the first frame already runs its
    // starting state. The game object holds the component, and the returned reference is good
    // while that object lives.
    Animator& MakeAnimator(std::shared_ptr<const AnimatorController> c,
                           const char* name = "Panel") {
        GameObject& go = eng().CreateGameObject(name);
        Animator& a = go.AddComponent<Animator>();
        a.SetController(std::move(c));
        return a;
    }
};

TEST_F(AnimatorTest, ReportsTransitionThenNewStateName) {
    Animator& a = MakeAnimator(PanelController());
    // These frames let the animator settle in its starting state before a parameter changes.
    StepFrames(2);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Closed"));
    // A state answers to its bare name and to the name prefixed with its layer.
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Closed"));
    EXPECT_FALSE(a.IsInTransition(0));

    a.SetBool("Open", true);
    StepFrames(1);
    EXPECT_TRUE(a.IsInTransition(0));
    // While a blend runs, the old state is still the current one and the target is reported as the
    // next one.
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Closed"));
    EXPECT_TRUE(a.GetNextAnimatorStateInfo(0).IsName("Open"));

    StepFrames(13);  // 0.25 s blend at 60 fps: 15 steps including the first
    EXPECT_TRUE(a.IsInTransition(0));
    // The step above made 14 in all, 14/60 = 0.233 s, which is short of the blend. This one makes
    // 15/60 = 0.25 s and ends it.
    StepFrames(1);
    EXPECT_FALSE(a.IsInTransition(0));
    AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Open"));
    EXPECT_FALSE(info.IsName("Closed"));
    EXPECT_EQ(info.name, "Open");
    EXPECT_NEAR(info.length, 0.5f, 1e-6f);
    // One frame is 0.0167 s, or 0.033 of this state, so the 0.02 tolerance fails if the blend is
    // off by a single frame.
    EXPECT_NEAR(info.normalizedTime, 0.5f, 0.02f);  // the blend's 0.25 s played the new state

    a.SetBool("Open", false);
    // Half a second covers the 0.25 s blend back, so neither the old state nor a transition may be
    // left.
    StepSeconds(0.5);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Closed"));
    EXPECT_FALSE(a.IsInTransition(0));
}

TEST_F(AnimatorTest, DampedFloatApproachesTargetSmoothly) {
    Animator& a = MakeAnimator(PanelController());
    float previous = 0;
    for (int i = 0; i < 60; ++i) {
        // Each call moves the value part of the way, taking the damping time and the step length
        // as arguments, so no frame needs to run. The value must rise on every call without
        // passing 4; 60 calls of 1/60 s make 1 s, five times the 0.2 s damping time.
        a.SetFloat("speed", 4.0f, 0.2f, 1.0f / 60.0f);
        const float now = a.GetFloat("speed");
        EXPECT_GT(now, previous) << "step " << i;
        EXPECT_LE(now, 4.0f);
        previous = now;
    }
    EXPECT_NEAR(previous, 4.0f, 0.05f);
    EXPECT_LT(a.GetFloat("speed"), 4.0f + 1e-6f);

    a.SetFloat("speed", 1.0f);  // undamped: at once
    EXPECT_FLOAT_EQ(a.GetFloat("speed"), 1.0f);
    // With a damping time of zero there is no span to spread the change over, so the value has to
    // arrive in one call.
    a.SetFloat("speed", 3.0f, 0.0f, 0.1f);  // zero damping time: at once
    EXPECT_FLOAT_EQ(a.GetFloat("speed"), 3.0f);
}

TEST_F(AnimatorTest, TriggerIsConsumedByOneTransition) {
    auto c = std::make_shared<AnimatorController>("Gun");
    c->AddTrigger("Fire");
    c->AddState("Idle");
    c->AddState("Shoot");
    c->AddState("Reload");
    // Both transitions wait for the same trigger. If the first one did not use it up, the
    // following frames would carry the animator on through Shoot to Reload.
    c->AddTransition("Idle", "Shoot").If("Fire").Duration(0);
    c->AddTransition("Shoot", "Reload").If("Fire").Duration(0);
    Animator& a = MakeAnimator(c);

    a.SetTrigger("Fire");
    // A pending trigger reads as true through GetBool, which lets the test see when it has been
    // consumed.
    EXPECT_TRUE(a.GetBool("Fire"));
    StepFrames(5);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Shoot"));
    EXPECT_FALSE(a.GetBool("Fire"));

    // Set and reset with no frame in between leaves nothing pending, so the animator has to stay
    // in Shoot.
    a.SetTrigger("Fire");
    a.ResetTrigger("Fire");
    StepFrames(5);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Shoot"));

    a.SetTrigger("Fire");
    StepFrames(1);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Reload"));
}

// Uses zero-length blends throughout, so a state change is complete in the step that starts it and
// the tests can compare names without waiting.
TEST_F(AnimatorTest, ConditionsExitTimeAndAnyState) {
    auto c = std::make_shared<AnimatorController>("Robot");
    c->AddFloat("speed").AddInt("mode").AddBool("Dead");
    c->AddState("Idle");
    c->AddState("Walk");
    c->AddState("Wave", 0.5f, false);
    c->AddState("Death", 1.0f, false);
    c->AddTransition("Idle", "Walk")
        .When("speed", AnimatorConditionMode::Greater, 0.1f)
        .Duration(0);
    c->AddTransition("Walk", "Idle").When("speed", AnimatorConditionMode::Less, 0.1f).Duration(0);
    c->AddTransition("Idle", "Wave").When("mode", AnimatorConditionMode::Equals, 2).Duration(0);
    // Exit time is in normalized units: 1.0 of the 0.5 s Wave state is 0.5 s after it is entered.
    // No parameter is involved.
    c->AddTransition("Wave", "Idle").ExitTime(1.0f).Duration(0);
    c->AddAnyStateTransition("Death").If("Dead").Duration(0);
    Animator& a = MakeAnimator(c);

    struct Case {
        const char* what;
        float speed;
        int mode;
        const char* expected;
    };
    // The cases share one animator and their order matters, since each starts from the state the
    // previous one left. In the third, speed 0.1 is not less than 0.1, so the animator stays in
    // Walk, whereas from Idle the same value would not have started Walk.
    const Case cases[] = {
        {"at rest", 0.0f, 0, "Idle"},
        {"speed over the threshold", 0.5f, 0, "Walk"},
        {"threshold is exclusive", 0.1f, 0, "Walk"},
        {"back under", 0.05f, 0, "Idle"},
        {"int equals", 0.0f, 2, "Wave"},
    };
    for (const Case& k : cases) {
        a.SetFloat("speed", k.speed);
        a.SetInteger("mode", k.mode);
        StepFrames(2);
        EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName(k.expected)) << k.what;
    }
    // Without this, Idle would go straight back to Wave once the exit time is reached, because the
    // Equals 2 condition would still hold.
    a.SetInteger("mode", 0);
    // Wave has already run for up to two frames, so it stands near 0.43 s here, below 0.5 s. The
    // next 0.2 s takes it past the end.
    StepSeconds(0.4);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Wave")) << "exit time not reached";
    StepSeconds(0.2);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle")) << "left at its exit time";

    a.SetBool("Dead", true);
    StepFrames(1);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Death"));
    const float t0 = a.GetCurrentAnimatorStateInfo(0).normalizedTime;
    // Dead stays true all this time. Thirty frames are 0.5 s of the 1 s Death state, so the
    // normalized time grows by about 0.5, while a restart on each frame would hold it near its
    // start.
    StepFrames(30);
    // The any-state transition does not restart the state it leads to.
    EXPECT_GT(a.GetCurrentAnimatorStateInfo(0).normalizedTime, t0 + 0.4f);
}

TEST_F(AnimatorTest, MissingParametersAndLayersAreLoggedNotFatal) {
    Animator& a = MakeAnimator(PanelController());
    // A parameter the controller does not have is ignored on writing and reads as false. Repeating
    // the call shows that the log does not fill up from code that sets it every frame.
    for (int i = 0; i < 5; ++i) a.SetBool("jump", true);
    EXPECT_FALSE(a.GetBool("jump"));
    EXPECT_EQ(a.parameterCount(), 4);
    std::size_t warnings = 0;
    for (const LogLine& l : Log::Lines()) {
        if (l.level == LogLevel::Warning && l.text.find("'jump'") != std::string::npos) ++warnings;
    }
    EXPECT_EQ(warnings, 1u) << "one warning per missing parameter, not one per call";

    // "Open" is a bool, so writing it as a float must not turn it on.
    a.SetFloat("Open", 1.0f);  // wrong type: ignored
    EXPECT_FALSE(a.GetBool("Open"));

    // The controller has layer 0 alone. Asking for layer 3 gives a false answer and a state that
    // matches no name here, plus a log line.
    EXPECT_FALSE(a.IsInTransition(3));
    EXPECT_FALSE(a.GetCurrentAnimatorStateInfo(3).IsName("Closed"));
    EXPECT_TRUE(Log::Contains("Invalid Layer Index"));

    GameObject& bare = eng().CreateGameObject("bare");
    // An animator without a controller must still accept parameters, frame steps and state
    // queries, and answer them with false.
    Animator& none = bare.AddComponent<Animator>();
    none.SetBool("Open", true);
    StepFrames(2);
    EXPECT_FALSE(none.GetCurrentAnimatorStateInfo(0).IsName("Closed"));
    EXPECT_FALSE(none.IsInTransition(0));
}

// Runs two animators through the same steps, with the flag as the one difference, so the default
// and the kept behaviour are compared directly.
TEST_F(AnimatorTest, DeactivationResetsUnlessAskedToKeep) {
    Animator& reset = MakeAnimator(PanelController(), "reset");
    Animator& kept = MakeAnimator(PanelController(), "kept");
    kept.keepAnimatorStateOnDisable = true;
    for (Animator* a : {&reset, &kept}) a->SetBool("Open", true);
    StepSeconds(0.5);
    for (Animator* a : {&reset, &kept}) {
        // Off and on again with no frame in between, so the checks below see what the switch
        // itself did and not what a later update changed.
        a->gameObject().SetActive(false);
        a->gameObject().SetActive(true);
    }
    EXPECT_TRUE(reset.GetCurrentAnimatorStateInfo(0).IsName("Closed"));
    EXPECT_FALSE(reset.GetBool("Open"));
    EXPECT_TRUE(kept.GetCurrentAnimatorStateInfo(0).IsName("Open"));
    EXPECT_TRUE(kept.GetBool("Open"));
}

TEST_F(AnimatorTest, FollowsGameTime) {
    Animator& a = MakeAnimator(PanelController());
    a.SetBool("Open", true);
    // The bool is set before time stops. The animator must hold in Closed during the frozen second
    // and still act on the stored value once time runs again.
    eng().time().timeScale = 0;
    StepSeconds(1.0);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Closed"));
    eng().time().timeScale = 1;
    StepSeconds(0.5);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Open"));
}

// Records the IK and root-motion hooks.
class Hooks : public Behaviour {
  public:
    bool takeMove = false;
    int ikCalls = 0;
    int lastLayer = -1;
    int moveCalls = 0;
    Vector3 moved;
    int attacks = 0;
    void OnAnimatorIK(int layer) {
        ++ikCalls;
        lastLayer = layer;
        auto a = GetComponent<Animator>();
        // The look-at target is set from inside the pass, and the test reads it back from the
        // animator afterwards.
        a->SetLookAtPosition({1, 2, 3});
        // The second weight comes back as lookAt().body and the last as lookAt().eyes. The 0.7
        // differs from the other weights, so a mix-up of the body value would show.
        a->SetLookAtWeight(1.0f, 0.7f, 1.0f, 1.0f);
    }
    void Attack() { ++attacks; }
    // The strings are the names messages are sent under: the clip event added as "Attack" arrives
    // through the second entry.
    MESSAGE_TABLE(Hooks, Behaviour, Receiver("OnAnimatorIK", &Hooks::OnAnimatorIK),
                  Receiver("Attack", &Hooks::Attack))
};

// Adds up the motion offered on each call and leaves the transform alone, so an object that
// carries this hook stays where it is.
class MoveHook : public Behaviour {
  public:
    Vector3 total;
    void OnAnimatorMove() { total += GetComponent<Animator>()->deltaPosition(); }
    MESSAGE_TABLE(MoveHook, Behaviour, Receiver("OnAnimatorMove", &MoveHook::OnAnimatorMove))
};

std::shared_ptr<AnimatorController> WalkController() {
    auto c = std::make_shared<AnimatorController>("Walker");
    AnimatorState& walk = c->AddState("Walk", 1.0f, true);
    // The velocity is in the object's own frame: 2 units per second forward along Z, while the
    // object turns 90 degrees per second.
    walk.rootVelocity = {0, 0, 2};
    walk.rootAngularSpeed = 90;
    return c;
}

TEST_F(AnimatorTest, RootMotionMovesObjectOrReachesOnAnimatorMove) {
    Animator& applied = MakeAnimator(WalkController(), "applied");
    applied.applyRootMotion = true;
    // Turned by 90 degrees, the local Z velocity points along world X, so the first frame's delta
    // shows up in x as 2/60 = 0.033.
    applied.transform().SetEulerAngles({0, 90, 0});  // facing +X
    Animator& handled = MakeAnimator(WalkController(), "handled");
    handled.applyRootMotion = true;
    // Root motion is switched on for both objects. The presence of this hook is what makes the
    // motion go to the behaviour instead of to the transform.
    MoveHook& hook = handled.gameObject().AddComponent<MoveHook>();

    StepFrames(1);
    EXPECT_NEAR(applied.deltaPosition().x, 2.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(applied.velocity().x, 2.0f, 1e-3f);
    StepFrames(59);
    // One second: 2 m, turning 90 degrees on the way (the path bends, the distance holds).
    const Vector3 p = applied.transform().position();
    // A path of length 2 bent through 90 degrees is a quarter circle of radius 2 / (pi/2) = 1.27,
    // and its chord is 1.27 * 1.414 = 1.80, which is the 2 * 0.9 here. The hook's total below is
    // the same chord, hence its bound of 1.7.
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 2.0f * 0.9f, 0.2f);
    // It started at 90 degrees and turned 90 more in the one second.
    EXPECT_NEAR(applied.transform().eulerAngles().y, 180.0f, 0.5f);

    EXPECT_EQ(handled.transform().position(), Vector3::zero()) << "OnAnimatorMove owns the motion";
    EXPECT_GT(hook.total.magnitude(), 1.7f);
}

TEST_F(AnimatorTest, IKPassAndClipEventsReachTheObject) {
    auto clip = std::make_shared<AnimationClip>("attack", 1.0f, WrapMode::Loop);
    clip->AddEvent(0.5f, "Attack");
    auto c = std::make_shared<AnimatorController>("Creeper");
    c->AddState("Attack", clip);
    Animator& a = MakeAnimator(c);
    Hooks& hooks = a.gameObject().AddComponent<Hooks>();

    // One frame gives one IK pass for the single layer, whose index is 0.
    StepFrames(1);
    EXPECT_EQ(hooks.ikCalls, 1);
    EXPECT_EQ(hooks.lastLayer, 0);
    EXPECT_EQ(a.lookAt().position, Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(a.lookAt().body, 0.7f);
    EXPECT_FLOAT_EQ(a.lookAt().eyes, 1.0f);

    StepSeconds(2.4);  // passes 0.5, 1.5
    EXPECT_EQ(hooks.attacks, 2);
    // About 2.62 s have now run, so the loop has passed its event a third time, at 2.5 s.
    StepSeconds(0.2);
    EXPECT_EQ(hooks.attacks, 3);
}

// Counts IK passes into a counter that outlives it.
class IkCounter : public Behaviour {
  public:
    // Points at a variable of the test, so the count can still be read after the component has
    // been destroyed. It has to be set before the first pass, because the hook writes through it.
    int* calls = nullptr;
    void OnAnimatorIK(int) { ++*calls; }
    MESSAGE_TABLE(IkCounter, Behaviour, Receiver("OnAnimatorIK", &IkCounter::OnAnimatorIK))
};

// The animator notes which hooks its object takes: one added later is reached from the next
// pass, one removed is not called again while the object lives on.
TEST_F(AnimatorTest, HooksAddedOrRemovedLaterAreFollowed) {
    Animator& a = MakeAnimator(WalkController());
    // Runs without a hook first, so the animator has already noted that its object takes none when
    // the counter arrives.
    StepFrames(2);
    int calls = 0;
    IkCounter& counter = a.gameObject().AddComponent<IkCounter>();
    counter.calls = &calls;
    StepFrames(2);
    EXPECT_EQ(calls, 2);
    Destroy(counter);
    StepFrames(1);  // removed at the end of this frame, after its last pass
    // Read after the frame that removes the component, so the check does not depend on how many
    // passes that frame made.
    const int before = calls;
    StepFrames(2);
    EXPECT_EQ(calls, before);
}

// ---------------------------------------------------------------- Animation (clip player)

// Plays a clip whenever none is playing, from Update or from LateUpdate, like a gun's trigger.
class AutoFire : public Behaviour {
  public:
    bool fromLateUpdate = false;
    std::string clipName = "fire";
    // The frame number of each start. The gap between two entries is how many frames the clip kept
    // isPlaying() true.
    std::vector<std::uint64_t> shotFrames;
    void Update() override {
        if (!fromLateUpdate) Try();
    }
    void LateUpdate() override {
        if (fromLateUpdate) Try();
    }

  private:
    void Try() {
        auto anim = GetComponent<Animation>();
        // A new start waits until the last pass has ended, so a clip that ends one frame late or
        // early shifts the period by one frame.
        if (anim->isPlaying()) return;
        anim->Play(clipName);
        shotFrames.push_back(engine().time().frameCount);
    }
};

class AnimationTest : public EngineTest {
  protected:
    // The child's name "Arm" is the path the curve tests give to their position and rotation keys,
    // so renaming it would leave those curves without a target.
    GameObject& MakeRig() {
        GameObject& go = eng().CreateGameObject("weapon");
        GameObject& arm = eng().CreateGameObject("Arm", &go.transform());
        (void)arm;
        return go;
    }
};

class EventProbe : public Behaviour {
  public:
    // Both receivers add to times, but only Hit adds to values, so values counts the Hit events
    // and the difference in size counts the Start0 events.
    std::vector<float> times;
    std::vector<float> values;
    void Hit(float v) {
        times.push_back(Time::time());
        values.push_back(v);
    }
    void Start0() { times.push_back(Time::time()); }
    MESSAGE_TABLE(EventProbe, Behaviour, Receiver("Hit", &EventProbe::Hit),
                  Receiver("Start0", &EventProbe::Start0))
};

TEST_F(AnimationTest, ClipPlaysForExactlyLengthOverSpeed) {
    struct Case {
        float length, speed, fps;
        bool late;
        int periodFrames;
    };
    // The period is length / speed * fps, rounded up to whole frames: 0.5 / 1.1 * 60 = 27.3 gives
    // 28, and 0.25 / 2 * 60 = 7.5 gives 8. Where it comes out whole, as in 0.1 * 30 = 3, rounding
    // in the time sum must not add a frame.
    const Case cases[] = {
        {0.5f, 1.0f, 60, false, 30}, {0.5f, 1.1f, 60, false, 28}, {0.25f, 2.0f, 60, false, 8},
        {0.5f, 1.0f, 60, true, 30},  {0.1f, 1.0f, 30, false, 3},  {1.0f, 0.5f, 50, false, 100},
    };
    for (const Case& k : cases) {
        // The fixture's step length has to match the case's frame rate, since the expected period
        // is counted in frames.
        frameTime = 1.0f / k.fps;
        GameObject& go = MakeRig();
        Animation& anim = go.AddComponent<Animation>();
        auto fire = std::make_shared<AnimationClip>("fire", k.length);
        fire->AddEvent(0, "Start0");
        fire->AddEvent(k.length, "Hit", 1.0f);  // at the very end: must not be lost on replay
        anim.AddClip(fire);
        anim.State("fire").speed = k.speed;
        EventProbe& probe = go.AddComponent<EventProbe>();
        AutoFire& gun = go.AddComponent<AutoFire>();
        gun.fromLateUpdate = k.late;
        // Four periods and one frame leave room for at least four starts, which gives three or
        // more gaps to compare.
        StepFrames(4 * k.periodFrames + 1);
        ASSERT_GE(gun.shotFrames.size(), 4u);
        for (std::size_t i = 1; i < gun.shotFrames.size(); ++i) {
            EXPECT_EQ(gun.shotFrames[i] - gun.shotFrames[i - 1],
                      static_cast<std::uint64_t>(k.periodFrames))
                << "L=" << k.length << " s=" << k.speed << " fps=" << k.fps << " late=" << k.late;
        }
        // Every pass fires its start and end events once (both land in `times`, ends in
        // `values`); one more step lets a pass started after the last step fire its start.
        gun.SetEnabled(false);
        StepFrames(1);
        // A pass still running has fired its start but not its end, so it is taken off. With five
        // shots and the last one still playing there are 4 ends and 5 + 4 = 9 entries in times.
        EXPECT_EQ(probe.values.size(), gun.shotFrames.size() - (anim.isPlaying() ? 1 : 0));
        EXPECT_EQ(probe.times.size(), gun.shotFrames.size() + probe.values.size());
        // The step completes the removal, so the next case does not run beside this rig.
        Destroy(go);
        StepFrames(1);
    }
}

TEST_F(AnimationTest, EventsFireOncePerPassAtTheirTime) {
    GameObject& go = MakeRig();
    Animation& anim = go.AddComponent<Animation>();
    auto once = std::make_shared<AnimationClip>("reload", 1.0f, WrapMode::Once);
    once->AddEvent(0.5f, "Hit", 7.0f);
    once->AddEvent(1.0f, "Hit", 8.0f);
    auto loop = std::make_shared<AnimationClip>("idle", 0.5f, WrapMode::Loop);
    loop->AddEvent(0.0f, "Start0");
    anim.AddClip(once);
    anim.AddClip(loop);
    EventProbe& probe = go.AddComponent<EventProbe>();

    anim.Play("reload");
    StepSeconds(2.0);
    ASSERT_EQ(probe.values.size(), 2u);
    EXPECT_EQ(probe.values, (std::vector<float>{7.0f, 8.0f}));
    // The clip is started before the first frame, so the engine time at the event can be compared
    // directly with the event's place in the clip.
    EXPECT_NEAR(probe.times[0], 0.5f, 1e-4);
    EXPECT_NEAR(probe.times[1], 1.0f, 1e-4);
    EXPECT_FALSE(anim.isPlaying());

    probe.times.clear();
    // Two seconds have gone by, so the loop's events are measured from this moment.
    const float start = Time::time();
    anim.Play("idle");
    StepSeconds(1.2);  // starts 0, 0.5, 1.0
    ASSERT_EQ(probe.times.size(), 3u);
    // The event sits at clip time 0 but fires during the first step, when the clock has already
    // moved on by one frame.
    EXPECT_NEAR(probe.times[0] - start, 1.0f / 60, 1e-4);
    EXPECT_TRUE(anim.IsPlaying("idle"));
}

TEST_F(AnimationTest, PingPongFiresOnTheWayOutAndBack) {
    GameObject& go = MakeRig();
    Animation& anim = go.AddComponent<Animation>();
    auto swing = std::make_shared<AnimationClip>("swing", 1.0f, WrapMode::PingPong);
    swing->AddEvent(0.25f, "Hit", 1.0f);
    anim.AddClip(swing);
    EventProbe& probe = go.AddComponent<EventProbe>();
    anim.Play("swing");
    StepSeconds(2.0);  // out (0.25), back (1.75)
    ASSERT_EQ(probe.times.size(), 2u);
    // The way back meets the event at 2 - 0.25 = 1.75 s, so the gap is 1.75 - 0.25 = 1.5 s.
    EXPECT_NEAR(probe.times[1] - probe.times[0], 1.5f, 0.05f);
}

TEST_F(AnimationTest, PlayStopAndDefaultClip) {
    GameObject& go = MakeRig();
    Animation& anim = go.AddComponent<Animation>();
    auto ready = std::make_shared<AnimationClip>("ready", 0.5f);
    auto idle = std::make_shared<AnimationClip>("idle", 1.0f, WrapMode::Loop);
    anim.AddClip(ready);
    // SetClip also puts the clip in the list, which is why the count is 2. It becomes the clip
    // that Play() without a name starts.
    anim.SetClip(idle);
    EXPECT_EQ(anim.GetClipCount(), 2);

    EXPECT_TRUE(anim.Play());
    EXPECT_TRUE(anim.IsPlaying("idle"));
    EXPECT_TRUE(anim.Play("ready"));
    EXPECT_TRUE(anim.IsPlaying("ready"));
    EXPECT_FALSE(anim.IsPlaying("idle")) << "Play stops the others";
    StepSeconds(0.25);
    EXPECT_NEAR(anim.State("ready").normalizedTime(), 0.5f, 0.05f);
    // 0.25 s of the 0.5 s clip have played. Play on a running clip must not rewind it, whereas
    // Stop below does set its time back to 0.
    anim.Play("ready");  // already playing: keeps its time
    EXPECT_NEAR(anim.State("ready").normalizedTime(), 0.5f, 0.05f);
    anim.Stop("ready");
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_EQ(anim.State("ready").time(), 0.0f);

    anim.Play("idle");
    StepSeconds(3.0);
    EXPECT_TRUE(anim.isPlaying()) << "looping clips keep playing";
    anim.Stop();
    EXPECT_FALSE(anim.isPlaying());

    Log::Clear();
    // A missing name is reported in three ways: Play returns false and logs, IsPlaying returns
    // false, and State throws because it has no state to refer to.
    EXPECT_FALSE(anim.Play("missing"));
    EXPECT_TRUE(Log::Contains("could not be played"));
    EXPECT_FALSE(anim.IsPlaying("missing"));
    EXPECT_THROW(anim.State("missing"), std::out_of_range);
}

TEST_F(AnimationTest, PlaysAutomaticallyOnEnableAndStopsOnDisable) {
    GameObject& go = MakeRig();
    // The object is inactive while the clip is set, so switching it on is the first moment at
    // which automatic play can start with a clip in place.
    go.SetActive(false);
    Animation& anim = go.AddComponent<Animation>();
    anim.SetClip(std::make_shared<AnimationClip>("ReadyWithDetonator", 2.0f, WrapMode::Loop));
    go.SetActive(true);
    EXPECT_TRUE(anim.IsPlaying("ReadyWithDetonator"));
    go.SetActive(false);
    EXPECT_FALSE(anim.isPlaying());

    anim.playAutomatically = false;
    go.SetActive(true);
    EXPECT_FALSE(anim.isPlaying());
}

TEST_F(AnimationTest, CrossFadeBlendsCurvesAndStopsTheOldClip) {
    GameObject& go = MakeRig();
    Transform& arm = *go.transform().Find("Arm");
    Animation& anim = go.AddComponent<Animation>();
    auto low = std::make_shared<AnimationClip>("low", 1.0f, WrapMode::Loop);
    // A single key makes a constant pose, so the arm's height shows the blend weights directly: 0
    // for low, 2 for high.
    low->AddPositionKey("Arm", 0, {0, 0, 0});
    auto high = std::make_shared<AnimationClip>("high", 1.0f, WrapMode::Loop);
    high->AddPositionKey("Arm", 0, {0, 2, 0});
    high->AddRotationKey("Arm", 0, Quaternion::Euler(0, 90, 0));
    anim.AddClip(low);
    anim.AddClip(high);

    anim.Play("low");
    StepFrames(2);
    EXPECT_NEAR(arm.localPosition().y, 0.0f, 1e-5f);

    anim.CrossFade("high", 0.5f);
    StepSeconds(0.25);
    EXPECT_TRUE(anim.IsPlaying("low"));
    EXPECT_TRUE(anim.IsPlaying("high"));
    EXPECT_NEAR(anim.State("low").weight() + anim.State("high").weight(), 1.0f, 1e-4f);
    // Halfway through the 0.5 s fade both weights are near 0.5, so the height is 0.5 * 0 + 0.5 * 2
    // = 1.
    EXPECT_NEAR(arm.localPosition().y, 1.0f, 0.1f);

    // The fade is over after 0.55 s in all: the old clip has been stopped and the new one alone
    // sets the pose.
    StepSeconds(0.3);
    EXPECT_FALSE(anim.IsPlaying("low"));
    EXPECT_FLOAT_EQ(anim.State("high").weight(), 1.0f);
    EXPECT_NEAR(arm.localPosition().y, 2.0f, 1e-4f);
    EXPECT_NEAR(arm.localEulerAngles().y, 90.0f, 0.01f);

    Log::Clear();
    anim.CrossFade("Death");  // missing clip: a warning, nothing else
    EXPECT_TRUE(anim.IsPlaying("high"));
    EXPECT_TRUE(Log::Contains("Death"));
}

TEST_F(AnimationTest, CurvesInterpolateBetweenKeys) {
    GameObject& go = MakeRig();
    Transform& arm = *go.transform().Find("Arm");
    Animation& anim = go.AddComponent<Animation>();
    auto recoil = std::make_shared<AnimationClip>("recoil", 1.0f, WrapMode::ClampForever);
    recoil->AddPositionKey("Arm", 0.0f, {0, 0, 0});
    recoil->AddPositionKey("Arm", 1.0f, {0, 0, -1});
    // Curves have to order their keys by time, whatever the order of adding. Otherwise the samples
    // below would blend the wrong neighbours.
    recoil->AddPositionKey("Arm", 0.5f, {0, 0, -0.2f});  // out of order on purpose
    anim.AddClip(recoil);
    anim.Play("recoil");
    StepSeconds(0.25);
    // Halfway between the keys at 0 and 0.5 s gives -0.1. At 0.75 s the value is halfway from -0.2
    // to -1, which is -0.6.
    EXPECT_NEAR(arm.localPosition().z, -0.1f, 0.01f);
    StepSeconds(0.5);
    EXPECT_NEAR(arm.localPosition().z, -0.6f, 0.02f);
    StepSeconds(1.0);
    EXPECT_NEAR(arm.localPosition().z, -1.0f, 1e-5f);
    EXPECT_TRUE(anim.isPlaying()) << "ClampForever holds its last pose and keeps playing";
}

TEST_F(AnimationTest, FreezesAtTimeScaleZero) {
    GameObject& go = MakeRig();
    Animation& anim = go.AddComponent<Animation>();
    anim.AddClip(std::make_shared<AnimationClip>("fire", 0.2f));
    anim.Play("fire");
    eng().time().timeScale = 0;
    // A full second of frames is five times the clip's length, so the clip would have ended if it
    // followed real time.
    StepSeconds(1.0);
    EXPECT_TRUE(anim.IsPlaying("fire"));
    eng().time().timeScale = 1;
    StepSeconds(0.25);
    EXPECT_FALSE(anim.IsPlaying("fire"));
}

}  // namespace
