/*
 * Runs the front menu: shows the coin and diamond balances, starts levels, opens the weapon shop
 * and the store links, and quits the application. Enabling the screen loads the progress record
 * before the per-frame step reads the balances from DataCentre. Levels start through the shared
 * MenuManager, and links come from the current service settings.
 */
#include "game/frontend/main_menu.h"

#include "engine/core/application.h"
#include "engine/ui/text.h"
#include "game/flow/menu_manager.h"
#include "game/frontend/screen_helpers.h"
#include "game/progress/data_centre.h"
#include "game/services/leaderboard_service.h"
#include "game/services/service_settings.h"

namespace game {
namespace {

constexpr int kPlaySequence = 0;  // an interstitial if one is loaded
constexpr int kFirstEnvironment = 1;

// Looked up on each press, so a button uses the settings that are current at that moment.
const StoreLinks& Links() {
    return ServiceSettings::Current().links;
}

}  // namespace

void MainMenuController::OnEnable() {
    DataCentre::Load();
    LeaderboardService::SignIn();
    SetSecondBanner(true);
    engine::Time::SetTimeScale(1.0f);
    setPreviousMenu(nullptr);  // the bottom of the menu stack
}

void MainMenuController::OnDisable() {
    SetSecondBanner(false);
}

void MainMenuController::Update() {
    ShowNumber(totalCoins, DataCentre::Coins);
    ShowNumber(totalDiamonds, DataCentre::Diamonds);
}

void MainMenuController::PlayClickAd() {
    DataCentre::EnvID = kFirstEnvironment;
    // Saved before the ad request, so the chosen environment is stored whatever the ad does.
    DataCentre::Save();
    RequestAdSequence(kPlaySequence);
}

void MainMenuController::LoadLevel(int levelNumber) {
    // Level numbers start at 1 and the stored index at 0: level 5 is stored as 4.
    DataCentre::CurrentLevel = levelNumber - 1;
    auto manager = MenuManager::Instance();
    if (!manager) {
        engine::Log::Error("MainMenuController: no MenuManager to load \"MyGameScene\"");
        return;
    }
    manager->LoadScene("MyGameScene");
}

void MainMenuController::WeaponSelectionButton() {
    OpenWeaponShop(WeaponSelectionPanel, *this);
}

void MainMenuController::RateUs() {
    OpenLink(Links().rateUs);
}

void MainMenuController::More() {
    OpenLink(Links().moreGames);
}

void MainMenuController::OpenShooting() {
    OpenLink(Links().shootingGame);
}

void MainMenuController::OpenVelora() {
    OpenLink(Links().veloraGame);
}

void MainMenuController::PrivacyPolicy() {
    OpenLink(Links().privacyPolicy);
}

void MainMenuController::Exit() {
    engine::Application::Quit();
}

void ExitMenuController::YesButton() {
    engine::Application::Quit();
}

void TopScript::Exit() {
    engine::Log::Info("As you wish! :)");
    engine::Application::Quit();
}

}  // namespace game
