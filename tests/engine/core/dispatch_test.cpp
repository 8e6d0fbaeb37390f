// The frame's lists and schedulers where objects come and go while they run: behaviours added
// or switched mid-pass, calls and routines of removed behaviours, routines that stop themselves,
// records used again, and sends through handles to removed objects.

#include <gmock/gmock.h>

#include <functional>
#include <memory>

#include "support/engine_fixture.h"
#include "trace.h"

namespace {

using core_tests::Recorder;
using core_tests::Trace;
using engine::GameObject;
using engine::Log;
using engine::Ref;
using engine::Routine;
using ::testing::ElementsAre;

// Steps an engine over objects whose behaviours write their callbacks into one shared trace, then
// compares that trace with the exact order expected. Tests build objects, run one frame so every
// Start is past, clear the trace, and only then make the change under study. Objects, calls,
// routines and messages are added, switched or removed while the pass that visits them is running.
// TraceHolder is the first base, so it is built before the EngineTest part and destroyed after it.
class DispatchTest : public core_tests::TraceHolder, public testing_support::EngineTest {
  protected:
    // The trace without the per-frame callbacks.
    std::vector<std::string> Marks() const {
        // Matches by substring, so one test drops both "Update" and "LateUpdate", with or without
        // a label in front. A mark that contained the word "Update" would vanish as well.
        std::vector<std::string> out;
        for (const auto& t : trace) {
            if (t.find("Update") == std::string::npos) out.push_back(t);
        }
        return out;
    }
};

// Adds a recorder from its Start or its first Update.
class Spawner : public Recorder {
  public:
    // The trace pointer goes to the base and is also kept here, because the child created later
    // must write into the same trace.
    Spawner(Trace* trace, bool fromStart)
        : Recorder(trace, "spawner"), trace_(trace), fromStart_(fromStart) {}
    void Start() override {
        // The base records first, so "spawner.Start" stands ahead of the child's callbacks in the
        // trace.
        Recorder::Start();
        if (fromStart_) Spawn();
    }
    void Update() override {
        Recorder::Update();
        // Without the spawned_ test this path would add another child every frame. The Start path
        // doesn't need it, since Start comes once.
        if (!fromStart_ && !spawned_) Spawn();
    }

