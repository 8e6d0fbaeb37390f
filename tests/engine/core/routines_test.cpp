// Routines: the five waits, nesting, and what stops them.

#include <gmock/gmock.h>

#include <stdexcept>
#include <utility>

#include "support/engine_fixture.h"
#include "trace.h"

namespace {

using core_tests::Recorder;
using core_tests::Trace;
using engine::GameObject;
using engine::Log;
using engine::Routine;
using ::testing::ElementsAre;

// Offers one small routine for each kind of wait, and notes its progress in the shared trace
// between the frames' own callbacks. A routine runs inside StartCoroutine up to its first wait,
// and from then on only stepped frames resume it. The tests check when each resume falls within a
// frame, and what ends a routine early: an exception, deactivation, destruction or an explicit
// stop.
class Runner : public Recorder {
  public:
    using Recorder::Recorder;
    bool gate = false;

    Routine Frames() {
        Note("r0");
        co_await engine::NextFrame();
        Note("r1");
        co_await engine::NextFrame();
        Note("r2");
    }
    Routine GameWait(double s) {
        co_await engine::Seconds(s);
        Note("game");
    }
    Routine RealWait(double s) {
        co_await engine::RealSeconds(s);
        Note("real");
    }
    Routine Gate() {
        // The condition captures the behaviour, so a test can open the gate from outside while the
        // routine waits.
        co_await engine::Until([this] { return gate; });
        Note("gate");
    }
    Routine EndOfFrameWait() {
        co_await engine::EndOfFrame();
        Note("end");
    }
    Routine Inner() {
        Note("inner start");
        co_await engine::NextFrame();
        Note("inner end");
    }
    Routine Outer() {
        Note("outer start");
        // Starts the inner routine at once and suspends this one until the inner one has ended.
        co_await Inner();
        Note("outer end");
    }
    Routine ThrowingInner() {
        // Waiting first makes the exception arise when a frame resumes the routine, not inside
        // StartCoroutine.
        co_await engine::NextFrame();
        throw std::runtime_error("jammed");
    }
    Routine OuterOfThrowing() {
        co_await ThrowingInner();
        Note("never");
    }
    Routine Forever() {
        // Has no end of its own, so a missing tick proves that something stopped it.
        for (;;) {
            Note("tick");
            co_await engine::NextFrame();
        }
    }
};

class RoutinesTest : public core_tests::TraceHolder, public testing_support::EngineTest {
  protected:
    // These initializers run after the base classes are constructed, so the engine already exists.
    // go must stay declared before runner, which is built from it.
    GameObject& go = eng().CreateGameObject("runner");
    Runner& runner = go.AddComponent<Runner>(&trace, "");

