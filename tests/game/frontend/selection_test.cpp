// The level and environment screens and their lock badges.

#include <gtest/gtest.h>

#include <functional>

#include "carousel_fixture.h"
#include "engine/core/log.h"
#include "game/frontend/level_selection.h"

namespace {

using engine::GameObject;
using engine::Log;
using frontend_testing::CarouselFixture;
using game::DataCentre;
using game::PreferenceFile;

// Puts a level screen around the carousel that the base fixture provides through view and entries.
// The three pointers stay null until BuildLevelScreen has run, so Open and Close must not be
// called earlier.
class SelectionTest : public CarouselFixture {
  protected:
    game::LevelSelectionController* levels = nullptr;
    GameObject* levelList = nullptr;
    GameObject* canvas = nullptr;

    // The level screen around a ten-entry level carousel; hidden until opened.
    game::LevelSelectionController& BuildLevelScreen() {
        canvas = &BuildCanvas();
        auto& screen = Child("LevelSelection", canvas);
        levelList = &Child("LevelSelection1", &screen);
        // The list starts hidden so that a test can tell whether opening the screen switched it
        // on.
        levelList->SetActive(false);
        // Must run before the controller is wired, because the view assigned to the controller
        // below comes from this call.
        BuildCarousel(10, false, levelList);
        // Hidden before the controller is added, so all its fields are set by the time Open
        // activates it for the first time.
        screen.SetActive(false);
        levels = &screen.AddComponent<game::LevelSelectionController>();
        levels->LevelSelection1 = levelList;
        levels->totalCoins = &AddText("Coins", &screen);
        levels->totalDiamonds = &AddText("Diamonds", &screen);
        levels->carouselScrollviewHorizontal = view;
        return *levels;
    }
    void Open() { levels->gameObject().SetActive(true); }
    void Close() { levels->gameObject().SetActive(false); }

    // Unlocks the first levelCount levels, indexes 0 to levelCount - 1, then saves and resets
    // memory so that the unlocks are left only in the file. A count beyond the array makes at()
    // throw.
    void Unlock(int levelCount) {
        for (int i = 0; i < levelCount; ++i) DataCentre::UnlockLevels1.at(i) = true;
        DataCentre::Save();
        DataCentre::ResetToInitialValues();
    }
};

TEST_F(SelectionTest, TheLevelCarouselOpensCentredOnTheHighestUnlockedLevel) {
    Unlock(4);
    // Set after Unlock, which ends by resetting the record in memory.
    DataCentre::EnvID = 1;
    BuildLevelScreen();
    Open();
    // CurrentInt is a count while the carousel index starts at zero: four unlocked levels give
    // CurrentInt 4 and a centred entry of 3. The count is ready on opening, but the centring is
    // checked after a frame.
    EXPECT_EQ(levels->CurrentInt, 4);
    EXPECT_TRUE(levelList->activeSelf());
    StepFrames(1);
    EXPECT_EQ(view->centerIndex(), 3);
    EXPECT_TRUE(Pressable(*entries[3]));
    EXPECT_FALSE(Pressable(*entries[4]));

    // Closing undoes the opening at once: the count returns to 0 and the list is hidden without a
    // frame being stepped.
    Close();
    EXPECT_EQ(levels->CurrentInt, 0);
    EXPECT_FALSE(levelList->activeSelf());
}

TEST_F(SelectionTest, TheLevelScreenReloadsShowsAndSavesTheBalancesEachFrame) {
    DataCentre::EnvID = 1;
    BuildLevelScreen();
    Open();
    StepFrames(1);
    EXPECT_EQ(levels->totalCoins->text, std::to_string(DataCentre::Coins));
    // Goes past DataCentre straight to the preferences, so the new amount can reach the text only
    // through a reload in the next frame.
    PreferenceFile::SetInt("Coins", 4321);  // written elsewhere: the screen picks it up
    StepFrames(1);
    EXPECT_EQ(levels->totalCoins->text, "4321");
    EXPECT_EQ(levels->totalDiamonds->text, std::to_string(DataCentre::Diamonds));
}

TEST_F(SelectionTest, LoadLevelStartsTheFirstEnvironmentAndAsksForAdsFromLevelTwo) {
    BuildAdManager();
    BuildMenuManager();
    DataCentre::EnvID = 1;
    BuildLevelScreen();
    engine::DontDestroyOnLoad(*canvas);  // the screen outlives the loads it starts
    struct Case {
        int level;
        int interstitials;  // shown by this press
    };
    // Levels 0 and 1 are the last without an interstitial and 2 is the first with one; 9 is the
    // last entry of the ten-level carousel.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{9, 1}}) {
        SCOPED_TRACE(c.level);
        // Returns to the splash scene, so finding Env1 at the end proves that this press loaded it
        // and not the previous one.
        eng().scenes().LoadNow(0);
        StepFrames(2);
        // An interstitial from the previous case may still be open. It is closed first, and the
        // frames after it give the next one time to load.
        sdk().CloseFullScreenAd();
        StepFrames(2);  // the next interstitial loads
        // The counter runs on across the cases, so the difference is compared. For level 9 it goes
        // from 1 to 2, which counts as one.
        const int before = sdk().timesShown("Interstitial Ad");
        levels->LoadLevel(c.level);
        EXPECT_EQ(DataCentre::CurrentLevel, c.level);
        EXPECT_EQ(sdk().timesShown("Interstitial Ad") - before, c.interstitials);
        StepFrames(2);
        EXPECT_EQ(ActiveScene(), "Env1");
    }
}

