// The splash, the loading screens and their timed bars, and the small splash variants.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "frontend_scene.h"
#include "game/frontend/screen_helpers.h"
#include "game/frontend/splash_screens.h"

namespace {

using engine::Application;
using engine::Log;
using frontend_testing::FrontendTest;
using game::DataCentre;
using game::LoadingScript;

// Needs no fixture, since the function works on a bare image and text created on the stack.
TEST(ProgressBarStep, FillsATenthPerSecondRoundsHalvesToEvenAndStopsAtOne) {
    struct Case {
        float fill, seconds, expectedFill;
        const char* text;
    };
    // The step adds a tenth of the seconds to the fill, caps it at 1 and then writes the rounded
    // percentage. From 0.95 one second would give 1.05, which becomes 1 and "100%". The fills
    // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true halves and go to the even 12
    // and 38.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, "0%"},      {0.0f, 1.0f, 0.1f, "10%"},
        {0.125f, 0.0f, 0.125f, "12%"},  // half to the even neighbour
        {0.375f, 0.0f, 0.375f, "38%"}, {0.95f, 1.0f, 1.0f, "100%"},
        {1.0f, 5.0f, 1.0f, "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::Image bar;
        engine::Text text;
        bar.fillAmount = c.fill;
        game::StepProgressBar(&bar, &text, c.seconds);
        EXPECT_FLOAT_EQ(bar.fillAmount, c.expectedFill);
        EXPECT_EQ(text.text, c.text);
    }
    // A fresh image is used with a null text: 0.5 plus one second's tenth gives 0.6.
    engine::Image bar;
    bar.fillAmount = 0.5f;
    game::StepProgressBar(&bar, nullptr, 1.0f);  // no text: the bar still fills
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.6f);
}

class SplashLoadingTest : public FrontendTest {};

TEST_F(SplashLoadingTest, SplashCountsUpLoadsTheRecordAndOpensTheMainMenuAfterSixSeconds) {
    DataCentre::Coins = 777;
    DataCentre::Save();
    // Leaves the coins only in the file, so the 777 seen after the first frame shows that the
    // splash loads the record.
    DataCentre::ResetToInitialValues();
    // Starts from a value other than -1, so the later check proves that the splash changed it.
    Application::SetSleepTimeout(30);
    // Comes before the splash is created, so the banners are loaded in time for its first frame,
    // and the three frames stepped here do not count towards its six seconds.
    BuildAdManager();

    // The bar and text survive the load so they can be read afterwards.
    auto& ui = Child("SplashUi");
    engine::DontDestroyOnLoad(ui);
    auto& bar = AddBar("Bar", &ui);
    auto& text = AddText("Percent", &ui);
    auto& splash = Child("Splash").AddComponent<game::SplashScript>();
    splash.slider = &bar;
    splash.ProgressText = &text;

    // One frame is a sixtieth of a second, which fills under 0.2 percent and is shown as "0%".
    StepFrames(1);
    EXPECT_EQ(text.text, "0%");
    EXPECT_EQ(DataCentre::Coins, 777);
    EXPECT_EQ(Application::sleepTimeout(), -1);
    EXPECT_TRUE(
        frontend_testing::LogHasLineStartingWith("Application Path= " + dataDir().string()));
    EXPECT_TRUE(sdk().IsVisible("Banner Ad"));
    EXPECT_TRUE(sdk().IsVisible("Banner Ad Rect"));

    // Together with the first frame this makes 60 frames, or one second, and a tenth of the bar.
    StepFrames(59);
    EXPECT_EQ(text.text, "10%");
    // Now 358 frames have run, about 5.97 s, so the scene must not have changed yet.
    StepFrames(298);  // just short of 6 s
    EXPECT_EQ(ActiveScene(), "Splash");
    // Reaches 360 frames, the full six seconds, where the bar stands at 60 percent: the splash
    // leaves long before its bar is full. The load then gets two more frames to take effect.
    StepFrames(2);
    EXPECT_EQ(text.text, "60%");
    StepFrames(2);
    EXPECT_EQ(ActiveScene(), "MainMenu");
    EXPECT_EQ(Application::sleepTimeout(), -1);
}

