// The front end's scenes as built from their layouts: every button reaches its operation, every
// text fits, the shop's buttons all find a receiver, and the menu flow goes where it should.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/flow/menu_manager.h"
#include "game/frontend/loading_script.h"
#include "game/progress/data_centre.h"
#include "game/progress/preference_file.h"
#include "game/scenes/build_list.h"
#include "game/services/service_settings.h"
#include "support/engine_fixture.h"

namespace {

using ::testing::HasSubstr;

// Build index of the main menu as RegisterScenes lists it; reordering that list means changing
// this number.
constexpr int kMainMenuIndex = 5;
constexpr float kSwitchSeconds = 1.2f;  // the menu manager's cover, and a little more

// Opens the main menu with nothing saved and presses its buttons by name. The helpers are public
// because the button table's lambdas live in a test class derived from this one and act through a
// FrontEndScenesTest reference, through which protected members cannot be reached.
class FrontEndScenesTest : public testing_support::EngineTest {
  protected:
    FrontEndScenesTest() {
        Forget();
        // Uses the shipped settings, so the addresses the link buttons are compared with come from
        // the same file the game ships.
        game::ServiceSettings::Current() =
            game::ServiceSettings::FromFile(game::ServiceSettings::ShippedFile());
        game::RegisterScenes(eng().scenes());
    }
    ~FrontEndScenesTest() override {
        Forget();
        game::ServiceSettings::Reset();
    }
    // These are statics that outlive a test, so they are cleared both before and after it;
    // otherwise unlocks, coins or a pending scene index would leak into the next one.
    static void Forget() {
        game::PreferenceFile::Forget();
        game::DataCentre::ResetToInitialValues();
        game::LoadingScript::Loading_Index = 0;
    }

  public:
    // The cases of a table call these.
    using EngineTest::eng;
    using EngineTest::StepFrames;
    using EngineTest::StepSeconds;

