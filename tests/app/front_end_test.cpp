// End to end through the front end, headless from a fresh data directory: the splash leads to
// the main menu, PLAY to the level screen and a level, the level's Home back to the menu; the
// shop sells a pistol that the next level carries; the settings and the exit confirmation.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "level_scripts.h"
#include "support/engine_fixture.h"
#include "support/program_runner.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::ProgramOutcome;
using testing_support::RunScrapline;

// Drives the program from the main menu, shop, settings and levels through short headless scripts,
// and judges each run by its exit code, its printed dump and the saved progress. Play writes the
// script and starts a run, and Progress starts a separate one that only prints the record, so what
// it shows must have reached the disk. Runs within a test share one data directory and build on
// each other, so their order matters. GoogleTest makes a new fixture for each test, so no test
// sees another's coins or settings.
class FrontEndTest : public ::testing::Test {
  protected:
    // The data directory goes at the end because a subcommand such as "progress" has to stay the
    // first word.
    ProgramOutcome Run(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", data().string()});
        return RunScrapline(std::move(args), dir_.path());
    }
    ProgramOutcome Play(const std::string& script) {
        auto path = dir_.path() / "script.txt";
        // The unnamed stream is closed at the end of this statement, so the script is completely
        // written before the program opens it. A second Play in the same test overwrites it.
        std::ofstream(path) << script;
        return Run({"--headless", "--fps", "30", "--dump", "--script", path.string()});
    }
    std::string Progress() { return Run({"progress", "show"}).out; }
    std::filesystem::path data() const { return dir_.path() / "data"; }

    testing_support::TempDir dir_;
};

using testing_support::kToTheFirstLevel;

TEST_F(FrontEndTest, FromTheSplashThroughTheMenuToALevelAndHomeAgain) {
    // The std::string around the first piece is needed, since two character pointers cannot be
    // added. The script ends on the main menu, so the dump describes the menu and not the level.
    ProgramOutcome run =
        Play(std::string(kToTheFirstLevel) + testing_support::kKillTheFirstQuota + R"(
wait-active CompleteHomeButton 10
click CompleteHomeButton
wait-scene MainMenu 5
wait-active MainMenu 5
wait 0.5
expect-no-log "[error]"
)");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The splash went first, the level screen opened through the menu manager.
    EXPECT_LT(run.out.find("Application Path= "), run.out.find("[info] Switch"));
    EXPECT_THAT(run.out, HasSubstr("scene: MainMenu (index 5)\n"));
    EXPECT_THAT(run.out, HasSubstr("== screens\nMainMenu [MainMenuController]\n"));
    // A fresh record holds 500 coins and the won level pays 100, which gives 600 both on the menu
    // and in the record below.
    EXPECT_THAT(run.out, HasSubstr("MainMenuCoins: \"600\"\n"));
    EXPECT_THAT(run.out, HasSubstr("== buttons\nOpenShooting \"SHOOTING\"\n"));
    EXPECT_THAT(run.out, HasSubstr("\nPlayClickAd \"PLAY\"\n"));

    std::string record = Progress();
    EXPECT_THAT(record, HasSubstr("EnvID = 1\n"));
    EXPECT_THAT(record, HasSubstr("Coins = 600\n"));
    EXPECT_THAT(record, HasSubstr("UnlockLevels1[1] = True\n"));
}