// Builds a loading screen whose panels, bars and texts are matched by index. Loading_Index is
// static and shared by all instances, so each test sets it before showing the screen; the base
// fixture puts it back to 0.
class LoadingScriptTest : public FrontendTest {
  protected:
    static constexpr int kPanels = 4;
    LoadingScript* loading = nullptr;
    engine::GameObject* screen = nullptr;

    // A loading screen with `bars` bars and texts for its four panels; hidden until shown.
    void BuildLoading(int bars = kPanels) {
        screen = &Child("Loading");
        loading = &screen->AddComponent<LoadingScript>();
        for (int i = 0; i < kPanels; ++i) {
            auto& panel = Child("Panel" + std::to_string(i), screen);
            loading->LoadingPanels.push_back(&panel);
            // Panels from index bars onwards get neither bar nor text, which leaves those two
            // lists shorter than the panel list. With bars at 2, indexes 2 and 3 have a panel but
            // nothing to fill.
            if (i < bars) {
                loading->slider.push_back(&AddBar("Bar", &panel));
                loading->ProgressText.push_back(&AddText("Percent", &panel));
            }
        }
        // Hidden again so that a test can choose the index first, because the panel is picked on
        // activation.
        screen->SetActive(false);
    }
    // Gives one flag per panel in index order, so a single comparison checks both the panel that
    // is shown and those that must stay hidden.
    std::vector<bool> PanelsShown() const {
        std::vector<bool> shown;
        for (const auto& panel : loading->LoadingPanels) shown.push_back(panel->activeSelf());
        return shown;
    }
};

TEST_F(LoadingScriptTest, ShowsThePanelOfTheIndexAndResetsEverythingWhenClosed) {
    BuildLoading();
    BuildAdManager();
    // Set before the activation on the next line; the panels are checked straight after it with no
    // frame stepped.
    LoadingScript::Loading_Index = 1;
    screen->SetActive(true);
    EXPECT_EQ(PanelsShown(), (std::vector<bool>{false, true, false, false}));
    StepFrames(1);  // the rectangle loads first
    EXPECT_TRUE(sdk().IsVisible("Banner Ad Rect"));

    // At a tenth per second the bar needs ten seconds, so twelve show that it stops at 100
    // percent. The first panel's bar and text must not have moved.
    StepSeconds(12);  // past the end of the bar
    EXPECT_EQ(loading->ProgressText[1]->text, "100%");
    EXPECT_EQ(loading->ProgressText[0]->text, "");
    EXPECT_FLOAT_EQ(loading->slider[0]->fillAmount, 0.0f);

    // Closing does its whole reset within this call: panels, bars, texts and both banners are
    // checked without another frame.
    screen->SetActive(false);
    EXPECT_EQ(PanelsShown(), (std::vector<bool>(kPanels, false)));
    for (int i = 0; i < kPanels; ++i) {
        EXPECT_EQ(loading->ProgressText[i]->text, "");
        EXPECT_FLOAT_EQ(loading->slider[i]->fillAmount, 0.0f);
    }
    EXPECT_FALSE(sdk().IsVisible("Banner Ad"));
    EXPECT_FALSE(sdk().IsVisible("Banner Ad Rect"));

    // Opened again, the bar starts from nothing.
    screen->SetActive(true);
    // A single frame adds too little to show, so "0%" means that the bar did not carry on from its
    // earlier 100 percent.
    StepFrames(1);
    EXPECT_EQ(loading->ProgressText[1]->text, "0%");
    EXPECT_EQ(Log::ErrorCount(), 0u);
}

