// Lifecycle order, build scopes, Instantiate, activation, destruction and the error boundary.

#include <gmock/gmock.h>

#include <stdexcept>

#include "support/engine_fixture.h"
#include "trace.h"

namespace {

using core_tests::Recorder;
using core_tests::Trace;
using engine::GameObject;
using engine::Log;
using engine::Ref;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives objects through creation, activation and destruction and checks the exact order of their
// callbacks in a shared trace. Awake and OnEnable come at once, or when the build scope closes;
// Start, Update and LateUpdate come only from stepped frames; and removal waits for the end of a
// frame. Tests therefore step a frame wherever they need a deferred effect, and clear the trace to
// look at one phase alone.
class LifecycleTest : public core_tests::TraceHolder, public testing_support::EngineTest {};

// Follows one object through its whole life. Start appears once, before the first Update, although
// two frames run.
TEST_F(LifecycleTest, CallbacksComeInOrderFromCreationToDestruction) {
    GameObject& go = eng().CreateGameObject("thing");
    go.AddComponent<Recorder>(&trace, "");
    EXPECT_THAT(trace, ElementsAre("Awake", "OnEnable"));  // outside a build: at once

    StepFrames(2);
    EXPECT_THAT(trace, ElementsAre("Awake", "OnEnable", "Start", "Update", "LateUpdate", "Update",
                                   "LateUpdate"));

    trace.clear();
    // OnDisable comes from this call. The frame stepped while the object is inactive adds nothing
    // to the trace.
    go.SetActive(false);
    StepFrames(1);
    go.SetActive(true);
    StepFrames(1);
    // Reactivation enables again but neither wakes nor starts a second time.
    EXPECT_THAT(trace, ElementsAre("OnDisable", "OnEnable", "Update", "LateUpdate"));

    trace.clear();
    eng().Destroy(go);
    EXPECT_THAT(trace, IsEmpty());  // deferred to the end of the frame
    StepFrames(1);
    // An object marked for destruction still gets its Update and LateUpdate in that frame.
    // OnDisable then comes before OnDestroy.
    EXPECT_THAT(trace, ElementsAre("Update", "LateUpdate", "OnDisable", "OnDestroy"));
}

TEST_F(LifecycleTest, DisabledBehaviourSkipsStartAndUpdateUntilEnabled) {
    GameObject& go = eng().CreateGameObject();
    auto& r = go.AddComponent<Recorder>(&trace, "");
    // The behaviour was created enabled, so OnEnable has already run. Start has not, and it stays
    // pending through the two disabled frames.
    r.SetEnabled(false);
    StepFrames(2);
    EXPECT_THAT(trace, ElementsAre("Awake", "OnEnable", "OnDisable"));

    trace.clear();
    r.SetEnabled(true);
    StepFrames(1);
    // The pending Start is delivered in the first frame that finds the behaviour enabled, still
    // ahead of its first Update.
    EXPECT_THAT(trace, ElementsAre("OnEnable", "Start", "Update", "LateUpdate"));
}

// Awake sees the references its builder wired after AddComponent.
class NeedsTarget : public engine::Behaviour {
  public:
    Ref<GameObject> target;
    // Records what Awake saw at that moment, since the target itself would look the same if it
    // were wired later.
    bool targetSetInAwake = false;
    void Awake() override { targetSetInAwake = static_cast<bool>(target); }
};

// Objects created while a build scope is open are not woken until it closes, which lets a builder
// connect objects that refer to each other.
TEST_F(LifecycleTest, BuildScopeDefersAwakeUntilTheBuilderHasWiredTheObjects) {
    NeedsTarget* needs = nullptr;
    {
        engine::Engine::BuildScope scope(eng());
        GameObject& a = eng().CreateGameObject("a");
        a.AddComponent<Recorder>(&trace, "a");
        needs = &a.AddComponent<NeedsTarget>();
        GameObject& b = eng().CreateGameObject("b");
        b.AddComponent<Recorder>(&trace, "b");
        // Points to an object created after the component. Outside a scope, Awake would already
        // have run inside AddComponent and found the target empty.
        needs->target = &b;
        EXPECT_THAT(trace, IsEmpty());
    }
    EXPECT_TRUE(needs->targetSetInAwake);
    // Waking follows creation order, and each recorder gets its Awake and OnEnable together before
    // the next object's turn.
    EXPECT_THAT(trace, ElementsAre("a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"));
}

TEST_F(LifecycleTest, InstantiateWakesThePrefabBeforeReturningAndPlacesIt) {
    // The prefab is a function that builds a fresh tree and returns its root. This one captures
    // the fixture to reach the trace, so the prefab must not be used after the test.
    engine::Prefab prefab("crate", [this](engine::Engine& e) -> GameObject& {
        GameObject& root = e.CreateGameObject("crate");
        root.AddComponent<Recorder>(&trace, "root");
        GameObject& child = e.CreateGameObject("lid", &root.transform());
        child.AddComponent<Recorder>(&trace, "lid");
        return root;
    });
    GameObject& parent = eng().CreateGameObject("shelf");
    parent.transform().SetPosition({10, 0, 0});

    // Position and rotation are in world space even though a parent is given.
    GameObject* made = engine::Instantiate(prefab, {1, 2, 3}, engine::Quaternion::Euler(0, 90, 0),
                                           &parent.transform());
    // Ends the test on failure, because the lines below dereference the result.
    ASSERT_NE(made, nullptr);
    EXPECT_THAT(trace, ElementsAre("root.Awake", "root.OnEnable", "lid.Awake", "lid.OnEnable"));
    EXPECT_EQ(made->transform().parent(), &parent.transform());
    // The parent stands at x = 10, so a position taken as local would give 11 here.
    EXPECT_NEAR(made->transform().position().x, 1, 1e-5);
    EXPECT_NEAR(made->transform().eulerAngles().y, 90, 1e-3);

    // A prefab without a builder yields null and a logged error, not an exception.
    EXPECT_EQ(engine::Instantiate(engine::Prefab{}), nullptr);
    EXPECT_TRUE(Log::Contains("The Object you want to instantiate is null."));
}

// Instantiating from Awake must not run this component's OnEnable before its Awake is over.
class SpawnsInAwake : public engine::Behaviour {
  public:
    // Takes the prefab by value and moves it in, so the component owns its copy.
    explicit SpawnsInAwake(engine::Prefab p) : prefab(std::move(p)) {}
    engine::Prefab prefab;
    bool awakeDone = false;
    bool awakeDoneAtEnable = false;
    void Awake() override {
        // Runs a complete build while this component is still waking, so the spark is awake by the
        // time the call returns.
        engine::Instantiate(prefab);
        awakeDone = true;
    }
    void OnEnable() override { awakeDoneAtEnable = awakeDone; }
};

// An instantiation nested in Awake must wake its own objects only. If it went through everything
// still waiting, this component could be enabled with its Awake half done, and "later" could wake
// ahead of the spark.
TEST_F(LifecycleTest, InstantiateInsideAwakeKeepsAwakeBeforeOnEnable) {
    engine::Prefab spark("spark", [this](engine::Engine& e) -> GameObject& {
        GameObject& g = e.CreateGameObject("spark");
        g.AddComponent<Recorder>(&trace, "spark");
        return g;
    });
    SpawnsInAwake* spawner = nullptr;
    {
        engine::Engine::BuildScope scope(eng());
        GameObject& go = eng().CreateGameObject("spawner");
        spawner = &go.AddComponent<SpawnsInAwake>(spark);
        // Waits behind the spawner when the scope closes, so its place in the trace shows whether
        // the nested build touched the outer one.
        eng().CreateGameObject("later").AddComponent<Recorder>(&trace, "later");
    }
    EXPECT_TRUE(spawner->awakeDoneAtEnable);
    EXPECT_THAT(trace,
                ElementsAre("spark.Awake", "spark.OnEnable", "later.Awake", "later.OnEnable"));
}

// The child is active itself, but its parent was switched off before the scope closed. Awake is
// therefore held back, not lost.
TEST_F(LifecycleTest, ObjectCreatedInactiveWakesOnFirstActivation) {
    GameObject* parent = nullptr;
    {
        engine::Engine::BuildScope scope(eng());
        parent = &eng().CreateGameObject("parent");
        parent->SetActive(false);
        GameObject& child = eng().CreateGameObject("child", &parent->transform());
        child.AddComponent<Recorder>(&trace, "child");
    }
    StepFrames(2);
    EXPECT_THAT(trace, IsEmpty());

    parent->SetActive(true);
    // Activating the parent wakes the child inside the call, while Start waits for the next frame.
    EXPECT_THAT(trace, ElementsAre("child.Awake", "child.OnEnable"));
    StepFrames(1);
    EXPECT_THAT(trace, ElementsAre("child.Awake", "child.OnEnable", "child.Start", "child.Update",
                                   "child.LateUpdate"));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheWholeSubtree) {
    GameObject& parent = eng().CreateGameObject("parent");
    GameObject& child = eng().CreateGameObject("child", &parent.transform());
    child.AddComponent<Recorder>(&trace, "child");
    // Drops the child's Awake and OnEnable, so that what remains is the effect of the
    // deactivation.
    trace.clear();

    parent.SetActive(false);
    // The child's own flag is untouched; only its state in the hierarchy follows the parent.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    StepFrames(1);
    // No Update follows, although a frame was run.
    EXPECT_THAT(trace, ElementsAre("child.OnDisable"));
}

// A handle turns empty when its object is removed, not when its destruction is requested. A handle
// that was never set behaves like one whose object is gone.
TEST_F(LifecycleTest, RefStaysUsableUntilTheEndOfTheFrameAndIsEmptyAfter) {
    GameObject& go = eng().CreateGameObject("doomed");
    go.AddComponent<engine::Behaviour>();
    Ref<GameObject> ref(&go);
    Ref<engine::Behaviour> comp = go.GetComponent<engine::Behaviour>();
    Ref<GameObject> never;

    eng().Destroy(go);
    // Must hold before the handle is dereferenced below, since an empty one throws.
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->name(), "doomed");
    EXPECT_TRUE(ref->isDestroying());

