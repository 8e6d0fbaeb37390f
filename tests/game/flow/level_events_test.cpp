// Level events through GameManager, and the manager singletons across scene loads.

#include <gmock/gmock.h>

#include <stdexcept>

#include "game/flow/game_manager.h"
#include "game/flow/menu_manager.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Log;
using engine::Ref;
using game::GameController;
using game::GameManager;
using game::MenuManager;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Heard = std::vector<std::string>;

// Hears every event and writes down which.
class AllEars : public GameController {
  public:
    explicit AllEars(Heard* heard) : heard_(heard) {}
    void OnLevelStart() override { heard_->push_back("OnLevelStart"); }
    void OnLevelFailed() override { heard_->push_back("OnLevelFailed"); }
    void OnLevelRestart() override { heard_->push_back("OnLevelRestart"); }
    void OnLevelRevive() override { heard_->push_back("OnLevelRevive"); }
    void OnLevelPaused() override { heard_->push_back("OnLevelPaused"); }
    void OnLevelResume() override { heard_->push_back("OnLevelResume"); }
    void OnLevelComplete() override { heard_->push_back("OnLevelComplete"); }
    void OnTaskComplete() override { heard_->push_back("OnTaskComplete"); }

  private:
    // Not owned. The vector is a member of the derived fixture and is destroyed before the base
    // that supplies the engine, so a listener that wrote during teardown would touch a dead
    // vector.
    Heard* heard_;
};

// Like the HUD: cares about completion only.
class CompletionOnly : public GameController {
  public:
    int completions = 0;
    void OnLevelComplete() override {
        GameController::OnLevelComplete();  // the empty default: harmless
        ++completions;
    }
};

// Wakes another listener in the middle of a broadcast.
class Waker : public GameController {
  public:
    // Set by the test before the first event, since the handler uses it without a check.
    Ref<GameObject> sleeper;
    void OnLevelComplete() override { sleeper->SetActive(true); }
};

// Its exception text must reach the log, which is how the test knows that the failure was reported
// and not just swallowed.
class Breaks : public GameController {
  public:
    void OnLevelComplete() override { throw std::runtime_error("hud gone"); }
};

class LevelEventsTest : public testing_support::EngineTest {
  protected:
    Heard heard;  // only written inside broadcasts, never during teardown
    // The initialiser may call eng() because the base fixture is fully constructed before the
    // members of this class.
    GameManager& hub = eng().CreateGameObject("GameManager").AddComponent<GameManager>();

    // Puts each listener on an object of its own, so that one can be switched off without the
    // others. The remaining arguments go to the component's constructor.
    template <class T, class... Args>
    T& Listener(const char* name, Args&&... args) {
        return eng().CreateGameObject(name).AddComponent<T>(std::forward<Args>(args)...);
    }
};

// The list is cleared before each event and must then hold the handler's name exactly twice: once
// per listener, and nothing from any other handler.
TEST_F(LevelEventsTest, EachOperationCallsItsOwnHandlerOnEveryListener) {
    Listener<AllEars>("a", &heard);
    Listener<AllEars>("b", &heard);
    struct Case {
        void (GameManager::*raise)();
        const char* handler;
    };
    const Case cases[] = {Case{&GameManager::LevelStart, "OnLevelStart"},
                          Case{&GameManager::LevelFailed, "OnLevelFailed"},
                          Case{&GameManager::LevelRestart, "OnLevelRestart"},
                          Case{&GameManager::LevelRevive, "OnLevelRevive"},
                          Case{&GameManager::LevelPaused, "OnLevelPaused"},
                          Case{&GameManager::LevelResume, "OnLevelResume"},
                          Case{&GameManager::LevelComplete, "OnLevelComplete"},
                          Case{&GameManager::TaskCompleted, "OnTaskComplete"}};
    GameManager* manager = &hub;  // GCC's null check misfires on ".*" through a reference member
    for (const Case& c : cases) {
        heard.clear();
        (manager->*c.raise)();
        EXPECT_THAT(heard, ElementsAre(c.handler, c.handler));
    }
}

// The first three events reach the HUD through the empty base handlers and leave its count alone.
// Switching its object off later stops delivery, so the count stays at 1 through the second
// completion.
TEST_F(LevelEventsTest, OnlyListenersOnActiveObjectsHearAndOnlyWhatTheyOverride) {
    auto& hud = Listener<CompletionOnly>("HUD");
    auto& hidden = Listener<CompletionOnly>("hidden HUD");
    hidden.gameObject().SetActive(false);

    hub.LevelStart();
    hub.LevelFailed();
    hub.TaskCompleted();
    EXPECT_EQ(hud.completions, 0);

    hub.LevelComplete();
    EXPECT_EQ(hud.completions, 1);
    EXPECT_EQ(hidden.completions, 0);

    hud.gameObject().SetActive(false);
    hub.LevelComplete();
    EXPECT_EQ(hud.completions, 1);
    EXPECT_EQ(Log::ErrorCount(), 0u);
}