    void OpenMainMenu() {
        eng().scenes().LoadNow(kMainMenuIndex);
        StepFrames(2);
    }
    bool Click(const std::string& name) {
        return eng().System<engine::UiSystem>().ClickByName(name);
    }
    // Relies on Find passing over inactive objects, so a hidden screen counts as not active. Use
    // Named to reach one that is hidden.
    bool Active(const std::string& name) { return static_cast<bool>(eng().Find(name)); }
    // Active or not.
    engine::GameObject* Named(const std::string& name) {
        for (engine::GameObject* object : eng().allObjects()) {
            if (object->name() == name) return object;
        }
        return nullptr;
    }
};

TEST_F(FrontEndScenesTest, TheMainMenuSceneBuildsWithEveryButtonWiredAndEveryTextFitting) {
    OpenMainMenu();
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
    EXPECT_FALSE(engine::Log::Contains("calls no operation"));

    // Every label and caption of every screen, shown or not, fits its rect.
    int texts = 0;
    // Walks all objects and not just the visible screen, because the other screens exist hidden in
    // the same scene and their texts must fit too.
    for (engine::GameObject* object : eng().allObjects()) {
        for (const auto& component : object->components()) {
            const auto* text = dynamic_cast<const engine::Text*>(component.get());
            if (text == nullptr || text->text.empty()) continue;
            ++texts;
            EXPECT_TRUE(text->Fits()) << object->name() << ": \"" << text->text << "\"";
        }
    }
    // Guards against the loop passing because it found next to nothing to measure.
    EXPECT_GT(texts, 100);
    // Balances stay legible at a rich player's numbers.
    for (const char* name : {"MainMenuCoins", "LevelsCoins", "ShopCoins", "ShopDiamonds"}) {
        // The level and shop balances are on screens that are hidden at this point, so they are
        // looked up with Named.
        engine::GameObject* go = Named(name);
        ASSERT_NE(go, nullptr) << name;
        auto text = go->GetComponent<engine::Text>();
        text->text = "9999999";
        EXPECT_TRUE(text->Fits()) << name;
    }
}

TEST_F(FrontEndScenesTest, EachMainMenuButtonCallsItsOperation) {
    const game::StoreLinks& links = game::ServiceSettings::Current().links;
    struct Case {
        const char* button;
        std::function<void(FrontEndScenesTest&)> check;
    };
    auto opens = [](std::string address) {
        // Copies the address, because the parameter of the outer lambda is gone by the time the
        // check runs.
        return [address](FrontEndScenesTest&) {
            ASSERT_FALSE(engine::Application::OpenedUrls().empty());
            EXPECT_EQ(engine::Application::OpenedUrls().back(), address);
        };
    };
    // Checks both sides of a screen change: the cover is up right after the click, and after
    // kSwitchSeconds it has gone and the target screen shows. menuStaysUp is true for the exit
    // menu, which lies over the main menu instead of replacing it.
    auto showsAfterTheCover = [](const char* screen, bool menuStaysUp) {
        return [screen, menuStaysUp](FrontEndScenesTest& t) {
            EXPECT_TRUE(t.Active("LoadingScreen"));
            t.StepSeconds(kSwitchSeconds);
            EXPECT_TRUE(t.Active(screen));
            EXPECT_EQ(t.Active("MainMenu"), menuStaysUp);
            EXPECT_FALSE(t.Active("LoadingScreen"));
        };
    };
    const Case cases[] = {
        {"RateUs", opens(links.rateUs)},
        {"More", opens(links.moreGames)},
        {"PrivacyPolicy", opens(links.privacyPolicy)},
        {"OpenShooting", opens(links.shootingGame)},
        {"OpenVelora", opens(links.veloraGame)},
        {"PlayClickAd",
         [](FrontEndScenesTest& t) {
             EXPECT_EQ(game::DataCentre::EnvID, 1);
             t.StepSeconds(kSwitchSeconds);
             EXPECT_TRUE(t.Active("LevelSelection"));
             EXPECT_TRUE(t.Active("LevelSelection1"));  // the first map's levels
             EXPECT_FALSE(t.Active("NoLevelsText"));
         }},
        {"Settings",
         [showsAfterTheCover](FrontEndScenesTest& t) {
             showsAfterTheCover("Settings", false)(t);
             const bool before = game::DataCentre::AUTOFIRING;
             ASSERT_TRUE(t.Click("AutoFireToggle"));
             // Compares with the value read before the click, so the check holds whichever way the
             // option starts.
             EXPECT_EQ(game::DataCentre::AUTOFIRING, !before);
             // The old value is passed as the fallback, so a key that was never written returns
             // the old value and fails the check.
             EXPECT_EQ(game::PreferenceFile::GetBool("AUTOFIRING", before), !before);
         }},
        {"Environments", showsAfterTheCover("EnvironmentSelection", false)},
        {"Exit", showsAfterTheCover("ExitMenu", true)},  // an overlay
        {"OpenStoryLevel",
         [](FrontEndScenesTest& t) {
             t.StepFrames(1);
             EXPECT_EQ(t.eng().scenes().GetActiveScene().name, "StoryScene");
         }},
        {"WeaponSelectionButton",
         [](FrontEndScenesTest& t) {
             EXPECT_TRUE(t.Active("WeaponSelection"));
             t.StepFrames(2);
             EXPECT_TRUE(t.Click("ShopBack"));
             EXPECT_FALSE(t.Active("WeaponSelection"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Reopens the menu for each case, because the one before may have left another screen or
        // even another scene open.
        OpenMainMenu();
        ASSERT_TRUE(Click(c.button));
        c.check(*this);
    }
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
}

TEST_F(FrontEndScenesTest, TheLevelScreenStartsTheCentredUnlockedLevelInTheFirstMapsScene) {
    // Index 1 is the second level, which makes it the highest unlocked one and the one centred
    // when the screen opens.
    game::DataCentre::UnlockLevels1.at(1) = true;
    game::DataCentre::Save();
    OpenMainMenu();
    ASSERT_TRUE(Click("PlayClickAd"));
    StepSeconds(kSwitchSeconds + 0.5);
    // Opened on the highest unlocked level; the first is off-centre and cannot be pressed.
    game::DataCentre::CurrentLevel = 5;
    // The result is ignored on purpose: what counts is that nothing starts. An accepted press
    // would replace the marker value 5 with 0 and leave the main menu.
    Click("LoadLevel0");
    StepFrames(2);
    EXPECT_EQ(game::DataCentre::CurrentLevel, 5);
    EXPECT_EQ(eng().scenes().GetActiveScene().name, "MainMenu");
    ASSERT_TRUE(Click("PreviousLevel"));
    StepSeconds(0.5);
    ASSERT_TRUE(Click("LoadLevel0"));
    // The level is stored at the click itself, while the scene change needs the time stepped
    // below.
    EXPECT_EQ(game::DataCentre::CurrentLevel, 0);
    StepSeconds(0.5);
    EXPECT_EQ(eng().scenes().GetActiveScene().name, "MyGameScene");
    EXPECT_EQ(eng().scenes().GetActiveScene().buildIndex, 1);
}

TEST_F(FrontEndScenesTest, AnotherMapIsChosenAndSavedButHasNoLevelList) {
    // The unlock list counts from 0 and EnvID from 1, so index 1 here is the map behind
    // "Environment2".
    game::DataCentre::UnlockEnvironment.at(1) = true;
    OpenMainMenu();
    ASSERT_TRUE(Click("Environments"));
    StepSeconds(kSwitchSeconds + 0.5);
    ASSERT_TRUE(Click("NextEnvironment"));
    StepSeconds(0.5);
    ASSERT_TRUE(Click("Environment2"));
    EXPECT_EQ(game::DataCentre::EnvID, 2);
    StepSeconds(kSwitchSeconds);
    // The level screen itself opens for the second map, but the list inside it belongs to the
    // first map, so the notice shows in its place.
    EXPECT_TRUE(Active("LevelSelection"));
    EXPECT_FALSE(Active("LevelSelection1"));
    EXPECT_TRUE(Active("NoLevelsText"));
    ASSERT_TRUE(Click("LevelsBack"));
    StepSeconds(kSwitchSeconds);
    EXPECT_TRUE(Active("MainMenu"));
}

TEST_F(FrontEndScenesTest, EveryShopButtonReachesAShopOperation) {
    game::DataCentre::Coins = 100000;
    game::DataCentre::Diamonds = 1000;
    game::DataCentre::Save();
    OpenMainMenu();
    ASSERT_TRUE(Click("WeaponSelectionButton"));
    StepFrames(2);
    auto shop = eng().Find("WeaponSelection");
    ASSERT_TRUE(shop);
    int buttons = 0;
    std::vector<engine::Button*> all;
    for (engine::GameObject* object : eng().allObjects()) {
        // Left out because pressing it closes the shop.
        if (object->name() == "ShopBack") continue;
        bool inShop = false;
        // Climbs from the object to the root and notes whether the shop is among its ancestors.
        // This also finds buttons in parts of the shop that are hidden.
        for (auto* t = &object->transform(); t != nullptr; t = t->parent())
            inShop = inShop || &t->gameObject() == shop.get();
        auto button = object->GetComponent<engine::Button>();
        if (inShop && button) all.push_back(button.get());
    }
    // Pressed as the wiring would: buys, confirmations, equips, pop-up buttons, kind entries.
    for (engine::Button* button : all) {
        ++buttons;
        // Invokes the handler directly, without a pointer click, so a button that is hidden or
        // covered is pressed too. The buttons were collected first, so a handler cannot disturb
        // the walk over the objects. Presses follow the order of allObjects, and the ownership
        // checks below depend on that order.
        button->onClick.Invoke();
    }
    // Adds up to 38; a button added to or removed from the shop's layout has to be counted here.
    EXPECT_EQ(buttons, 3 + 9 * 3 + 6 + 2);
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
    // The last of each kind's buys was confirmed: every third weapon is owned.
    EXPECT_EQ(game::DataCentre::UnlockPistol.at(2), 1);
    EXPECT_EQ(game::DataCentre::UnlockShotGun.at(2), 1);
    EXPECT_EQ(game::DataCentre::UnlockRocketLauncher.at(2), 1);
}

}  // namespace