TEST_F(SelectionTest, OtherEnvironmentsShowNoLevelListAndLoadNothing) {
    BuildMenuManager();
    BuildLevelScreen();
    Open();  // first start: EnvID 0
    EXPECT_FALSE(levelList->activeSelf());
    Close();

    auto& envScreen =
        Child("EnvironmentSelection").AddComponent<game::EnviromentSelectionController>();
    envScreen.Environment2();
    // After this the chosen environment can come only from the file, which shows that the button
    // saved it.
    Restart();
    EXPECT_EQ(DataCentre::EnvID, 2);
    EXPECT_EQ(PreferenceFile::GetInt("EnvID", -1), 2);
    Open();
    EXPECT_FALSE(levelList->activeSelf());
    // The chosen level is recorded even though environment 2 starts no load, so the splash scene
    // is still active two frames later.
    levels->LoadLevel(4);
    EXPECT_EQ(DataCentre::CurrentLevel, 4);
    StepFrames(2);
    EXPECT_EQ(ActiveScene(), "Splash");

    levels->Loadlevel();  // without an argument it loads whatever the environment
    StepFrames(2);
    EXPECT_EQ(ActiveScene(), "Env1");
}

TEST_F(SelectionTest, EnvironmentButtonsChooseAndSave) {
    auto& envScreen =
        Child("EnvironmentSelection").AddComponent<game::EnviromentSelectionController>();
    envScreen.totalCoins = &AddText("Coins");
    const std::function<void()> buttons[] = {
        [&] { envScreen.Environment1(); }, [&] { envScreen.Environment2(); },
        [&] { envScreen.Environment3(); }, [&] { envScreen.Environment4(); }};
    for (int env = 1; env <= 4; ++env) {
        // The environments count from 1 and the array from 0, so environment 1 presses buttons[0].
        buttons[env - 1]();
        EXPECT_EQ(PreferenceFile::GetInt("EnvID", -1), env);
    }
    // Changed in memory only and never saved: this screen's text follows memory, whereas the level
    // screen reloads its balances from the preferences.
    DataCentre::Coins = 321;
    StepFrames(1);
    EXPECT_EQ(envScreen.totalCoins->text, "321");

    auto& shop = Child("WeaponSelection");
    shop.SetActive(false);
    envScreen.WeaponSelectionPanel = &shop;
    envScreen.WeaponSelectionButton();
    EXPECT_TRUE(shop.activeSelf());
}