TEST_F(FrontEndTest, TheShopSellsAPistolForTheExactBalanceAndTheNextLevelCarriesIt) {
    // This run creates the record before the game starts, so the shop opens with 1500 coins.
    ASSERT_EQ(Run({"progress", "set", "Coins", "1500"}).code, 0);
    ProgramOutcome run = Play(std::string(R"(wait-scene MainMenu 10
click WeaponSelectionButton
wait-active WeaponSelection 2
wait 0.5
click PistolsKind
wait-active PistolPanel 2
wait 0.5
click BuyPistol1
wait-active BuyPopUp_Pistol 2
click YesPistol
wait 2 frames
click Equip_Pistol2
wait 2 frames
click ShopBack
wait 2 frames
)") + kToTheFirstLevel + R"(wait 1
axis CycleWeapons -1 0.05
wait 1.5
expect-no-log "[error]"
)");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_THAT(run.out, HasSubstr("scene: MyGameScene (index 1)\n"));
    // The starting pistol stays in the holster; one weapon back from the shotgun is pistol 1.
    EXPECT_THAT(run.out, HasSubstr("      Pistol (inactive) ["));
    EXPECT_THAT(run.out, HasSubstr("      MachinePistol [Animation, genericShooter"));

    std::string record = Progress();
    // The record begins with Coins. 1500 less the price leaves 0, so a balance exactly equal to
    // the price is enough to buy.
    EXPECT_THAT(record, ::testing::StartsWith("Coins = 0\n"));
    EXPECT_THAT(record, HasSubstr("UnlockPistol[1] = 1\n"));
    // Equip_Pistol2 sets index 1, the same pistol that BuyPistol1 unlocked: the equip buttons
    // count from one, the buy buttons from zero. The two lines are matched as one string, so index
    // 0 must be off as well.
    EXPECT_THAT(record, HasSubstr("PistolEquiped[0] = 0\nPistolEquiped[1] = 1\n"));
}

TEST_F(FrontEndTest, SettingsStoreTheVolumesAndBackGoesToTheMainMenu) {
    // One volume is set on the Settings screen and the other on AudioSettings beneath it. The way
    // back uses a button first and then the Escape key, so both are covered.
    ProgramOutcome run = Play(R"(wait-scene MainMenu 10
click Settings
wait-active Settings 3
scrollbar SoundScrollbar 0.25
click SliderSettings
wait-active AudioSettings 3
wait 2 frames
slider Music 0.5
click audioback
wait-active Settings 3
key Escape
wait-active MainMenu 3
wait 1.5
)");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("== screens\nMainMenu [MainMenuController]\n"));
    std::string record = Progress();
    EXPECT_THAT(record, HasSubstr("SOUND = 0.25\n"));
    EXPECT_THAT(record, HasSubstr("MUSIC = 0.5\n"));
}

TEST_F(FrontEndTest, ExitAsksFirstAndYesQuits) {
    ProgramOutcome kept = Play(R"(wait-scene MainMenu 10
click Exit
wait-active ExitMenu 3
click ExitNo
wait 1.5
)");
    EXPECT_EQ(kept.code, 0) << kept.err;
    // The confirmation is an overlay: the main menu stays up beneath it and comes back.
    EXPECT_THAT(kept.out, HasSubstr("== screens\nMainMenu [MainMenuController]\ntop of stack: "
                                    "MainMenu [MainMenuController]\n"));

    // The long last wait is what tells a quit from a click that did nothing: without the quit, the
    // printed time would be about five seconds later.
    ProgramOutcome quit = Play(R"(wait-scene MainMenu 10
click Exit
wait-active YesButton 3
click YesButton
wait 5
)");
    EXPECT_EQ(quit.code, 0) << quit.err;
    EXPECT_THAT(quit.out, HasSubstr("time: 7."));  // stopped long before the script's end
}

TEST_F(FrontEndTest, EverySceneOfTheBuildListStartsByNameAndByIndex) {
    // A name's position here is its expected index, so the order must follow the build list:
    // MainMenu, for example, is sixth and has index 5.
    const std::vector<std::string> names = {"Splash",    "MyGameScene", "DesertOutpost",
                                            "SnowBase",  "NightCity",   "MainMenu",
                                            "_MainMenu", "MainMenuNew", "ProvingGround"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string expected = "scene: " + names[i] + " (index " + std::to_string(i) + ")\n";
        for (const std::string& scene : {names[i], std::to_string(i)}) {
            SCOPED_TRACE(scene);
            ProgramOutcome run = Run({"--headless", "--seconds", "0.1", "--scene", scene});
            EXPECT_EQ(run.code, 0) << run.err;
            // The "scene: " in front keeps MainMenu from matching inside _MainMenu.
            EXPECT_THAT(run.out, HasSubstr(expected));
            EXPECT_THAT(run.out, Not(HasSubstr("[error]")));
        }
    }
}

}  // namespace
