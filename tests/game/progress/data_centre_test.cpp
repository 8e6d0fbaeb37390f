/*
 * Checks that game progress, held in static DataCentre fields, reaches the preference file and
 * comes back unchanged. Tests change the fields directly, call Save or Load, then compare either
 * the fields, through Snapshot, or the file text, through KeysAndKindsOf and SaveOrder. Because
 * fields and store are shared static state, the order of calls matters: a restart is played by
 * saving, calling ForgetEverything and then loading. The last test stands apart and covers the
 * clamped integer addition.
 */
#include "game/progress/data_centre.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "game/progress/preference_file.h"
#include "progress_fixture.h"

namespace {

using game::DataCentre;
using game::PreferenceFile;
using game::SavedField;

using DataCentreTest = progress_testing::ProgressTest;

// Every saved value as text, in Save order: "Coins=500", "UnlockPistol1=0", ...
std::vector<std::string> Snapshot() {
    std::vector<std::string> values;
    // Each SavedField holds a typed pointer to its first element and a length, so plain fields and
    // arrays go through the same loop. An array element adds its index to the key; a plain field
    // keeps its bare name.
    for (const SavedField& field : DataCentre::SavedFields()) {
        for (std::size_t i = 0; i < field.length; ++i) {
            std::string key(field.name);
            if (field.isArray) key += std::to_string(i);
            std::visit(
                [&](auto* first) {
                    using T = std::remove_pointer_t<decltype(first)>;
                    // The branches must be chosen at compile time, since std::to_string has no
                    // overload for std::string. Bools fall to the last branch and print as 0 or 1.
                    if constexpr (std::is_same_v<T, std::string>) {
                        values.push_back(key + "=" + first[i]);
                    } else if constexpr (std::is_same_v<T, float>) {
                        values.push_back(key + "=" + engine::FormatFloat(first[i]));
                    } else {
                        values.push_back(key + "=" + std::to_string(first[i]));
                    }
                },
                field.first);
        }
    }
    return values;
}

// The keys of a written file in their order, each with its kind name.
std::vector<std::string> KeysAndKindsOf(const std::string& line) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < line.size()) {
        std::size_t end = line.find(" ; ", start);
        // The last entry has no separator after it. For "Coins : 42 : System.Int32\n", 26
        // characters long, end becomes 25, which keeps the line feed out of the kind; start then
        // becomes 28 and the loop ends.
        if (end == std::string::npos) end = line.size() - 1;  // before the line feed
        std::string piece = line.substr(start, end - start);
        // The key ends at the first " : " and the kind starts after the last one, so a value that
        // itself holds " : " does not disturb either. A value holding " ; " would be cut in two,
        // so the tests must not store one.
        std::string key = piece.substr(0, piece.find(" : "));
        std::string kind = piece.substr(piece.rfind(" : ") + 3);
        result.push_back(key + " " + kind);
        start = end + 3;
    }
    return result;
}

// The expected file layout, written out by hand instead of taken from SavedFields, so that a field
// dropped, renamed or moved there makes the comparison fail. A newly saved field has to be added
// here at its place in the order.
std::vector<std::string> SaveOrder() {
    std::vector<std::string> keys = {
        "Coins System.Int32",
        "RateID System.Int32",
        "EnvID System.Int32",
        "Diamonds System.Int32",
        "isTutorialWatched System.Boolean",
        "MUSIC System.Single",
        "SOUND System.Single",
        "AUTOFIRING System.Boolean",
        "OneTimePopupCoins System.Int32",
        "OneTimeTotalCoins System.Int32",
        "OneTimePopupDiamonds System.Int32",
        "OneTimeTotalDiamonds System.Int32",
        "CutSceneShown System.Boolean",
        "Score System.Int32",
    };
    // These eight keys count from 1, while the array keys below count from 0.
    for (int i = 1; i <= 8; ++i)
        keys.push_back("LastDateAd" + std::to_string(i) + " System.String");
    // The tag itself ends in 1, so index 0 gives "UnlockLevels10" and index 9 gives
    // "UnlockLevels19".
    for (int i = 0; i < 10; ++i)
        keys.push_back("UnlockLevels1" + std::to_string(i) + " System.Boolean");
    for (int i = 0; i < 4; ++i)
        keys.push_back("UnlockEnvironment" + std::to_string(i) + " System.Boolean");
    for (const char* tag : {"UnlockPistol", "PistolEquiped", "UnlockShotGun", "ShotGunEquiped",
                            "UnlockRocketLauncher", "RocketLauncherEquiped"}) {
        for (int i = 0; i < 3; ++i) keys.push_back(tag + std::to_string(i) + " System.Int32");
    }
    return keys;
}

