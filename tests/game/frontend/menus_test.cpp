// The main menu, both audio-settings screens, the exit confirmation and the quit button.

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/ui/slider.h"
#include "frontend_scene.h"
#include "game/frontend/audio_settings.h"
#include "game/frontend/main_menu.h"

namespace {

using engine::Application;
using engine::Log;
using frontend_testing::FrontendTest;
using game::DataCentre;
using game::PreferenceFile;

// Builds each screen and widget on a root object of its own, so nothing is connected until a test
// assigns the screen's public fields. Screens that read their widgets on activation are therefore
// created hidden, wired and then switched on.
class MenusTest : public FrontendTest {
  protected:
    // The component is added while the object is still active, and the active flag is applied
    // afterwards. With active false the caller gets a finished but hidden screen, can fill in its
    // fields, and then sets off the activation with SetActive(true).
    template <class Screen>
    Screen& AddScreen(const char* name, bool active = true) {
        auto& go = Child(name);
        auto& screen = go.AddComponent<Screen>();
        go.SetActive(active);
        return screen;
    }
    engine::Scrollbar& AddScrollbar(const char* name) {
        return Child(name).AddComponent<engine::Scrollbar>();
    }
    engine::Slider& AddSlider(const char* name) {
        return Child(name).AddComponent<engine::Slider>();
    }
};

// ---- main menu

TEST_F(MenusTest, MainMenuOpensAsTheBottomOfTheStackWithBalancesAndTimeRunning) {
    // Set before the menu exists, because the sign-in checked at the end has to happen within the
    // three frames stepped below.
    engine::Services().localLeaderboard().SetSeconds(0);
    engine::Services().localLeaderboard().SetCompanionAppInstalled(true);
    DataCentre::Coins = 1234;
    DataCentre::Diamonds = 56;
    DataCentre::Save();
    // The balances now exist in the saved file but no longer in memory, so 1234 and 56 can appear
    // below only if the menu loads the record itself.
    DataCentre::ResetToInitialValues();
    // Starts from stopped time so that the later check for 1.0 proves that the menu set the scale.
    engine::Time::SetTimeScale(0);

    auto& menu = AddScreen<game::MainMenuController>("MainMenu", false);
    menu.totalCoins = &AddText("Coins");
    menu.totalDiamonds = &AddText("Diamonds");
    auto& other = AddScreen<frontend_testing::Cover>("Other");
    // Gives the menu a previous menu to drop; without this the check for none would pass even if
    // the menu never cleared it.
    menu.setPreviousMenu(&other);
    menu.gameObject().SetActive(true);
    StepFrames(3);

    EXPECT_EQ(DataCentre::Coins, 1234);  // reloaded
    EXPECT_EQ(menu.totalCoins->text, "1234");
    EXPECT_EQ(menu.totalDiamonds->text, "56");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(menu.getPreviousMenu());
    EXPECT_TRUE(engine::Services().localLeaderboard().isAuthenticated());

    // The file still holds 1234, so a menu that reloaded the record every frame would overwrite
    // the 99.
    DataCentre::Coins = 99;  // the texts follow memory, without a reload
    StepFrames(1);
    EXPECT_EQ(menu.totalCoins->text, "99");
}

TEST_F(MenusTest, MainMenuLoadLevelStartsTheZeroBasedLevelInTheGameplayScene) {
    auto& manager = BuildMenuManager();
    auto& menu = AddScreen<game::MainMenuController>("MainMenu");
    StepFrames(1);
    // The argument counts from one and the stored level from zero, so 1 becomes CurrentLevel 0.
    menu.LoadLevel(1);
    EXPECT_EQ(DataCentre::CurrentLevel, 0);
    EXPECT_TRUE(manager.LoadingScreen->gameObject().activeSelf());  // covered at once
    // Two frames are far less than the manager's default switch delay of half a second, so this
    // load must not wait for that delay.
    StepFrames(2);
    EXPECT_EQ(ActiveScene(), "MyGameScene");
    EXPECT_FALSE(manager.LoadingScreen->gameObject().activeSelf());
}

TEST_F(MenusTest, PlayStoresTheFirstEnvironmentEvenWithoutAnInterstitial) {
    // Has to come before BuildAdManager, whose three frames already request the ads.
    sdk().SetFill("Interstitial Ad", false);
    BuildAdManager();
    auto& menu = AddScreen<game::MainMenuController>("MainMenu");
    StepFrames(1);
    menu.PlayClickAd();
    EXPECT_EQ(DataCentre::EnvID, 1);
    // The fallback of -1 differs from the expected 1, so a key that was never written fails the
    // check instead of passing by chance.
    EXPECT_EQ(PreferenceFile::GetInt("EnvID", -1), 1);
    EXPECT_EQ(sdk().timesShown("Interstitial Ad"), 0);
    EXPECT_EQ(sdk().fullScreenAd(), "");
}

TEST_F(MenusTest, PlayShowsALoadedInterstitial) {
    // The frames stepped in here load the interstitial, which lets the single press below show it
    // with no further waiting.
    BuildAdManager();
    auto& menu = AddScreen<game::MainMenuController>("MainMenu");
    StepFrames(1);
    menu.PlayClickAd();
    EXPECT_EQ(sdk().fullScreenAd(), "Interstitial Ad");
}

TEST_F(MenusTest, StoreButtonsOpenTheirAddressesAndTheEmptyPrivacyAddressNothing) {
    auto& menu = AddScreen<game::MainMenuController>("MainMenu");
    const auto& links = game::ServiceSettings::Current().links;
    // Pairs each button handler, held as a member pointer, with the address it must open. An empty
    // address means that the press must open nothing.
    struct Case {
        const char* what;
        void (game::MainMenuController::*press)();
        std::string address;
    };
    const Case cases[] = {
        {"RateUs", &game::MainMenuController::RateUs, links.rateUs},
        {"More", &game::MainMenuController::More, links.moreGames},
        {"OpenShooting", &game::MainMenuController::OpenShooting, links.shootingGame},
        {"OpenVelora", &game::MainMenuController::OpenVelora, links.veloraGame},
        {"PrivacyPolicy", &game::MainMenuController::PrivacyPolicy, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list of opened addresses keeps growing through the loop, so each press is judged by
        // the change in size: one more entry, or none for the empty address.
        const std::size_t before = Application::OpenedUrls().size();
        (menu.*c.press)();
        if (c.address.empty()) {
            EXPECT_EQ(Application::OpenedUrls().size(), before);
        } else {
            // This is an assertion that ends the test on failure because the next line calls
            // back(), which is undefined on an empty list.
            ASSERT_EQ(Application::OpenedUrls().size(), before + 1);
            EXPECT_EQ(Application::OpenedUrls().back(), c.address);
        }
    }
}

TEST_F(MenusTest, WeaponShopButtonOpensTheShopAndAMissingShopIsLogged) {
    auto& menu = AddScreen<game::MainMenuController>("MainMenu");
    // WeaponSelectionPanel is still null here. The press must log exactly one error and return,
    // leaving the menu usable for the second press.
    menu.WeaponSelectionButton();
    EXPECT_EQ(Log::ErrorCount(), 1u);
    auto& shop = Child("WeaponSelection");
    shop.SetActive(false);
    menu.WeaponSelectionPanel = &shop;
    menu.WeaponSelectionButton();
    EXPECT_TRUE(shop.activeSelf());
}

TEST_F(MenusTest, QuitButtonsQuit) {
    auto& menu = AddScreen<game::MainMenuController>("MainMenu");
    menu.Exit();
    EXPECT_TRUE(Application::QuitRequested());

    // The request stays set until it is cleared, so without this the next button would pass on the
    // strength of the previous one. The last clear leaves no request standing when the test ends.
    Application::ClearQuitRequest();
    AddScreen<game::ExitMenuController>("Exit").YesButton();
    EXPECT_TRUE(Application::QuitRequested());

    Application::ClearQuitRequest();
    Child("Top").AddComponent<game::TopScript>().Exit();
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_TRUE(frontend_testing::LogHasLineStartingWith("As you wish! :)"));
    Application::ClearQuitRequest();
}

TEST_F(MenusTest, BackReturnsFromTheExitConfirmationAndDoesNothingOnTheMainMenu) {
    auto& manager = BuildMenuManager(0.5f);
    auto& menu = AddScreen<game::MainMenuController>("MainMenu");
    auto& exit = AddScreen<game::ExitMenuController>("Exit", false);
    // The exit screen is listed as a legal target before SwitchNextMenu is asked to go there, and
    // the stack top is set by hand so that the manager knows which menu receives the back key.
    menu.LegalMenus = {&exit};
    manager.TopStack = &menu;
    StepFrames(1);

    input().PressKey(engine::KeyCode::Escape);  // on the main menu: nothing
    // One second outlasts the switch delay of 0.5 s, so a switch wrongly started by the key would
    // have shown its effect by now.
    StepSeconds(1);
    EXPECT_TRUE(menu.gameObject().activeSelf());
    EXPECT_FALSE(manager.LoadingScreen->gameObject().activeSelf());

    menu.SwitchNextMenu(&exit);
    StepSeconds(1);
    // The back step below means nothing unless the switch has really happened, so these two checks
    // stop the test on failure.
    ASSERT_TRUE(exit.gameObject().activeSelf());
    ASSERT_FALSE(menu.gameObject().activeSelf());

    input().PressKey(engine::KeyCode::Escape);
    StepSeconds(1);
    EXPECT_FALSE(exit.gameObject().activeSelf());
    EXPECT_TRUE(menu.gameObject().activeSelf());
    EXPECT_EQ(manager.TopStack.get(), &menu);
}

// ---- audio settings

TEST_F(MenusTest, BothSettingsScreensShowFullVolumeOnAFirstStart) {
    auto& scrollScreen = AddScreen<game::SettingsMenuController>("Settings", false);
    scrollScreen.musicScrollbar = &AddScrollbar("MusicBar");
    scrollScreen.soundScrollbar = &AddScrollbar("SoundBar");
    // The bars are read directly after this with no frame in between, so the screen must fill them
    // during activation. The slider screen below gets one frame first.
    scrollScreen.gameObject().SetActive(true);
    EXPECT_FLOAT_EQ(scrollScreen.musicScrollbar->value(), 1.0f);
    EXPECT_FLOAT_EQ(scrollScreen.soundScrollbar->value(), 1.0f);

    auto& sliderScreen = AddScreen<game::ApplicationManager>("AudioSettings");
    sliderScreen.Music = &AddSlider("Music");
    sliderScreen.SFX = &AddSlider("SFX");
    auto& music = Child("MenuMusic").AddComponent<engine::AudioSource>();
    // Any level other than 1 will do; it shows that the screen overwrites the source's volume with
    // the stored level.
    music.volume = 0.3f;
    sliderScreen.myMusic = &music;
    StepFrames(1);
    EXPECT_FLOAT_EQ(sliderScreen.Music->value(), 1.0f);
    EXPECT_FLOAT_EQ(sliderScreen.SFX->value(), 1.0f);
    EXPECT_FLOAT_EQ(sliderScreen.aaaa, 1.0f);
    EXPECT_FLOAT_EQ(sliderScreen.bbbb, 1.0f);
    EXPECT_FLOAT_EQ(music.volume, 1.0f);
}

TEST_F(MenusTest, SliderScreenPlaysTheMusicLevelAtOnceButStoresItOnlyOnAudioback) {
    auto& screen = AddScreen<game::ApplicationManager>("AudioSettings");
    screen.Music = &AddSlider("Music");
    screen.SFX = &AddSlider("SFX");
    auto& music = Child("MenuMusic").AddComponent<engine::AudioSource>();
    screen.myMusic = &music;
    StepFrames(1);

    // Moves both sliders without calling audioback. One frame later the source is silent, while
    // DataCentre::MUSIC keeps its old 1.0.
    screen.Music->SetValue(0.0f);
    screen.SFX->SetValue(0.4f);
    StepFrames(1);
    EXPECT_FLOAT_EQ(music.volume, 0.0f);  // silenced at once
    EXPECT_FLOAT_EQ(DataCentre::MUSIC, 1.0f);
    Restart();
    EXPECT_FLOAT_EQ(DataCentre::MUSIC, 1.0f);  // nothing stored yet

    // Left without audioback and opened again: the stored level is back.
    auto& again = AddScreen<game::ApplicationManager>("AudioSettings2");
    // SFX is deliberately left null, which the last check of this test relies on. The audio source
    // is shared with the first screen and still silent from it.
    again.Music = &AddSlider("Music2");
    again.myMusic = &music;
    StepFrames(1);
    EXPECT_FLOAT_EQ(again.Music->value(), 1.0f);
    EXPECT_FLOAT_EQ(music.volume, 1.0f);

    again.Music->SetValue(0.2f);
    // Called with no frame after the slider moved, so it has to take the 0.2 from the slider
    // itself.
    again.audioback();
    Restart();
    EXPECT_FLOAT_EQ(DataCentre::MUSIC, 0.2f);
    EXPECT_FLOAT_EQ(DataCentre::SOUND, 1.0f);  // no SFX slider: the sound level is kept
}

TEST_F(MenusTest, ScrollBarLevelsAreStoredAtEachChangeAndSurviveARestart) {
    auto& screen = AddScreen<game::SettingsMenuController>("Settings", false);
    screen.musicScrollbar = &AddScrollbar("MusicBar");
    screen.soundScrollbar = &AddScrollbar("SoundBar");
    // The listeners are attached by hand, as the screen's handlers run only when something calls
    // them. They hold the screen by reference and so must not be called after it is gone.
    screen.musicScrollbar->onValueChanged.AddListener([&](float) { screen.MusicValueChanged(); });
    screen.soundScrollbar->onValueChanged.AddListener([&](float) { screen.SoundValueChanged(); });
    screen.gameObject().SetActive(true);

    screen.soundScrollbar->SetValue(0.25f);
    EXPECT_FLOAT_EQ(DataCentre::SOUND, 0.25f);
    screen.musicScrollbar->SetValue(0.75f);
    // Drops the levels in memory and reads the file back, so both values below must have been
    // saved by the change handlers.
    Restart();
    EXPECT_FLOAT_EQ(DataCentre::SOUND, 0.25f);
    EXPECT_FLOAT_EQ(DataCentre::MUSIC, 0.75f);

    screen.gameObject().SetActive(false);
    // Moves the bar without calling the listener, so the stored 0.25 stays. A plain SetValue would
    // save 1.0 and leave nothing to restore on reopening.
    screen.soundScrollbar->SetValueWithoutNotify(1.0f);
    screen.gameObject().SetActive(true);
    EXPECT_FLOAT_EQ(screen.soundScrollbar->value(), 0.25f);
}

TEST_F(MenusTest, SettingsScreensShowAndHideTheSecondBanner) {
    // The banner can be shown only once it has loaded, so the ad manager gets its frames before
    // the screen opens.
    BuildAdManager();
    auto& screen = AddScreen<game::SettingsMenuController>("Settings");
    StepFrames(1);
    EXPECT_TRUE(sdk().IsVisible("Banner Ad 02"));
    // Hiding must take effect within this call, since no frame is stepped before the check.
    screen.gameObject().SetActive(false);
    EXPECT_FALSE(sdk().IsVisible("Banner Ad 02"));
}

}  // namespace
