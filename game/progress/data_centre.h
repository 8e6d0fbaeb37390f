#pragma once
// DataCentre: the game's whole persistent state and its per-level tables, as static fields that
// screens and level scripts read and write directly. Save() copies the saved fields into the
// preference file and flushes it; Load() reads them back, keeping a field's value when its key
// is missing.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/component.h"

namespace game {

// One saved field: its name (which is also its key, or its key prefix for an array), where it
// lives and how many elements it has. Array element i is stored under name + i.
struct SavedField {
    enum class Kind { Int, Float, Bool, String };

    std::string_view name;
    std::variant<int*, float*, bool*, std::string*> first;  // the value, or element 0
    std::size_t length = 1;
    bool isArray = false;
    // Values the game accepts (integers and floats); checked by tools that edit the record.
    double minimum = -2147483648.0;
    double maximum = 2147483647.0;

    Kind kind() const { return static_cast<Kind>(first.index()); }
};

// balance + amount, held at the edge of the 32-bit range instead of wrapping past it: a
// balance or score that has grown huge must not turn negative.
int SaturatingAdd(int balance, int amount);

// Every field of DataCentre with its initial value. DataCentre's public names refer into one
// instance, so the initial values are written once and ResetToInitialValues() restores them.
struct DataCentreRecord {
    int CurrentLevel = 0;
    int SelectedWeaponMenu = 0;
    int Score = 0;
    int OneTimeTotalCoins = 5;
    int OneTimePopupCoins = 5;
    int OneTimeTotalDiamonds = 1;
    int OneTimePopupDiamonds = 1;
    int MAX_LIVES = 5;
    int Coins = 500;
    int RateID = 0;
    int Diamonds = 10;
    std::array<bool, 10> UnlockLevels1{true,  false, false, false, false,
                                       false, false, false, false, false};
    std::array<int, 10> LevelCompleteDollars01{100,  150,  250,  300,  500,
                                               1000, 3000, 3500, 4000, 4500};
    std::array<int, 10> LevelCompleteDiamonds01{2, 3, 5, 7, 12, 15, 20, 24, 29, 35};
    int EnvID = 0;
    std::array<bool, 4> UnlockEnvironment{true, false, false, false};
    std::array<int, 10> totalGameTime{60, 80, 100, 120, 130, 150, 160, 180, 200, 220};
    std::array<int, 10> totalLevelsZomies{2, 5, 7, 15, 22, 26, 33, 39, 40, 45};
    bool isTutorialWatched = false;
    float MUSIC = 1.0f;
    float SOUND = 1.0f;
    bool AUTOFIRING = true;
    bool CutSceneShown = false;
    std::string LastDateAd1, LastDateAd2, LastDateAd3, LastDateAd4;
    std::string LastDateAd5, LastDateAd6, LastDateAd7, LastDateAd8;
    std::array<int, 3> UnlockPistol{1, 0, 0};
    std::array<int, 3> PistolPrice{1000, 1500, 2000};
    std::array<int, 3> PistolEquiped{1, 0, 0};
    std::array<int, 3> UnlockShotGun{1, 0, 0};
    std::array<int, 3> ShotGunPrice{2000, 2500, 3000};
    std::array<int, 3> ShotGunEquiped{1, 0, 0};
    std::array<int, 3> UnlockRocketLauncher{0, 0, 0};
    std::array<int, 3> RocketLauncherPrice{25, 30, 35};
    std::array<int, 3> RocketLauncherEquiped{0, 0, 0};
};

class DataCentre : public engine::Behaviour {
  private:
    static inline DataCentreRecord record_{};