// Gives a locking component its own play, locked and info objects and returns them, so that tests
// can read the badge's state directly.
class BadgeTest : public SelectionTest {
  protected:
    struct Badge {
        GameObject* play;
        GameObject* locked;
        GameObject* info;
    };
    // Serves both locking types. The Info member is assigned only where the type has one, because
    // the requires test drops that statement at compile time otherwise. The info object is made in
    // either case and starts hidden, while play and locked both start active.
    template <class Locking>
    Badge AddBadge(Locking& locking, int buttonId) {
        locking.buttonID = buttonId;
        Badge b{&Child("TaptoPlay"), &Child("Locked"), &Child("Info")};
        locking.TaptoPlay = b.play;
        locking.Locked = b.locked;
        b.info->SetActive(false);
        if constexpr (requires { locking.Info; }) locking.Info = b.info;
        return b;
    }
};

TEST_F(BadgeTest, AfterTheLastLevelOnlyTheSecondEnvironmentUnlocks) {
    Badge badges[4];
    for (int i = 0; i < 4; ++i) {
        auto& locking = Child("Env" + std::to_string(i)).AddComponent<game::EnvironmentLocking>();
        badges[i] = AddBadge(locking, i);
    }
    // In a fresh record the first environment is open and the second locked, which gives the state
    // to compare with after the unlock.
    StepFrames(1);
    EXPECT_TRUE(badges[0].play->activeSelf());
    EXPECT_TRUE(badges[1].locked->activeSelf());

    DataCentre::UnlockEnvironment.at(1) = true;  // what completing level 9 does
    StepFrames(1);
    const bool playable[] = {true, true, false, false};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(badges[i].play->activeSelf(), playable[i]);
        EXPECT_EQ(badges[i].locked->activeSelf(), !playable[i]);
        // The info object is switched on for locked and playable environments alike.
        EXPECT_TRUE(badges[i].info->activeSelf());
    }
    EXPECT_EQ(Log::ErrorCount(), 0u);
}

TEST_F(BadgeTest, LevelBadgesFollowTheFirstEnvironmentOnly) {
    auto& locking = Child("Level1").AddComponent<game::LevelLocking>();
    Badge badge = AddBadge(locking, 1);
    // With another environment chosen the badge must not be touched, so play and locked both stay
    // on as they were created, a pairing the component itself does not produce below.
    DataCentre::EnvID = 2;
    StepFrames(1);
    EXPECT_TRUE(badge.play->activeSelf());  // left as they are
    EXPECT_TRUE(badge.locked->activeSelf());

    DataCentre::EnvID = 1;
    StepFrames(1);
    EXPECT_FALSE(badge.play->activeSelf());
    EXPECT_TRUE(badge.locked->activeSelf());
    // The button id is used directly as the array index, so id 1 belongs to the second flag.
    DataCentre::UnlockLevels1.at(1) = true;
    StepFrames(1);
    EXPECT_TRUE(badge.play->activeSelf());
    EXPECT_FALSE(badge.locked->activeSelf());
}

TEST_F(BadgeTest, BadgeIndexesOutsideTheirArrayAreLoggedOnceAndLeftAlone) {
    DataCentre::EnvID = 1;
    auto& level = Child("Level").AddComponent<game::LevelLocking>();
    Badge levelBadge = AddBadge(level, 10);
    auto& env = Child("Env").AddComponent<game::EnvironmentLocking>();
    Badge envBadge = AddBadge(env, -1);
    // Both components run in each of the five frames, so logging every time would give ten errors.
    // One per badge gives the expected two.
    StepFrames(5);
    EXPECT_EQ(Log::ErrorCount(), 2u);
    EXPECT_TRUE(levelBadge.play->activeSelf());
    EXPECT_TRUE(levelBadge.locked->activeSelf());
    // The info object stays off because a bad index stops the update before anything is switched.
    EXPECT_FALSE(envBadge.info->activeSelf());
}

}  // namespace