// The sleeper is already active when the first broadcast ends, yet its count is 0: being woken
// partway through does not add it to that event. The second event finds it active from the start
// and brings the count to 1.
TEST_F(LevelEventsTest, AListenerWokenDuringTheWalkWaitsForTheNextEvent) {
    auto& waker = Listener<Waker>("waker");
    auto& sleeper = Listener<CompletionOnly>("sleeper");
    sleeper.gameObject().SetActive(false);
    waker.sleeper = &sleeper.gameObject();

    hub.LevelComplete();
    EXPECT_EQ(sleeper.completions, 0);
    hub.LevelComplete();
    EXPECT_EQ(sleeper.completions, 1);
}

TEST_F(LevelEventsTest, AThrowingListenerIsLoggedAndTheOthersStillHear) {
    Listener<Breaks>("broken");
    auto& hud = Listener<CompletionOnly>("HUD");
    hub.LevelComplete();
    EXPECT_EQ(hud.completions, 1);
    // The message carries the class, the object's name, the handler and the exception text, so a
    // changed name in any of them breaks this check.
    EXPECT_TRUE(Log::Contains("Exception in Breaks on 'broken' OnLevelComplete: hud gone"));
}

TEST_F(LevelEventsTest, WithNoListenerAnEventDoesNothing) {
    hub.LevelComplete();
    hub.TaskCompleted();
    EXPECT_EQ(Log::ErrorCount(), 0u);
    EXPECT_THAT(heard, IsEmpty());
}

// A behaviour sharing an object with a manager: it goes when a duplicate manager goes.
class Passenger : public engine::Behaviour {
  public:
    explicit Passenger(int* starts) : starts_(starts) {}
    void Start() override { ++*starts_; }

  private:
    int* starts_;
};

// The instances are static and outlive a single test's objects, so the setup first makes sure that
// both slots are empty.
class SingletonTest : public testing_support::EngineTest {
  protected:
    int passengerStarts = 0;
    void SetUp() override {
        ASSERT_FALSE(GameManager::Instance());  // the last test's managers went with its engine
        ASSERT_FALSE(MenuManager::Instance());
        // All three scenes build the same two objects. Every load after the first therefore brings
        // a duplicate of both managers, each on a separate object that has to go.
        for (const char* scene : {"Boot", "Menu", "Level"}) {
            eng().scenes().AddScene(scene, [this](engine::Engine& e) {
                GameObject& managers = e.CreateGameObject("Managers");
                managers.AddComponent<GameManager>();
                managers.AddComponent<Passenger>(&passengerStarts);
                auto& menus = e.CreateGameObject("Menus").AddComponent<MenuManager>();
                menus.SwitchMenuDelay = 9;  // a later scene's setting, never in force
            });
        }
    }
};

// The Boot scene supplies the survivors. Each later load adds two more objects, and one frame
// later the untagged count must be back to 2, which shows that whole objects went and not just the
// manager components.
TEST_F(SingletonTest, TheFirstManagerSurvivesLoadsAndLaterOnesRemoveTheirWholeObject) {
    eng().scenes().LoadNow(0);
    Ref<GameManager> first = GameManager::Instance();
    Ref<MenuManager> firstMenus = MenuManager::Instance();
    ASSERT_TRUE(first);
    ASSERT_TRUE(firstMenus);
    // Marks the first menu manager. Had a later scene's manager taken over or passed on its
    // settings, the value read at the end would be 9.
    firstMenus->SwitchMenuDelay = 0.5f;
    StepFrames(1);
    EXPECT_EQ(passengerStarts, 1);

    for (const char* next : {"Menu", "Level"}) {
        eng().scenes().LoadScene(next);
        StepFrames(1);
        EXPECT_EQ(eng().scenes().GetActiveScene().name, next);
        EXPECT_EQ(GameManager::Instance(), first);
        EXPECT_EQ(MenuManager::Instance(), firstMenus);
        EXPECT_EQ(eng().FindObjectsOfType<GameManager>().size(), 1u);
        EXPECT_EQ(eng().FindObjectsOfType<MenuManager>().size(), 1u);
        EXPECT_EQ(eng().FindGameObjectsWithTag("Untagged").size(), 2u);  // the two first objects
    }
    // One more frame gives any leftover passenger the chance to start and spoil the count.
    StepFrames(1);
    EXPECT_EQ(passengerStarts, 1);  // the duplicates' passengers never started
    EXPECT_FLOAT_EQ(firstMenus->SwitchMenuDelay, 0.5f);
    EXPECT_TRUE(first->gameObject().survivesSceneLoads());
}

// The slot has to become empty when its holder is destroyed. Otherwise the manager of the next
// scene would take itself for a duplicate and remove itself, leaving none.
TEST_F(SingletonTest, ARemovedInstanceLeavesTheSlotToTheNextManager) {
    eng().scenes().LoadNow(0);
    Ref<GameManager> first = GameManager::Instance();
    eng().Destroy(first->gameObject());
    // The destruction is carried out during this frame, so the slot is checked after it.
    StepFrames(1);
    EXPECT_FALSE(GameManager::Instance());

    eng().scenes().LoadScene("Menu");
    StepFrames(1);
    ASSERT_TRUE(GameManager::Instance());
    EXPECT_EQ(GameManager::Instance()->gameObject().name(), "Managers");
}

}  // namespace