  private:
    void Spawn() {
        spawned_ = true;
        // Outside a build, AddComponent runs the child's Awake and OnEnable before it returns, so
        // both appear in the middle of the spawner's own callback.
        gameObject().AddComponent<Recorder>(trace_, "child");
    }
    Trace* trace_;
    bool fromStart_;
    bool spawned_ = false;
};

// A child added in Start is picked up by the same Start pass and gets the whole first frame. A
// child added in Update is awake at once, but gets no Update or LateUpdate until its Start at the
// head of the next frame.
TEST_F(DispatchTest, ABehaviourAddedDuringStartStartsInThatPassAndOneAddedDuringUpdateNextFrame) {
    struct Case {
        bool fromStart;
        std::vector<std::string> firstFrame;
    };
    const Case cases[] = {
        {true,
         {"spawner.Start", "child.Awake", "child.OnEnable", "child.Start", "spawner.Update",
          "child.Update", "spawner.LateUpdate", "child.LateUpdate"}},
        {false,
         {"spawner.Start", "spawner.Update", "child.Awake", "child.OnEnable",
          "spawner.LateUpdate"}},
    };
    for (const Case& c : cases) {
        trace.clear();
        GameObject& go = eng().CreateGameObject(c.fromStart ? "from start" : "from update");
        go.AddComponent<Spawner>(&trace, c.fromStart);
        trace.clear();  // the spawner's own Awake and OnEnable
        StepFrames(1);
        // The streamed text tells which of the two cases failed.
        EXPECT_EQ(trace, c.firstFrame) << (c.fromStart ? "from Start" : "from Update");
        trace.clear();
        StepFrames(1);
        // Only the child added in Update has anything left to prove in the second frame: its Start
        // comes before the spawner's Update, and from then on it takes part in both passes.
        if (!c.fromStart) {
            EXPECT_THAT(trace, ElementsAre("child.Start", "spawner.Update", "child.Update",
                                           "spawner.LateUpdate", "child.LateUpdate"));
        }
        // Destruction is deferred, so a frame must run before the next case. Otherwise this
        // spawner would still write into that case's trace.
        eng().Destroy(go);
        StepFrames(1);
    }
}

// Switches the other recorders while the Update pass is over them.
class Switcher : public engine::Behaviour {
  public:
    // Both are empty until a test wires them, and get() gives null for an empty handle, so the
    // first frame switches nothing.
    Ref<engine::Behaviour> disableLater, enableLater;
    void Update() override {
        if (auto* b = disableLater.get()) b->SetEnabled(false);
        if (auto* b = enableLater.get()) b->SetEnabled(true);
    }
};

// The switcher is created first, so its Update runs ahead of those of "a" and "b". "a" loses the
// Update it was about to get, while "b" gains both Update and LateUpdate in the same frame.
TEST_F(DispatchTest, SwitchingLaterBehavioursMidPassTakesEffectInThatPass) {
    auto& switcher = eng().CreateGameObject("switcher").AddComponent<Switcher>();
    auto& stays = eng().CreateGameObject("a").AddComponent<Recorder>(&trace, "a");
    auto& joins = eng().CreateGameObject("b").AddComponent<Recorder>(&trace, "b");
    // Lets all three start while enabled. That is why "b" shows no Start when it is enabled again.
    StepFrames(1);
    joins.SetEnabled(false);
    trace.clear();
    switcher.disableLater = &stays;
    switcher.enableLater = &joins;
    StepFrames(1);
    EXPECT_THAT(trace, ElementsAre("a.OnDisable", "b.OnEnable", "b.Update", "b.LateUpdate"));
}

// Counts the deliveries of "Tick". The message table makes the method reachable by name, which
// both InvokeRepeating and SendMessage rely on.
class Caller : public engine::Behaviour {
  public:
    int calls = 0;
    void Tick() { ++calls; }
    void Update() override {
        // Asks for destruction from inside the object's own callback. The object has to survive
        // the rest of this call and of the frame.
        if (destroyOwnObject) engine::Destroy(gameObject());
    }
    bool destroyOwnObject = false;
    MESSAGE_TABLE(Caller, engine::Behaviour, Receiver("Tick", &Caller::Tick))
};

// Pending calls must go with their object. Two repeating calls run side by side, one owner is
// destroyed, and the other's count must go on without a gap.
TEST_F(DispatchTest, DestroyingAnObjectCancelsItsCallsAndLeavesOthersAlone) {
    auto& doomed = eng().CreateGameObject("doomed").AddComponent<Caller>();
    auto& other = eng().CreateGameObject("other").AddComponent<Caller>();
    doomed.InvokeRepeating("Tick", 0, 1e-4f);  // due every frame
    other.InvokeRepeating("Tick", 0, 1e-4f);
    StepFrames(2);
    // Two frames give two calls: a repeat interval shorter than a frame yields one call per frame,
    // not a burst to catch up.
    ASSERT_EQ(doomed.calls, 2);

    // Destroyed in Update: it stays usable to the end of the frame, so this frame's call comes.
    doomed.destroyOwnObject = true;
    // Taken before the frame that removes the object. Afterwards the doomed reference dangles, and
    // only the handle may be asked about it.
    Ref<Caller> handle(&doomed);
    StepFrames(1);
    EXPECT_FALSE(handle);
    // Objects made after the removal may take its place in memory; none of them is called.
    std::vector<Caller*> fresh;
    // Several objects, to make it likelier that one lands in the freed memory. A call still
    // pending by address would then raise the count of one of these.
    for (int i = 0; i < 8; ++i)
        fresh.push_back(&eng().CreateGameObject("fresh").AddComponent<Caller>());
    StepFrames(3);
    for (Caller* c : fresh) EXPECT_EQ(c->calls, 0);
    // Two frames before the destruction, one during it and three after it make 6.
    EXPECT_EQ(other.calls, 6);
    EXPECT_TRUE(other.IsInvoking("Tick"));
    EXPECT_EQ(Log::ErrorCount(), 0u);
}

class SelfStopper : public Recorder {
  public:
    using Recorder::Recorder;
    // Must be set from StartCoroutine's result. The routine runs to its first wait before that
    // result exists, so it reads the id only after a NextFrame.
    std::uint64_t id = 0;
    Routine StopsItself() {
        Note("first");
        co_await engine::NextFrame();
        Note("second");
        // Stops the routine that is running right now. The body still goes on to its next
        // co_await, and it is from that wait that it never comes back.
        StopCoroutine(id);
        co_await engine::NextFrame();
        Note("never");
    }
    Routine StartsAnother() {
        co_await engine::NextFrame();
        // Runs the new routine to its first wait inside this call, so "inner runs" is noted before
        // "outer goes on". The scheduler's list grows while it is resuming this routine.
        StartCoroutine(Short("inner"));
        Note("outer goes on");
    }
    // Only the pointer is copied into the coroutine's frame, so the text must outlive the waits.
    // String literals do.
    Routine Short(const char* label) {
        Note(std::string(label) + " runs");
        co_await engine::NextFrame();
        Note(std::string(label) + " ends");
    }
};

// Two changes to the running routines happen in one frame: one routine stops itself and the next
// one starts a third. The list must cope with both and still finish the inner routine.
TEST_F(DispatchTest, ARoutineStoppedInsideItsOwnResumeNeverResumesAgain) {
    auto& r = eng().CreateGameObject("r").AddComponent<SelfStopper>(&trace, "");
    StepFrames(1);
    trace.clear();
    r.id = r.StartCoroutine(r.StopsItself());
    r.StartCoroutine(r.StartsAnother());
    StepFrames(4);
    EXPECT_THAT(Marks(),
                ElementsAre("first", "second", "inner runs", "outer goes on", "inner ends"));
    // The stopped routine must not linger as a suspended record, so the count falls to zero.
    EXPECT_EQ(eng().runningRoutineCount(), 0u);
}

TEST_F(DispatchTest, StoppingAFinishedRoutineLeavesTheOnesStartedAfterItRunning) {
    auto& r = eng().CreateGameObject("r").AddComponent<SelfStopper>(&trace, "");
    StepFrames(1);
    std::uint64_t old = r.StartCoroutine(r.Short("old"));
    StepFrames(2);  // ended: its record is free for the next routine
    trace.clear();
    std::uint64_t next = r.StartCoroutine(r.Short("new"));
    // The ids differ even if the second routine takes over the first one's record, so an old id
    // can't be mistaken for the new routine's.
    EXPECT_NE(next, old);
    // Must do nothing. If it hit the routine now in the record, "new ends" would be missing below.
    r.StopCoroutine(old);
    StepFrames(2);
    EXPECT_THAT(Marks(), ElementsAre("new runs", "new ends"));
}

class Waiter : public Recorder {
  public:
    using Recorder::Recorder;
    bool open = false;
    // A predicate that owns something: it must live (and be freed once) across the wait.
    Routine OwningWait() {
        // The coroutine's locals and the predicate's capture own the flag together, while held
        // only watches it. held therefore expires when the last of these owners is gone.
        auto gate = std::make_shared<bool>(false);
        held = gate;
        std::function<bool()> isOpen = [gate] { return *gate; };
        co_await engine::Until(isOpen);
        Note("owning wait over");
    }
    Routine EmptyWait() {
        // Calling an empty std::function throws std::bad_function_call. Until has to notice the
        // empty predicate and treat the wait as over.
        co_await engine::Until(std::function<bool()>{});
        Note("empty wait over");
    }
    Routine LambdaWait() {
        // Captures the behaviour and not the value, so each check reads the current state of open.
        auto ready = [this] { return open; };
        co_await engine::Until(ready);
        Note("lambda wait over");
    }
    std::weak_ptr<bool> held;
};

TEST_F(DispatchTest, UntilTakesOwningEmptyAndPlainPredicates) {
    auto& w = eng().CreateGameObject("w").AddComponent<Waiter>(&trace, "");
    StepFrames(1);
    trace.clear();
    w.StartCoroutine(w.OwningWait());
    w.StartCoroutine(w.EmptyWait());
    w.StartCoroutine(w.LambdaWait());
    StepFrames(3);
    // After three frames only the empty predicate has let its routine through; the other two
    // conditions are still false.
    EXPECT_THAT(Marks(), ElementsAre("empty wait over"));
    *w.held.lock() = true;
    w.open = true;
    StepFrames(1);
    // Both conditions turn true before the same frame, and the routines resume in the order they
    // were started.
    EXPECT_THAT(Marks(), ElementsAre("empty wait over", "owning wait over", "lambda wait over"));
    // A finished routine's frame is destroyed together with every copy of its predicate, or the
    // flag would still have an owner.
    EXPECT_TRUE(w.held.expired());
    EXPECT_EQ(eng().runningRoutineCount(), 0u);
}

TEST_F(DispatchTest, ARoutineOfADestroyedBehaviourEndsBeforeTheBehaviourIsFreed) {
    auto& w = eng().CreateGameObject("w").AddComponent<Waiter>(&trace, "");
    StepFrames(1);
    w.StartCoroutine(w.OwningWait());
    // Copied out because w.held is destroyed along with the behaviour, and w must not be touched
    // after the next frame.
    std::weak_ptr<bool> held = w.held;
    eng().Destroy(w.gameObject());
    StepFrames(1);
    EXPECT_TRUE(held.expired());  // the routine's frame, and what its wait held, are gone
    EXPECT_EQ(eng().runningRoutineCount(), 0u);
}

class FrameEnder : public Recorder {
  public:
    using Recorder::Recorder;
    Routine StartsAnotherAtTheEnd() {
        co_await engine::EndOfFrame();
        Note("outer at end");
        // The new routine runs to its first wait at once, so "end 0" follows directly while the
        // end-of-frame pass is still going on.
        StartCoroutine(EveryEnd());
    }
    Routine EveryEnd() {
        // After "end 2" the loop waits once more and then finishes, so the last end of frame
        // passes without a note.
        for (int i = 0; i < 3; ++i) {
            Note("end " + std::to_string(i));
            co_await engine::EndOfFrame();
        }
    }
};

// The wait begun during the end-of-frame pass is served by that same pass, which gives "end 1" in
// the first frame. The wait begun after that is held for the next frame, otherwise the loop would
// run through in one pass.
TEST_F(DispatchTest, ARoutineStartedAtTheEndOfAFrameGetsThatEndOnceThenOnePerFrame) {
    auto& r = eng().CreateGameObject("r").AddComponent<FrameEnder>(&trace, "");
    StepFrames(1);
    trace.clear();
    r.StartCoroutine(r.StartsAnotherAtTheEnd());
    StepFrames(1);
    EXPECT_THAT(trace, ElementsAre("Update", "LateUpdate", "outer at end", "end 0", "end 1"));
    trace.clear();
    StepFrames(2);
    EXPECT_THAT(trace, ElementsAre("Update", "LateUpdate", "end 2", "Update", "LateUpdate"));
    EXPECT_EQ(eng().runningRoutineCount(), 0u);
}

class Messenger : public engine::Behaviour {
  public:
    Ref<GameObject> target;
    // Using -> on a handle whose object is gone throws MissingReferenceError, so the message is
    // never sent and the exception leaves Update.
    void Update() override { target->SendMessage("Tick"); }
};

TEST_F(DispatchTest, AMessageThroughAHandleToARemovedObjectIsALoggedNoOp) {
    GameObject& target = eng().CreateGameObject("target");
    auto& receiver = target.AddComponent<Caller>();
    auto& messenger = eng().CreateGameObject("messenger").AddComponent<Messenger>();
    messenger.target = &target;
    StepFrames(1);
    EXPECT_EQ(receiver.calls, 1);
    eng().Destroy(target);
    StepFrames(1);  // delivered once more: removal comes at the end of the frame
    // Starts the error count from zero, so that only the two frames after the removal are counted.
    Log::Clear();
    StepFrames(2);
    // One error for each of the two frames: the exception is caught around each Update, and the
    // messenger is called again in the next frame.
    EXPECT_EQ(Log::ErrorCount(), 2u);
    EXPECT_TRUE(
        Log::Contains("Exception in Messenger on 'messenger' Update: "
                      "MissingReferenceException"));
    // A throwing callback doesn't switch its behaviour off.
    EXPECT_TRUE(messenger.isActiveAndEnabled());
}

}  // namespace
