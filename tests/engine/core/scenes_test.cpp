// Scene loads, survival across them, and lookups.

#include <gmock/gmock.h>

#include "support/engine_fixture.h"
#include "trace.h"

namespace {

using core_tests::Recorder;
using core_tests::Trace;
using engine::GameObject;
using engine::Log;
using engine::Ref;
using ::testing::ElementsAre;

class ScenesTest : public core_tests::TraceHolder, public testing_support::EngineTest {
  protected:
    // AddScene hands out build indices in order of registration, so Menu is 0, Level is 1 and Shop
    // is 2. The tests load by these numbers as well as by name, so reordering the list breaks
    // them.
    void SetUp() override {
        for (const char* name : {"Menu", "Level", "Shop"}) {
            std::string scene = name;
            // The builder runs at load time, long after this loop has ended, so it keeps its own
            // copy of the scene name.
            eng().scenes().AddScene(scene, [this, scene](engine::Engine& e) {
                GameObject& root = e.CreateGameObject(scene + " root");
                root.AddComponent<Recorder>(&trace, scene);
            });
        }
    }
};

TEST_F(ScenesTest, LoadingReplacesTheSceneAtTheEndOfTheFrame) {
    eng().scenes().LoadNow(0);
    StepFrames(1);
    EXPECT_EQ(eng().scenes().GetActiveScene().name, "Menu");
    // Drops Menu's Awake, OnEnable, Start and first updates, so the list below begins with the
    // frame that carries out the load.
    trace.clear();

    eng().scenes().LoadScene("Level");
    EXPECT_TRUE(eng().Find("Menu root"));  // nothing happens before the frame ends
    StepFrames(1);
    // The old scene gets its whole frame first, then is disabled and destroyed before the new one
    // wakes. Level.Start is not among the six entries, because Start waits for the next frame.
    EXPECT_THAT(trace, ElementsAre("Menu.Update", "Menu.LateUpdate", "Menu.OnDisable",
                                   "Menu.OnDestroy", "Level.Awake", "Level.OnEnable"));
    EXPECT_FALSE(eng().Find("Menu root"));
    EXPECT_EQ(eng().scenes().GetActiveScene().buildIndex, 1);
    StepFrames(1);
    // The load frame filled entries 0 to 5, so entry 6 is the first call of the frame after it.
    EXPECT_EQ(trace.at(6), "Level.Start");
}

// The second request replaces the pending first one, whether made by name or by index, and Shop
// leaves no objects behind.
TEST_F(ScenesTest, TheLastRequestOfAFrameWins) {
    eng().scenes().LoadScene("Shop");
    eng().scenes().LoadScene(1);
    StepFrames(1);
    EXPECT_EQ(eng().scenes().GetActiveScene().name, "Level");
    EXPECT_FALSE(eng().Find("Shop root"));
}

TEST_F(ScenesTest, AReplacedBackgroundLoadEndsInsteadOfWaitingForever) {
    auto replaced = eng().scenes().LoadSceneAsync("Shop");
    ASSERT_NE(replaced, nullptr);
    eng().scenes().LoadScene(1);
    // Checked before any frame is stepped: the replacing call itself finishes the old operation,
    // so code polling isDone is let go at once. The superseded flag tells this apart from a load
    // that really finished.
    EXPECT_TRUE(replaced->isDone);
    EXPECT_TRUE(replaced->superseded);
    StepFrames(1);
    EXPECT_EQ(eng().scenes().GetActiveScene().name, "Level");
}

TEST_F(ScenesTest, UnknownScenesLogAndChangeNothing) {
    eng().scenes().LoadNow(0);
    eng().scenes().LoadScene("Nowhere");
    // An index out of range behaves like an unknown name, and the caller gets null instead of an
    // operation to wait on.
    EXPECT_EQ(eng().scenes().LoadSceneAsync(7), nullptr);
    StepFrames(1);
    EXPECT_EQ(eng().scenes().GetActiveScene().name, "Menu");
    EXPECT_TRUE(Log::Contains(
        "Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings."));
    EXPECT_TRUE(Log::Contains("Scene '7' couldn't be loaded"));
}

TEST_F(ScenesTest, AsyncLoadIsDoneOnceTheSceneIsBuilt) {
    auto op = eng().scenes().LoadSceneAsync("Level");
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->isDone);
    StepFrames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1);
    EXPECT_TRUE(eng().Find("Level root"));
}

