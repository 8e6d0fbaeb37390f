// Screen switches, overlays, going back, and background loads behind the loading screen.

#include <gmock/gmock.h>

#include <functional>

#include "game/flow/menu_manager.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Log;
using engine::Ref;
using game::IMenuController;
using game::MenuManager;

// A screen that counts its focus changes.
class Screen : public IMenuController {
  public:
    int focusGained = 0, focusLost = 0;
    // The conditional yields the chosen counter itself, not a copy, so the increment lands in the
    // right field.
    void IsFocus(bool focus) override { ++(focus ? focusGained : focusLost); }
};
class MainScreen : public Screen {};
class PauseScreen : public Screen {};
class ResultScreen : public Screen {};
class OtherScreen : public Screen {};
class FancyPauseScreen : public PauseScreen {};  // a subclass is not its base
class OverlayScreen : public Screen {};

// Its own per-frame step replaces the Back key.
class CoverScreen : public IMenuController {
  public:
    void Update() override {}
};

// The pointers are filled when the Front scene is built. Loading another scene destroys the
// screens, so after that just the manager and its child, the cover, may still be used.
class MenuStackTest : public testing_support::EngineTest {
  protected:
    MenuManager* manager = nullptr;
    CoverScreen* cover = nullptr;
    MainScreen* main = nullptr;
    PauseScreen* pause = nullptr;
    ResultScreen* result = nullptr;
    OtherScreen* other = nullptr;
    FancyPauseScreen* fancy = nullptr;
    OverlayScreen* overlay = nullptr;

    void SetUp() override {
        // The order of adding fixes the indices: Front is 0 and Level is 1, which the by-index
        // load relies on.
        eng().scenes().AddScene("Front", [this](engine::Engine& e) { BuildFront(e); });
        eng().scenes().AddScene("Level", [](engine::Engine& e) { e.CreateGameObject("level"); });
        eng().scenes().LoadNow(0);
        StepFrames(1);
    }

    void BuildFront(engine::Engine& e) {
        GameObject& root = e.CreateGameObject("MenuManager");
        manager = &root.AddComponent<MenuManager>();
        // A child of the manager's object, so the cover lives through scene loads together with it
        // and can be lowered once the new scene is up.
        GameObject& loading = e.CreateGameObject("Loading", &root.transform());
        cover = &loading.AddComponent<CoverScreen>();
        loading.SetActive(false);
        manager->LoadingScreen = cover;
        manager->SwitchMenuDelay = 0.5f;

        main = &AddScreen<MainScreen>(e, "Main", true);
        pause = &AddScreen<PauseScreen>(e, "Pause", false);
        result = &AddScreen<ResultScreen>(e, "Result", false);
        other = &AddScreen<OtherScreen>(e, "Other", false);
        fancy = &AddScreen<FancyPauseScreen>(e, "Fancy", false);
        overlay = &AddScreen<OverlayScreen>(e, "Overlay", false);
        // From the main screen one may go to pause, result or the overlay; from pause just to
        // result. The other and fancy screens are in no list, so no switch may reach them.
        main->LegalMenus = {Ref<IMenuController>(), pause, result,
                            overlay};  // an empty slot is skipped
        pause->LegalMenus = {result};
        // Screens listed here are laid over the current one instead of replacing it.
        manager->SubMenus = {Ref<IMenuController>(), overlay};
        manager->TopStack = main;
    }

    template <class T>
    T& AddScreen(engine::Engine& e, const char* name, bool active) {
        GameObject& go = e.CreateGameObject(name);
        // Switched off before the component is added, so a hidden screen never sits on an active
        // object during the build.
        go.SetActive(active);
        return go.AddComponent<T>();
    }

    // Reads the object's own flag and ignores its parents.
    static bool Shown(const engine::Component* c) { return c->gameObject().activeSelf(); }

    // Real seconds stepped until the condition holds (or the limit passes).
    double SecondsUntil(const std::function<bool()>& condition, double limit = 10) {
        // Measured in unscaled time, which also runs while the game is stopped. Time moves in
        // whole frames, so a result can be late by a frame, hence tolerances of 1.5 / 60. When the
        // limit passes it returns the elapsed time and does not fail by itself.
        double start = eng().time().unscaledTime;
        while (!condition() && eng().time().unscaledTime - start < limit) StepFrames(1);
        return eng().time().unscaledTime - start;
    }
};

TEST_F(MenuStackTest, AnIllegalSwitchHasNoEffectAtAll) {
    for (IMenuController* target : std::initializer_list<IMenuController*>{other, fancy}) {
        main->SwitchNextMenu(target);
        // Twice the switch delay of 0.5, so a screen that was shown late would be caught too.
        StepSeconds(1);
        EXPECT_TRUE(Shown(main));
        EXPECT_FALSE(Shown(target));
        EXPECT_FALSE(Shown(cover));
        EXPECT_EQ(manager->TopStack, Ref<MainScreen>(main));
        EXPECT_FALSE(target->getPreviousMenu());
        EXPECT_EQ(main->focusLost, 0);
    }
    EXPECT_FALSE(Log::Contains("Switch"));
}

// Hiding the old screen, raising the cover and moving the top of the stack happen inside the call.
// Showing the new screen and giving it focus wait for the delay.
TEST_F(MenuStackTest, ALegalSwitchHidesTheOldScreenAndShowsTheNewOneAfterTheCover) {
    main->SwitchNextMenu(result);
    EXPECT_EQ(Log::Count("Switch"), 1u);
    EXPECT_FALSE(Shown(main));
    EXPECT_EQ(main->focusLost, 1);
    EXPECT_TRUE(Shown(cover));
    EXPECT_FALSE(Shown(result));
    EXPECT_EQ(manager->TopStack, Ref<ResultScreen>(result));
    EXPECT_EQ(result->getPreviousMenu(), Ref<MainScreen>(main));

    EXPECT_NEAR(SecondsUntil([&] { return Shown(result); }), 0.5, 1.5 / 60);
    EXPECT_EQ(result->focusGained, 1);
    EXPECT_FALSE(Shown(cover));
}

