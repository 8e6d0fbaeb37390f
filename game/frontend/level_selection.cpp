/*
 * Runs the environment and level screens. Picking an environment stores its number in
 * DataCentre::EnvID; the level screen and the level badges read it to decide whether to act, and
 * LoadLevel puts the chosen level into CurrentLevel before the scene load is handed to
 * MenuManager. The badges and counters poll DataCentre every frame, so a new unlock or balance
 * shows without any notification.
 */
#include "game/frontend/level_selection.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "engine/ui/carousel.h"
#include "engine/ui/text.h"
#include "game/flow/menu_manager.h"
#include "game/frontend/screen_helpers.h"
#include "game/progress/data_centre.h"

namespace game {
namespace {

constexpr int kFirstEnvironment = 1;
constexpr int kLevelSequence = 1;  // an interstitial if one is loaded
constexpr int kBackSequence = 3;   // a rewarded-format video

// A badge whose index is outside its array is logged once and left as it is.
template <class Badge>
std::optional<bool> BadgeUnlock(std::span<const bool> unlocks, const char* arrayName,
                                const Badge& badge, bool& reported) {
    return UnlockFlagAt(unlocks, arrayName, {badge, "buttonID", badge.buttonID},
                        "badge left as it is", &reported);
}

void ShowLockBadge(const engine::Ref<engine::GameObject>& taptoPlay,
                   const engine::Ref<engine::GameObject>& locked, bool unlocked) {
    SetShown(taptoPlay, unlocked);
    SetShown(locked, !unlocked);
}

}  // namespace

void LevelSelectionController::OnEnable() {
    SelectedLevel();
    DataCentre::Load();
    // Counts the unlocked levels and centres the list on that count minus one: with 3 unlocked,
    // index 2, which is the newest level as long as levels are unlocked in order.
    CurrentInt = static_cast<int>(
        std::count(DataCentre::UnlockLevels1.begin(), DataCentre::UnlockLevels1.end(), true));
    if (carouselScrollviewHorizontal) {
        carouselScrollviewHorizontal->startCenterIndex = CurrentInt - 1;
    } else {
        engine::Log::Error("LevelSelectionController on '" + gameObject().name() +
                           "': carouselScrollviewHorizontal is not set; the level list opens "
                           "where it stands");
    }
    SetSecondBanner(true);
}

void LevelSelectionController::Start() {
    SelectedLevel();
}

void LevelSelectionController::Update() {
    DataCentre::Load();
    ShowNumber(totalCoins, DataCentre::Coins);
    ShowNumber(totalDiamonds, DataCentre::Diamonds);
    DataCentre::Save();
}

// SelectedLevel never hides the list, so it is hidden here; otherwise it would still be showing
// when the screen is reopened for another environment.
void LevelSelectionController::OnDisable() {
    CurrentInt = 0;
    SetShown(LevelSelection1, false);
    SetSecondBanner(false);
}

void LevelSelectionController::LoadLevel(int levelNumber) {
    // Set before the load starts, so the choice is in place when the gameplay scene comes up.
    DataCentre::CurrentLevel = levelNumber;
    if (DataCentre::EnvID == kFirstEnvironment) Loadlevel();
    if (DataCentre::CurrentLevel >= kFirstLevelWithInterstitial) RequestAdSequence(kLevelSequence);
}

void LevelSelectionController::Loadlevel() {
    auto manager = MenuManager::Instance();
    if (!manager) {
        engine::Log::Error("LevelSelectionController: no MenuManager to load the level");
        return;
    }
    // The int constant selects the build-index overload of LoadScene, not the one taking a name.
    manager->LoadScene(kGameplaySceneOfFirstEnvironment);
}

void LevelSelectionController::SelectedLevel() {
    if (DataCentre::EnvID == kFirstEnvironment) SetShown(LevelSelection1, true);
}

void LevelSelectionController::backAds() {
    RequestAdSequence(kBackSequence);
}

void EnviromentSelectionController::OnEnable() {
    DataCentre::Load();
    SetSecondBanner(true);
}

void EnviromentSelectionController::OnDisable() {
    SetSecondBanner(false);
}

void EnviromentSelectionController::Update() {
    ShowNumber(totalCoins, DataCentre::Coins);
    ShowNumber(totalDiamonds, DataCentre::Diamonds);
}

// Saved at once, since the level screen calls Load when it is enabled and could bring back an
// older choice.
void EnviromentSelectionController::ChooseEnvironment(int envId) {
    DataCentre::EnvID = envId;
    DataCentre::Save();
}

void EnviromentSelectionController::Environment1() {
    ChooseEnvironment(1);
}
void EnviromentSelectionController::Environment2() {
    ChooseEnvironment(2);
}
void EnviromentSelectionController::Environment3() {
    ChooseEnvironment(3);
}
void EnviromentSelectionController::Environment4() {
    ChooseEnvironment(4);
}

void EnviromentSelectionController::WeaponSelectionButton() {
    OpenWeaponShop(WeaponSelectionPanel, *this);
}

void LevelLocking::Update() {
    // Returns before the lookup, so a bad buttonID is reported only while the first environment is
    // chosen.
    if (DataCentre::EnvID != kFirstEnvironment) return;
    const auto unlocked =
        BadgeUnlock(DataCentre::UnlockLevels1, "UnlockLevels1", *this, reportedBadIndex_);
    if (unlocked) ShowLockBadge(TaptoPlay, Locked, *unlocked);
}

void EnvironmentLocking::Update() {
    const auto unlocked =
        BadgeUnlock(DataCentre::UnlockEnvironment, "UnlockEnvironment", *this, reportedBadIndex_);
    // No value means buttonID is outside the array, which is not the same as false: the badges and
    // Info then stay untouched.
    if (!unlocked) return;
    ShowLockBadge(TaptoPlay, Locked, *unlocked);
    SetShown(Info, true);
}

}  // namespace game