  public:
    static inline int& CurrentLevel = record_.CurrentLevel;
    static inline int& SelectedWeaponMenu = record_.SelectedWeaponMenu;
    static inline int& Score = record_.Score;
    static inline int& OneTimeTotalCoins = record_.OneTimeTotalCoins;
    static inline int& OneTimePopupCoins = record_.OneTimePopupCoins;
    static inline int& OneTimeTotalDiamonds = record_.OneTimeTotalDiamonds;
    static inline int& OneTimePopupDiamonds = record_.OneTimePopupDiamonds;
    static inline int& MAX_LIVES = record_.MAX_LIVES;
    static inline int& Coins = record_.Coins;
    static inline int& RateID = record_.RateID;
    static inline int& Diamonds = record_.Diamonds;
    static inline std::array<bool, 10>& UnlockLevels1 = record_.UnlockLevels1;
    static inline std::array<int, 10>& LevelCompleteDollars01 = record_.LevelCompleteDollars01;
    static inline std::array<int, 10>& LevelCompleteDiamonds01 = record_.LevelCompleteDiamonds01;
    static inline int& EnvID = record_.EnvID;
    static inline std::array<bool, 4>& UnlockEnvironment = record_.UnlockEnvironment;
    static inline std::array<int, 10>& totalGameTime = record_.totalGameTime;
    static inline std::array<int, 10>& totalLevelsZomies = record_.totalLevelsZomies;
    static inline bool& isTutorialWatched = record_.isTutorialWatched;
    static inline float& MUSIC = record_.MUSIC;
    static inline float& SOUND = record_.SOUND;
    static inline bool& AUTOFIRING = record_.AUTOFIRING;
    static inline bool& CutSceneShown = record_.CutSceneShown;
    static inline std::string& LastDateAd1 = record_.LastDateAd1;
    static inline std::string& LastDateAd2 = record_.LastDateAd2;
    static inline std::string& LastDateAd3 = record_.LastDateAd3;
    static inline std::string& LastDateAd4 = record_.LastDateAd4;
    static inline std::string& LastDateAd5 = record_.LastDateAd5;
    static inline std::string& LastDateAd6 = record_.LastDateAd6;
    static inline std::string& LastDateAd7 = record_.LastDateAd7;
    static inline std::string& LastDateAd8 = record_.LastDateAd8;
    static inline std::array<int, 3>& UnlockPistol = record_.UnlockPistol;
    static inline std::array<int, 3>& PistolPrice = record_.PistolPrice;
    static inline std::array<int, 3>& PistolEquiped = record_.PistolEquiped;
    static inline std::array<int, 3>& UnlockShotGun = record_.UnlockShotGun;
    static inline std::array<int, 3>& ShotGunPrice = record_.ShotGunPrice;
    static inline std::array<int, 3>& ShotGunEquiped = record_.ShotGunEquiped;
    static inline std::array<int, 3>& UnlockRocketLauncher = record_.UnlockRocketLauncher;
    static inline std::array<int, 3>& RocketLauncherPrice = record_.RocketLauncherPrice;
    static inline std::array<int, 3>& RocketLauncherEquiped = record_.RocketLauncherEquiped;

    // Writes every saved field into the preference file, then flushes it.
    static void Save();
    // Reads every saved field back; a missing key leaves the field as it is. Does not flush.
    static void Load();

    // Every field, saved or not, back to its initial value (tests; the progress command).
    static void ResetToInitialValues();

    // The saved fields, in the order Save() writes them.
    static std::span<const SavedField> SavedFields();

  private:
    static void SaveArray(std::span<const bool> array, std::string_view tag);
    static void SaveArray(std::span<const int> array, std::string_view tag);
    static void SaveArray(std::span<const float> array, std::string_view tag);
    static void SaveArray(std::span<const std::string> array, std::string_view tag);
    static void LoadArray(std::span<bool> array, std::string_view tag);
    static void LoadArray(std::span<int> array, std::string_view tag);
    static void LoadArray(std::span<float> array, std::string_view tag);
    static void LoadArray(std::span<std::string> array, std::string_view tag);

    static void SaveField(const SavedField& field);
    static void LoadField(const SavedField& field);
};

}  // namespace game