TEST_F(LoadingScriptTest, BadIndexesAndShortArraysAreLoggedAndSkipped) {
    BuildLoading(/*bars=*/2);
    BuildAdManager();
    // Drops anything logged during set-up, so the counts below belong to the loading screen alone.
    Log::Clear();

    // With four panels the valid indexes are 0 to 3, so no panel may be shown for 7.
    LoadingScript::Loading_Index = 7;
    screen->SetActive(true);
    StepFrames(5);
    EXPECT_EQ(PanelsShown(), (std::vector<bool>(kPanels, false)));
    EXPECT_EQ(Log::ErrorCount(), 1u);  // once, not every frame
    screen->SetActive(false);
    EXPECT_EQ(Log::ErrorCount(), 2u);           // panels 2 and 3 have nothing to reset
    EXPECT_TRUE(sdk().IsVisible("Banner Ad"));  // an unknown index leaves the banners up
    EXPECT_TRUE(sdk().IsVisible("Banner Ad Rect"));

    Log::Clear();
    // The index is valid, so the panel itself is shown, and only its missing bar and text are
    // reported. The count rises to 1 over five frames and to 2 on closing.
    LoadingScript::Loading_Index = 3;  // a panel without bar or text
    screen->SetActive(true);
    StepFrames(5);
    EXPECT_EQ(PanelsShown(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(Log::ErrorCount(), 1u);
    screen->SetActive(false);
    EXPECT_EQ(PanelsShown(), (std::vector<bool>(kPanels, false)));
    EXPECT_EQ(Log::ErrorCount(), 2u);  // the missing elements are skipped on reset too
    EXPECT_FALSE(sdk().IsVisible("Banner Ad"));
}

TEST_F(LoadingScriptTest, CrossPromotionOpensThePageOfTheButtonsName) {
    BuildLoading();
    const auto& links = game::ServiceSettings::Current().links;
    struct Case {
        const char* name;
        std::string opened;  // empty: nothing opens
    };
    // The page is chosen by the name of the button's object. An unknown or empty name opens
    // nothing, and so does the null button tried after the loop.
    const Case cases[] = {{"CrossPromoOne", links.crossPromoOne},
                          {"CrossPromoTwo", links.crossPromoTwo},
                          {"CrossPromoThree", ""},
                          {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& button = Child(c.name);
        const std::size_t before = Application::OpenedUrls().size();
        loading->Market_Icon(&button);
        if (c.opened.empty()) {
            EXPECT_EQ(Application::OpenedUrls().size(), before);
        } else {
            // Ends the test on failure, since back() in the next line needs at least one entry.
            ASSERT_EQ(Application::OpenedUrls().size(), before + 1);
            EXPECT_EQ(Application::OpenedUrls().back(), c.opened);
        }
    }
    const std::size_t before = Application::OpenedUrls().size();
    loading->Market_Icon(nullptr);
    EXPECT_EQ(Application::OpenedUrls().size(), before);
}

TEST_F(SplashLoadingTest, GarageBarStartsAt22PercentEachTimeItIsShown) {
    auto& garageObject = Child("Garage");
    auto& garage = garageObject.AddComponent<game::Loading_Garage>();
    garage.slider = &AddBar("Bar");
    garage.ProgressText = &AddText("Percent");
    // The object was active when the component was added, before its bar and text were assigned.
    // Switching it off and on again runs the activation with both in place.
    garageObject.SetActive(false);
    garageObject.SetActive(true);
    StepFrames(1);
    EXPECT_EQ(garage.ProgressText->text, "22%");
    // The bar starts at 0.22, and one second adds a tenth, giving "32%".
    StepSeconds(1);
    EXPECT_EQ(garage.ProgressText->text, "32%");
    // Closing empties the text and puts the bar back to 0.22 rather than to zero, ready for the
    // next showing.
    garageObject.SetActive(false);
    EXPECT_EQ(garage.ProgressText->text, "");
    EXPECT_FLOAT_EQ(garage.slider->fillAmount, 0.22f);
}

TEST_F(SplashLoadingTest, LoadingNewPanelShowsOnlyInTheMainMenu) {
    auto& keeper = Child("Keeper");
    // The keeper must outlive the scene loads below, or the panel under test would go with the
    // first scene.
    engine::DontDestroyOnLoad(keeper);
    auto& panel = Child("Panel", &keeper);
    // The component sits on the keeper and not on the panel, so it keeps running while the panel
    // is hidden and can show it again.
    keeper.AddComponent<game::LoadingNEw>().LoadingPAnel = &panel;
    StepFrames(1);
    EXPECT_FALSE(panel.activeSelf());
    eng().scenes().LoadScene("MainMenu");
    // The load is only requested by the line above; these frames let it happen and let the
    // component see the new scene.
    StepFrames(2);
    EXPECT_TRUE(panel.activeSelf());
    eng().scenes().LoadScene("MyGameScene");
    StepFrames(2);
    EXPECT_FALSE(panel.activeSelf());
}

TEST_F(SplashLoadingTest, SplashVariantsLoadTheirSceneAfterTheirWait) {
    struct Case {
        const char* what;
        void (*add)(engine::GameObject&);
        double before, after;  // seconds: still on the splash, then moved on
        const char* scene;
    };
    // Each wait is bracketed by two times: Splash must still be there at 1.9 s and gone by 2.1 s.
    // The last two variants have no wait, so their lower time is 0 and the first check is skipped.
    const Case cases[] = {
        {"Splash", [](engine::GameObject& g) { g.AddComponent<game::Splash>(); }, 1.9, 2.1, "Env1"},
        {"CallingCall", [](engine::GameObject& g) { g.AddComponent<game::CallingCall>(); }, 0.9,
         1.1, "MainMenu"},
        {"SplashScriptGeneral",
         [](engine::GameObject& g) { g.AddComponent<game::SplashScriptGeneral>(); }, 0, 0.05,
         "_MainMenu"},
        {"SplashScriptNew", [](engine::GameObject& g) { g.AddComponent<game::SplashScriptNew>(); },
         0, 0.05, "MainMenuNew"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings the splash scene back, so each case starts there and not in the scene the
        // previous one loaded.
        eng().scenes().LoadNow(0);
        c.add(Child(c.what));
        if (c.before > 0) {
            StepSeconds(c.before);
            EXPECT_EQ(ActiveScene(), "Splash");
        }
        // Steps only the remainder, for example 2.1 - 1.9 = 0.2 s, because the time before the
        // first check has already passed.
        StepSeconds(c.after - c.before);
        EXPECT_EQ(ActiveScene(), c.scene);
    }
}

TEST_F(SplashLoadingTest, TheGameTimeSplashWaitsWhileTimeIsStopped) {
    engine::Time::SetTimeScale(0);
    Child("Splash").AddComponent<game::Splash>();
    // Three seconds is longer than this splash's wait of about two, so a splash counting real time
    // would have moved on.
    StepSeconds(3);
    EXPECT_EQ(ActiveScene(), "Splash");
    engine::Time::SetTimeScale(1);
    StepSeconds(2.1);
    EXPECT_EQ(ActiveScene(), "Env1");
}

TEST_F(SplashLoadingTest, PlainLoadingScreenKeepsTheDisplayAwakeAndIgnoresBack) {
    Application::SetSleepTimeout(30);
    auto& manager = BuildMenuManager();
    auto& menu = Child("Menu").AddComponent<frontend_testing::Cover>();
    auto& cover = Child("LoadingScreen").AddComponent<game::LoadingScreen>();
    cover.setPreviousMenu(&menu);
    manager.TopStack = &cover;
    // The menu below is hidden, so a back key that was obeyed would show up as the menu becoming
    // active again.
    menu.gameObject().SetActive(false);
    StepFrames(1);
    EXPECT_EQ(Application::sleepTimeout(), -1);
    input().PressKey(engine::KeyCode::Escape);
    // Longer than the manager's default switch delay of 0.5 s, so any switch the key had started
    // would be finished by now.
    StepSeconds(1);
    EXPECT_FALSE(menu.gameObject().activeSelf());
    EXPECT_TRUE(cover.gameObject().activeSelf());
}

}  // namespace