TEST_F(ScenesTest, OnlyRootsMarkedToSurviveOutliveALoad) {
    eng().scenes().LoadNow(0);
    GameObject& keeper = eng().CreateGameObject("keeper");
    GameObject& child = eng().CreateGameObject("keeper child", &keeper.transform());
    GameObject& plain = eng().CreateGameObject("plain");
    GameObject& nested = eng().CreateGameObject("nested", &plain.transform());
    eng().DontDestroyOnLoad(keeper);
    eng().DontDestroyOnLoad(nested);  // not a root: refused
    EXPECT_TRUE(Log::Contains("DontDestroyOnLoad only works for root GameObjects"));
    // The Refs turn false once their objects are destroyed, so they can be tested after the load,
    // when the plain and nested references may no longer be used.
    Ref<GameObject> keeperRef(&keeper), childRef(&child), plainRef(&plain), nestedRef(&nested);

    eng().scenes().LoadScene("Level");
    StepFrames(1);
    // A second load shows that the mark lasts, not just that it gets the keeper through one change
    // of scene.
    eng().scenes().LoadScene("Shop");
    StepFrames(1);
    EXPECT_TRUE(keeperRef);
    EXPECT_TRUE(childRef);
    EXPECT_FALSE(plainRef);
    EXPECT_FALSE(nestedRef);
    EXPECT_TRUE(keeper.survivesSceneLoads());
}

TEST_F(ScenesTest, TimeSinceLevelLoadRestartsWithEachLoad) {
    StepSeconds(1);
    EXPECT_NEAR(engine::Time::timeSinceLevelLoad(), 1, 1e-3);
    eng().scenes().LoadScene("Level");
    StepFrames(1);
    EXPECT_EQ(engine::Time::timeSinceLevelLoad(), 0);
    StepFrames(6);
    EXPECT_NEAR(engine::Time::timeSinceLevelLoad(), 0.1, 1e-4);
    // Game time runs on across the load: 1 s, one frame of 1/60 s that does the load, then six
    // frames worth 0.1 s.
    EXPECT_NEAR(engine::Time::time(), 1.1 + 1.0 / 60, 1e-3);
}

// Removes its own object as soon as it wakes, like a duplicate manager.
class SelfRemover : public engine::Behaviour {
  public:
    // The object is marked here but removed later: the Recorder added after this component still
    // gets its Awake and OnEnable.
    void Awake() override { engine::Destroy(gameObject()); }
};

TEST_F(ScenesTest, AnObjectDestroyedWhileItsSceneIsBuiltNeverStarts) {
    eng().scenes().AddScene("Duplicate", [this](engine::Engine& e) {
        GameObject& dup = e.CreateGameObject("dup");
        // Must be added before the Recorder, so that the Recorder joins an object already waiting
        // to be destroyed.
        dup.AddComponent<SelfRemover>();
        dup.AddComponent<Recorder>(&trace, "dup");
    });
    eng().scenes().LoadScene("Duplicate");
    StepFrames(1);
    EXPECT_FALSE(eng().Find("dup"));
    // One more frame, in which Start and Update would show up in the trace if the object were
    // still known to the engine.
    StepFrames(1);
    EXPECT_THAT(trace, ElementsAre("dup.Awake", "dup.OnEnable", "dup.OnDisable", "dup.OnDestroy"));
}

class Marker : public engine::Behaviour {};
// Derived from Marker so that a lookup for the base type can be seen to find it too.
class SpecialMarker : public Marker {};

TEST_F(ScenesTest, LookupsSeeActiveObjectsOnly) {
    GameObject& a = eng().CreateGameObject("alpha");
    a.SetTag("Player");
    a.AddComponent<Marker>();
    GameObject& b = eng().CreateGameObject("beta");
    b.SetTag("Player");
    auto& special = b.AddComponent<SpecialMarker>();
    special.SetEnabled(false);  // disabled behaviours of active objects count
    GameObject& hidden = eng().CreateGameObject("hidden");
    hidden.SetTag("Player");
    hidden.AddComponent<Marker>();
    hidden.SetActive(false);

    // Alpha's Marker and beta's disabled SpecialMarker make two; the one on the inactive object is
    // left out.
    EXPECT_EQ(eng().FindObjectsOfType<Marker>().size(), 2u);
    EXPECT_EQ(engine::FindObjectOfType<SpecialMarker>().get(), &special);
    EXPECT_EQ(GameObject::Find("alpha").get(), &a);
    EXPECT_FALSE(GameObject::Find("hidden"));
    // Alpha and beta both carry the tag, and the one created first is returned.
    EXPECT_EQ(GameObject::FindWithTag("Player").get(), &a);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 2u);

    a.SetActive(false);
    b.SetActive(false);
    EXPECT_FALSE(engine::FindObjectOfType<Marker>());
    EXPECT_FALSE(GameObject::FindWithTag("Player"));
    // Activating the object again is enough to bring it back into lookups; it is now the only
    // active one with a Marker.
    hidden.SetActive(true);
    EXPECT_EQ(eng().FindObjectOfType<Marker>()->name(), "hidden");
}

}  // namespace