    // Passing no time is enough, because the removal depends on the end of the frame and not on
    // the clock.
    eng().Frame(0);  // the removal happens at the end of this frame
    EXPECT_FALSE(ref);
    // Handles to components empty together with the object that owned them.
    EXPECT_FALSE(comp);
    EXPECT_TRUE(ref == nullptr);
    // get() reports the loss as null, while -> and * throw. From here on, go itself is a dangling
    // reference.
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_THROW((void)ref->name(), engine::MissingReferenceError);
    EXPECT_THROW((void)*comp, engine::MissingReferenceError);
    EXPECT_THROW((void)never->name(), engine::MissingReferenceError);
}

TEST_F(LifecycleTest, DestroyWithDelayWaitsInGameTime) {
    GameObject& go = eng().CreateGameObject("timed");
    Ref<GameObject> ref(&go);
    // The delay counts scaled time. Two seconds at scale 0 use up none of it; then 0.45 falls
    // short of 0.5, and 0.45 + 0.1 = 0.55 passes it.
    eng().Destroy(go, 0.5f);

    eng().time().timeScale = 0;
    StepSeconds(2);
    EXPECT_TRUE(ref);  // game time stands still

    eng().time().timeScale = 1;
    StepSeconds(0.45);
    EXPECT_TRUE(ref);
    StepSeconds(0.1);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingOneComponentKeepsTheObject) {
    GameObject& go = eng().CreateGameObject("keep");
    auto& r = go.AddComponent<Recorder>(&trace, "");
    Ref<Recorder> ref(&r);
    trace.clear();
    eng().Destroy(r);
    StepFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(go.components().size(), 1u);  // the transform stays
    // Guards the iterator arithmetic below, which needs at least two entries.
    ASSERT_GE(trace.size(), 2u);
    // Compares only the last two entries, since the frame may record its ordinary callbacks before
    // the removal.
    EXPECT_THAT(std::vector<std::string>(trace.end() - 2, trace.end()),
                ElementsAre("OnDisable", "OnDestroy"));

    // An object can't be without its transform, so this request is refused with a logged error.
    eng().Destroy(go.transform());
    EXPECT_TRUE(Log::Contains("Destroying the transform component is not permitted"));
}