    void SetUp() override {
        StepFrames(1);  // past Start
        trace.clear();
    }
    // The trace without the per-frame callbacks.
    std::vector<std::string> Marks() const {
        std::vector<std::string> out;
        // Compares whole names, which works because the runner's label is empty and its callbacks
        // are recorded without a prefix.
        for (const auto& t : trace) {
            if (t != "Update" && t != "LateUpdate") out.push_back(t);
        }
        return out;
    }
};

TEST_F(RoutinesTest, StartCoroutineRunsToTheFirstWaitAndNextFrameResumesAfterUpdate) {
    // A started routine has a non-zero id; zero means that nothing was started.
    EXPECT_NE(runner.StartCoroutine(runner.Frames()), 0u);
    EXPECT_THAT(trace, ElementsAre("r0"));
    StepFrames(1);
    // The frame's resume falls between Update and LateUpdate.
    EXPECT_THAT(trace, ElementsAre("r0", "Update", "r1", "LateUpdate"));
    StepFrames(5);
    EXPECT_THAT(Marks(), ElementsAre("r0", "r1", "r2"));
    EXPECT_EQ(eng().runningRoutineCount(), 0u);
}

TEST_F(RoutinesTest, GameSecondsFollowTheTimeScaleAndRealSecondsIgnoreIt) {
    eng().time().timeScale = 0.5f;
    runner.StartCoroutine(runner.GameWait(1));
    runner.StartCoroutine(runner.RealWait(1));
    // At half speed 1.05 real seconds are 0.525 of game time, so only the real wait is over. One
    // more second brings game time to 1.025.
    StepSeconds(1.05);
    EXPECT_THAT(Marks(), ElementsAre("real"));
    StepSeconds(1);
    EXPECT_THAT(Marks(), ElementsAre("real", "game"));

    trace.clear();
    eng().time().timeScale = 0;
    runner.StartCoroutine(runner.GameWait(0.1));
    runner.StartCoroutine(runner.RealWait(0.5));
    StepSeconds(3);
    EXPECT_THAT(Marks(), ElementsAre("real"));  // game time never moves at scale 0
}

TEST_F(RoutinesTest, UntilChecksItsConditionOncePerFrame) {
    runner.StartCoroutine(runner.Gate());
    StepFrames(3);
    EXPECT_THAT(Marks(), testing::IsEmpty());
    runner.gate = true;
    // Opening the gate resumes nothing by itself; the condition is looked at only when a frame
    // runs.
    EXPECT_THAT(Marks(), testing::IsEmpty());  // not before the next frame
    StepFrames(1);
    EXPECT_THAT(Marks(), ElementsAre("gate"));
}

TEST_F(RoutinesTest, EndOfFrameResumesAfterLateUpdateOfTheSameFrame) {
    class Starter : public engine::Behaviour {
      public:
        explicit Starter(Runner* r) : runner(r) {}
        Runner* runner;
        void Update() override { runner->StartCoroutine(runner->EndOfFrameWait()); }
    };
    // The starter records nothing, so the Update and LateUpdate in the trace are the runner's.
    go.AddComponent<Starter>(&runner);
    StepFrames(1);  // the starter's Start
    trace.clear();
    StepFrames(1);
    EXPECT_THAT(trace, ElementsAre("Update", "LateUpdate", "end"));
}

TEST_F(RoutinesTest, AwaitingAnotherRoutineRunsItToItsEnd) {
    runner.StartCoroutine(runner.Outer());
    EXPECT_THAT(Marks(), ElementsAre("outer start", "inner start"));
    StepFrames(1);
    // One frame is enough for both notes: the outer routine goes on in the same frame in which the
    // inner one ends.
    EXPECT_THAT(Marks(), ElementsAre("outer start", "inner start", "inner end", "outer end"));
}

TEST_F(RoutinesTest, AnExceptionInANestedRoutineIsLoggedAndEndsTheChain) {
    runner.StartCoroutine(runner.OuterOfThrowing());
    StepFrames(2);
    EXPECT_THAT(Marks(), testing::IsEmpty());
    // Logged once for the whole chain, under the behaviour that owns it. The outer routine never
    // gets past its co_await.
    EXPECT_EQ(Log::Count("Exception in Runner on 'runner' routine: jammed"), 1u);
    EXPECT_EQ(eng().runningRoutineCount(), 0u);
}

// The first tick comes from StartCoroutine itself, and the two after OnDisable come from frames
// run while the behaviour was disabled.
TEST_F(RoutinesTest, DeactivationStopsRoutinesButDisablingDoesNot) {
    runner.StartCoroutine(runner.Forever());
    runner.SetEnabled(false);
    StepFrames(2);
    EXPECT_THAT(Marks(), ElementsAre("tick", "OnDisable", "tick", "tick"));

    trace.clear();
    go.SetActive(false);
    StepFrames(1);
    go.SetActive(true);
    StepFrames(2);
    // The runner is still disabled here, so deactivating and reactivating its object records
    // neither OnDisable nor OnEnable.
    EXPECT_THAT(Marks(), testing::IsEmpty());  // stopped for good, even after reactivation
    EXPECT_EQ(eng().runningRoutineCount(), 0u);
}

TEST_F(RoutinesTest, DestructionAndStopAllCoroutinesStopRoutines) {
    runner.StartCoroutine(runner.Forever());
    std::uint64_t id = runner.StartCoroutine(runner.Forever());
    runner.StopCoroutine(id);
    StepFrames(1);
    // Each start ticks once, and the frame adds one tick from the routine that was not stopped.
    // Stopping by id leaves the owner's other routine alone.
    EXPECT_THAT(Marks(), ElementsAre("tick", "tick", "tick"));

    runner.StopAllCoroutines();
    StepFrames(1);
    EXPECT_EQ(Marks().size(), 3u);

    runner.StartCoroutine(runner.Forever());
    // Here the owner goes away with a routine still waiting, and the count must still drop to
    // zero.
    eng().Destroy(go);
    StepFrames(3);
    EXPECT_EQ(eng().runningRoutineCount(), 0u);
}

TEST_F(RoutinesTest, AnOwnerGoneBeforeTheRoutinesTurnIsNotResumed) {
    // Destroyed in an Update: removed only at the frame's end, but its routines never run again.
    class Destroyer : public engine::Behaviour {
      public:
        explicit Destroyer(Runner* r) : target(r) {}
        Runner* target;
        void Update() override {
            // Clears the pointer as it is used, so later Updates neither destroy twice nor touch a
            // freed behaviour.
            if (target != nullptr) engine().Destroy(*std::exchange(target, nullptr));
        }
    };
    runner.StartCoroutine(runner.Forever());
    eng().CreateGameObject("destroyer").AddComponent<Destroyer>(&runner);
    StepFrames(1);
    // The single tick comes from StartCoroutine. The routine was due after Update in this frame,
    // but its owner was already marked for destruction.
    EXPECT_THAT(Marks(), ElementsAre("tick", "OnDisable", "OnDestroy"));

    // Deactivated inside a build, where nothing is stopped at once: the next frame stops it.
    GameObject& other = eng().CreateGameObject("other");
    Runner& second = other.AddComponent<Runner>(&trace, "");
    StepFrames(1);
    second.StartCoroutine(second.Forever());
    trace.clear();
    {
        // Closes before the next frame is stepped, so that frame is the first to meet a routine
        // whose owner is inactive.
        engine::Engine::BuildScope build(eng());
        other.SetActive(false);
    }
    StepFrames(2);
    EXPECT_THAT(Marks(), testing::IsEmpty());
    EXPECT_EQ(eng().runningRoutineCount(), 0u);
}

TEST_F(RoutinesTest, StartingOnAnInactiveObjectLogsAndDoesNothing) {
    go.SetActive(false);
    trace.clear();
    // The body never runs, not even to "r0", although the routine object was created for the call.
    EXPECT_EQ(runner.StartCoroutine(runner.Frames()), 0u);
    EXPECT_TRUE(Log::Contains(
        "Coroutine couldn't be started because the the game object 'runner' is inactive!"));
    go.SetActive(true);
    StepFrames(3);
    // The refused routine is not kept for later: reactivation brings only OnEnable.
    EXPECT_THAT(Marks(), ElementsAre("OnEnable"));
}

}  // namespace