TEST_F(DataCentreTest, StartsWithTheInitialValues) {
    EXPECT_EQ(DataCentre::Coins, 500);
    EXPECT_EQ(DataCentre::Diamonds, 10);
    EXPECT_EQ(DataCentre::EnvID, 0);
    EXPECT_EQ(DataCentre::CurrentLevel, 0);
    EXPECT_EQ(DataCentre::OneTimeTotalCoins, 5);
    EXPECT_EQ(DataCentre::OneTimePopupDiamonds, 1);
    EXPECT_EQ(DataCentre::MAX_LIVES, 5);
    EXPECT_EQ(DataCentre::UnlockLevels1, (std::array<bool, 10>{true, false, false, false, false,
                                                               false, false, false, false, false}));
    EXPECT_EQ(DataCentre::UnlockEnvironment, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(DataCentre::LevelCompleteDollars01.at(9), 4500);
    EXPECT_EQ(DataCentre::LevelCompleteDiamonds01.at(4), 12);
    EXPECT_EQ(DataCentre::totalGameTime.at(3), 120);
    EXPECT_EQ(DataCentre::totalLevelsZomies.at(9), 45);
    EXPECT_EQ(DataCentre::UnlockPistol, (std::array<int, 3>{1, 0, 0}));
    EXPECT_EQ(DataCentre::PistolEquiped, (std::array<int, 3>{1, 0, 0}));
    EXPECT_EQ(DataCentre::ShotGunPrice, (std::array<int, 3>{2000, 2500, 3000}));
    EXPECT_EQ(DataCentre::UnlockRocketLauncher, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(DataCentre::RocketLauncherPrice, (std::array<int, 3>{25, 30, 35}));
    EXPECT_EQ(DataCentre::MUSIC, 1.0f);
    EXPECT_EQ(DataCentre::SOUND, 1.0f);
    EXPECT_TRUE(DataCentre::AUTOFIRING);
    EXPECT_FALSE(DataCentre::CutSceneShown);
    EXPECT_FALSE(DataCentre::isTutorialWatched);
    EXPECT_TRUE(DataCentre::LastDateAd8.empty());

    // One saved and one unsaved field are changed, to show that the reset covers both sorts.
    DataCentre::Coins = 1;
    DataCentre::PistolPrice.at(2) = 7;
    DataCentre::ResetToInitialValues();
    EXPECT_EQ(DataCentre::Coins, 500);
    EXPECT_EQ(DataCentre::PistolPrice.at(2), 2000);
}

TEST_F(DataCentreTest, SaveWritesEveryKeyInOrderAndNothingElse) {
    DataCentre::Save();
    // No Flush is needed before reading: Save writes the file itself, unlike Load.
    const std::string text = ReadPrefFile();
    EXPECT_EQ(KeysAndKindsOf(text), SaveOrder());
    EXPECT_NE(text.find("UnlockLevels10 : True : System.Boolean"), std::string::npos);
    for (int i = 1; i <= 9; ++i) {
        EXPECT_NE(text.find("UnlockLevels1" + std::to_string(i) + " : False : System.Boolean"),
                  std::string::npos);
    }
}

TEST_F(DataCentreTest, LoadReadsTheScoreAfterTheTutorialFlag) {
    DataCentre::Load();  // a fresh store adds every key in the order Load reads them
    PreferenceFile::Flush();
    std::vector<std::string> expected = SaveOrder();
    auto score = std::find(expected.begin(), expected.end(), "Score System.Int32");
    expected.erase(score);
    // Score moves to index 5, right behind isTutorialWatched at index 4. Erasing it from further
    // back leaves the first five entries in place, and begin() is taken again because erase
    // invalidates iterators.
    expected.insert(expected.begin() + 5, "Score System.Int32");
    EXPECT_EQ(KeysAndKindsOf(ReadPrefFile()), expected);
}

TEST_F(DataCentreTest, AFreshLoadKeepsTheInitialValues) {
    const std::vector<std::string> initial = Snapshot();
    DataCentre::Load();
    EXPECT_EQ(Snapshot(), initial);
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(prefPath())) << "Load does not flush";
}

TEST_F(DataCentreTest, LevelFlagsUseTheTagAndTheIndexAsKey) {
    DataCentre::UnlockLevels1.at(9) = true;
    DataCentre::UnlockLevels1.at(1) = true;
    DataCentre::UnlockEnvironment.at(3) = true;
    DataCentre::Save();
    // Each default is the opposite of the expected answer, so a missing key fails the test instead
    // of passing by its default.
    EXPECT_TRUE(PreferenceFile::GetBool("UnlockLevels19", false));
    EXPECT_TRUE(PreferenceFile::GetBool("UnlockLevels11", false));
    EXPECT_FALSE(PreferenceFile::GetBool("UnlockLevels12", true));
    EXPECT_TRUE(PreferenceFile::GetBool("UnlockEnvironment3", false));
}

TEST_F(DataCentreTest, LoadGivesBackWhatSaveWrote) {
    DataCentre::Coins = 1234;
    DataCentre::Diamonds = 7;
    DataCentre::Save();
    // Other values go in between, so the final checks pass only if Load really restores the saved
    // ones.
    DataCentre::Coins = 1;
    DataCentre::Diamonds = 2;
    DataCentre::Load();
    EXPECT_EQ(DataCentre::Coins, 1234);
    EXPECT_EQ(DataCentre::Diamonds, 7);
}

TEST_F(DataCentreTest, EverySavedFieldSurvivesARestart) {
    // n goes up with each element, so neighbouring values differ and a mix-up of keys or indexes
    // shows.
    int n = 2;
    for (const SavedField& field : DataCentre::SavedFields()) {
        for (std::size_t i = 0; i < field.length; ++i, ++n) {
            std::visit(
                [&](auto* first) {
                    using T = std::remove_pointer_t<decltype(first)>;
                    if constexpr (std::is_same_v<T, std::string>) {
                        // The semicolon without spaces around it checks that part of the entry
                        // separator inside a value does not split the entry.
                        first[i] =
                            "2024-05-0" + std::to_string(n % 9) + " 10:3" + ";" + std::to_string(n);
                    } else if constexpr (std::is_same_v<T, float>) {
                        // Multiples of 0.125 are exact in binary, so a difference after loading
                        // cannot come from rounding. The results run from 0 to 0.875.
                        first[i] = 0.125f * static_cast<float>(n % 8);
                    } else if constexpr (std::is_same_v<T, bool>) {
                        first[i] = !first[i];
                    } else {
                        // A field with a maximum of 1 or less is flipped between 0 and 1 to stay
                        // in range. Others get a large negative number, for example -2000 for n =
                        // 2, which also tests the sign.
                        first[i] = field.maximum <= 1.0 ? 1 - first[i] : -n * 1000;
                    }
                },
                field.first);
        }
    }
    const std::vector<std::string> saved = Snapshot();
    DataCentre::Save();

    ForgetEverything();  // the next run
    // Guards the comparison below: if the fields still held the saved values, it would pass even
    // with a Load that did nothing.
    ASSERT_NE(Snapshot(), saved);
    DataCentre::Load();
    EXPECT_EQ(Snapshot(), saved);
    EXPECT_EQ(ProblemsLogged(), 0);
}

TEST_F(DataCentreTest, AMissingKeyLeavesTheFieldAsItIs) {
    WritePrefFile("Coins : 42 : System.Int32\n");
    // 17 is not the initial value, so this shows that Load falls back to what the field holds at
    // that moment, not to its starting value.
    DataCentre::Score = 17;
    DataCentre::Load();
    EXPECT_EQ(DataCentre::Coins, 42);
    EXPECT_EQ(DataCentre::Score, 17);
    EXPECT_EQ(DataCentre::Diamonds, 10);
}

TEST_F(DataCentreTest, ADamagedValueKeepsTheFieldAndTheNextSaveMendsIt) {
    // Coins has the wrong kind and Diamonds has text that is not a whole number. Score comes after
    // both, to show that a damaged entry does not stop the later ones from loading.
    WritePrefFile(
        "Coins : lots : System.String ; Diamonds : 12x : System.Int32 ; Score : 3 : "
        "System.Int32\n");
    DataCentre::Load();
    EXPECT_EQ(DataCentre::Coins, 500);
    EXPECT_EQ(DataCentre::Diamonds, 10);
    EXPECT_EQ(DataCentre::Score, 3);
    EXPECT_GE(ProblemsLogged(), 2);
    DataCentre::Save();
    const std::string text = ReadPrefFile();
    // The rejected entries are replaced by the values the fields kept, now with the right kind.
    EXPECT_NE(text.find("Coins : 500 : System.Int32"), std::string::npos);
    EXPECT_NE(text.find("Diamonds : 10 : System.Int32"), std::string::npos);
}

TEST_F(DataCentreTest, UnsavedFieldsAreNeverStoredOrRestored) {
    DataCentre::CurrentLevel = 4;
    DataCentre::PistolPrice.at(0) = 1;
    // Several rounds, so that a key added by either call would have the chance to show up in the
    // next one.
    for (int i = 0; i < 3; ++i) {
        DataCentre::Save();
        DataCentre::Load();
    }
    EXPECT_EQ(DataCentre::CurrentLevel, 4);
    EXPECT_EQ(DataCentre::PistolPrice.at(0), 1);
    for (const char* key : {"CurrentLevel", "SelectedWeaponMenu", "MAX_LIVES", "PistolPrice0",
                            "LevelCompleteDollars010", "totalGameTime0"}) {
        EXPECT_FALSE(PreferenceFile::HasKey(key)) << key;
    }
    ForgetEverything();  // the next run
    DataCentre::Load();
    // With nothing stored for these fields, the new run starts from their initial values, not from
    // the 4 and 1 set above.
    EXPECT_EQ(DataCentre::CurrentLevel, 0);
    EXPECT_EQ(DataCentre::PistolPrice.at(0), 1000);
}

// Uses plain TEST because the function is checked through its arguments and result alone, without
// the fixture or the store.
TEST(SaturatingAdd, StopsAtTheEdgesOfTheRange) {
    constexpr int top = std::numeric_limits<int>::max();
    constexpr int bottom = std::numeric_limits<int>::min();
    struct Case {
        int balance, amount, sum;
    };
    // Sums past either end stop there: top - 10 plus 100 gives top, bottom + 5 minus 10 gives
    // bottom. Sums that fit stay exact even from the extremes, as bottom plus top is -1.
    const Case cases[] = {
        {500, 100, 600},          {top - 10, 100, top}, {top, 1, top},
        {top, top, top},          {top, -1, top - 1},   {bottom + 5, -10, bottom},
        {bottom, bottom, bottom}, {bottom, top, -1},    {-3, 2, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::SaturatingAdd(c.balance, c.amount), c.sum)
            << c.balance << " + " << c.amount;
    }
}

}  // namespace