TEST_F(MenuStackTest, AnOverlayLeavesTheScreenBeneathAndGoingBackRemovesIt) {
    main->SwitchNextMenu(overlay);
    StepSeconds(0.6);
    EXPECT_TRUE(Shown(main));
    EXPECT_TRUE(Shown(overlay));

    EXPECT_TRUE(manager->SwitchPreviousMenu(overlay));
    EXPECT_FALSE(Shown(overlay));
    EXPECT_EQ(overlay->focusLost, 1);
    EXPECT_EQ(manager->TopStack, Ref<MainScreen>(main));
    StepSeconds(0.6);
    EXPECT_TRUE(Shown(main));
    EXPECT_EQ(main->focusGained, 1);
    EXPECT_FALSE(Shown(cover));
}

// The stack is moved at once and not after the delay, so the second call already names a screen
// that is no longer on top and is refused. Without that, a double press would skip past pause to
// the main screen.
TEST_F(MenuStackTest, GoingBackTwiceOnlyGoesBackOnce) {
    main->SwitchNextMenu(pause);
    StepSeconds(0.6);
    pause->SwitchNextMenu(result);
    StepSeconds(0.6);

    EXPECT_TRUE(manager->SwitchPreviousMenu(result));
    EXPECT_FALSE(manager->SwitchPreviousMenu(result));  // the pause screen is on top now
    StepSeconds(0.6);
    EXPECT_TRUE(Shown(pause));
    EXPECT_FALSE(Shown(main));

    EXPECT_FALSE(manager->SwitchPreviousMenu(main));  // not on top, and nothing before it
    EXPECT_TRUE(manager->SwitchPreviousMenu(pause));
    StepSeconds(0.6);
    EXPECT_TRUE(Shown(main));
    EXPECT_FALSE(Shown(pause));
}

TEST_F(MenuStackTest, TheBackKeyGoesBackFromScreensThatKeepTheBaseStep) {
    main->SwitchNextMenu(pause);
    StepSeconds(0.6);
    input().PressKey(engine::KeyCode::Escape);
    StepFrames(1);
    EXPECT_FALSE(Shown(pause));
    StepSeconds(0.6);
    EXPECT_TRUE(Shown(main));

    // The cover screen has its own step: Escape while it is up does nothing.
    main->SwitchNextMenu(result);
    input().PressKey(engine::KeyCode::Escape);
    StepFrames(1);
    // Had the key gone back, the main screen would be on top again. The result screen is still
    // hidden behind the cover at this point, so its own step does not run either.
    EXPECT_EQ(manager->TopStack, Ref<ResultScreen>(result));
}

TEST_F(MenuStackTest, TheSwitchDelayRunsInRealTimeWhileTheGameIsStopped) {
    manager->SwitchMenuDelay = 3;
    engine::Time::SetTimeScale(0);
    main->SwitchNextMenu(pause);
    StepSeconds(2.9);
    EXPECT_FALSE(Shown(pause));
    // 2.9 + 0.15 = 3.05 passes the delay of 3 although the time scale is still 0.
    StepSeconds(0.15);
    EXPECT_TRUE(Shown(pause));
    EXPECT_FALSE(Shown(cover));
}

// Destroying the manager's object also takes the cover with it. The guard turns the exception into
// a log entry, so the test can check the text instead of ending with the throw.
TEST_F(MenuStackTest, WithoutAManagerASwitchIsALoggedError) {
    eng().Destroy(manager->gameObject());
    StepFrames(1);
    // As a button press would: through the error boundary.
    eng().Guard(main, "OnClick", [&] { main->SwitchNextMenu(pause); });
    EXPECT_TRUE(
        Log::Contains("Exception in MainScreen on 'Main' OnClick: MissingReferenceException"));
}

// The by-index load follows the by-name one, so the first time serves as the baseline: the
// difference must be 1.7 s, within a frame and a half.
TEST_F(MenuStackTest, AByIndexLoadKeepsTheCoverUpLongerThanAByNameLoad) {
    manager->LoadScene("Level");
    EXPECT_TRUE(Shown(cover));
    double byName = SecondsUntil([&] { return !Shown(cover); });
    EXPECT_TRUE(eng().Find("level"));
    EXPECT_FALSE(eng().Find("Main"));
    EXPECT_LT(byName, 0.1);

    manager->LoadScene(1);
    EXPECT_TRUE(Shown(cover));
    double byIndex = SecondsUntil([&] { return !Shown(cover); });
    EXPECT_NEAR(byIndex - byName, 1.7, 1.5 / 60);
}

// Just indices 0 and 1 exist, so 42 is as unknown as the name. Both requests must leave the
// current screen in place as well as lower the cover.
TEST_F(MenuStackTest, ALoadOfAnUnknownSceneDoesNotLeaveTheCoverUp) {
    manager->LoadScene("Nowhere");
    manager->LoadScene(42);
    StepFrames(2);
    EXPECT_FALSE(Shown(cover));
    EXPECT_TRUE(Shown(main));
    EXPECT_TRUE(Log::Contains("Scene 'Nowhere' couldn't be loaded"));
}

TEST_F(MenuStackTest, OnInitializeShowsTheScreenOnTop) {
    // Hides the screen but leaves it on top of the stack, which is what lets the next call bring
    // it back.
    main->Deactivate();
    manager->OnInitialize();
    EXPECT_TRUE(Shown(main));
}

}  // namespace