class Thrower : public engine::Behaviour {
  public:
    void Update() override { throw std::runtime_error("boom"); }
};

class Counter : public engine::Behaviour {
  public:
    int updates = 0;
    void Update() override { ++updates; }
};

// The counters stand on either side of the thrower in creation order, so they show that the pass
// neither stops at the exception nor skips what follows.
TEST_F(LifecycleTest, AThrowingUpdateIsLoggedAndTheOthersStillRun) {
    auto& before = eng().CreateGameObject("before").AddComponent<Counter>();
    eng().CreateGameObject("bad").AddComponent<Thrower>();
    auto& after = eng().CreateGameObject("after").AddComponent<Counter>();

    StepFrames(3);
    EXPECT_EQ(before.updates, 3);
    EXPECT_EQ(after.updates, 3);
    // Once per frame: the thrower stays enabled and is called again each time.
    EXPECT_EQ(Log::Count("Exception in Thrower on 'bad' Update: boom"), 3u);
}

class ThrowsInAwake : public engine::Behaviour {
  public:
    bool enabledCalled = false;
    void Awake() override { throw engine::MissingReferenceError("no target"); }
    void OnEnable() override { enabledCalled = true; }
};

TEST_F(LifecycleTest, ThrowingAwakeIsLoggedAsAMissingReference) {
    auto& t = eng().CreateGameObject("wake").AddComponent<ThrowsInAwake>();
    // This error type is logged with the prefix "MissingReferenceException", while the
    // std::runtime_error above shows only its own text.
    EXPECT_TRUE(Log::Contains(
        "Exception in ThrowsInAwake on 'wake' Awake: MissingReferenceException: no target"));
    // OnEnable still comes after an Awake that threw.
    EXPECT_TRUE(t.enabledCalled);
}

}  // namespace
