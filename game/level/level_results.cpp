/*
 * Pays the player when a result screen opens and carries out its buttons. LevelCompleteController
 * takes rewards from the DataCentre tables and unlocks the next step, while LevelCompleteScript
 * draws a random cash gift. Both pay in OnEnable, so enabling a screen again pays again. A
 * finished rewarded video pays through a latch owned by the screen, and every payment is followed
 * by a save. The fail screen and the simpler complete screen stop game time while they are open.
 */
#include "game/level/level_results.h"

#include "engine/core/application.h"
#include "engine/ui/text.h"
#include "game/flow/menu_manager.h"
#include "game/frontend/loading_script.h"
#include "game/frontend/screen_helpers.h"
#include "game/level/hud_menu_controller.h"
#include "game/progress/data_centre.h"
#include "game/services/ad_manager.h"
#include "game/services/leaderboard_service.h"
#include "game/services/review.h"
#include "game/services/service_settings.h"

namespace game {

using engine::Time;

namespace {

// Levels count from 0, so 9 is the tenth.
constexpr int kLastLevel = 9;
constexpr int kSleepNever = -1;

engine::SceneManager& Scenes() {
    return engine::Engine::Current()->scenes();
}

// Leaving a result screen for the main menu.
void GoHome() {
    LoadingScript::Loading_Index = 0;
    if (auto manager = MenuManager::Instance()) manager->SwitchMenuDelay = 4.0f;
    Scenes().LoadScene("MainMenu");
    RequestAdSequence(3);
}

// Takes the screen's own ab by reference: the first call pays 100 coins and sets it to 2, and
// later calls only write the log line.
void PayRewardedVideo(int& latch) {
    if (latch == 1) {
        latch = 2;
        DataCentre::Coins = SaturatingAdd(DataCentre::Coins, 100);
        DataCentre::Save();
    }
    engine::Log::Info("Sample: Event received : Rewarded Video Complete");
}

}  // namespace

void LevelCompleteController::OnEnable() {
    LoadingScript::Loading_Index = 2;
    const int level = DataCentre::CurrentLevel;
    // Only environment 1 has rewards and unlocks here; the others go straight on to the score
    // bonus. The range test also protects the at() calls below.
    if (DataCentre::EnvID == 1 && level >= 0 && level <= kLastLevel) {
        const auto index = static_cast<std::size_t>(level);
        // Finishing level 3 opens entry 4. Level 9 has no next level, so it opens entry 1 of
        // UnlockEnvironment instead.
        if (level < kLastLevel) DataCentre::UnlockLevels1.at(index + 1) = true;
        if (level == kLastLevel) DataCentre::UnlockEnvironment.at(1) = true;
        const int dollars = DataCentre::LevelCompleteDollars01.at(index);
        const int diamonds = DataCentre::LevelCompleteDiamonds01.at(index);
        DataCentre::Coins = SaturatingAdd(DataCentre::Coins, dollars);
        DataCentre::Diamonds = SaturatingAdd(DataCentre::Diamonds, diamonds);
        SetTextIfDifferent(Dollars, "Gifted Level's Cash: " + std::to_string(dollars));
        SetTextIfDifferent(Diamonds, "Gifted Level's Diamonds: " + std::to_string(diamonds));
        // The score shown and posted is the one from before the bonus that is added further down.
        SetTextIfDifferent(Score, "Your Score is: " + std::to_string(DataCentre::Score));
        LeaderboardService::PostScore(DataCentre::Score);
        DataCentre::Save();
    } else if (DataCentre::EnvID == 1) {
        engine::Log::Error("LevelCompleteController: no reward for level " + std::to_string(level));
    }
    SetSecondBanner(true);
    // Grows with the level: a draw of 4 on level 2 adds 4 * 3 * 100 = 1200.
    DataCentre::Score =
        SaturatingAdd(DataCentre::Score, engine::Random::Range(3, 7) * (level + 1) * 100);
    DataCentre::RateID = SaturatingAdd(DataCentre::RateID, 1);
    // Asks for a review at every third completion, when RateID reaches 3, 6, 9 and so on, provided
    // the object has a Review component.
    if (DataCentre::RateID % 3 == 0) {
        if (auto review = GetComponent<Review>()) review->ShowInAppReview();
    }
    DataCentre::Save();
}

void LevelCompleteController::OnDisable() {
    SetSecondBanner(false);
}

void LevelCompleteController::Home() {
    GoHome();
}

void LevelCompleteController::Next() {
    LoadingScript::Loading_Index = 0;
    if (auto manager = MenuManager::Instance()) manager->SwitchMenuDelay = 4.0f;
    if (DataCentre::EnvID == 1 && DataCentre::CurrentLevel <= kLastLevel) {
        if (DataCentre::CurrentLevel < kLastLevel) {
            DataCentre::CurrentLevel += 1;
            Scenes().LoadScene(1);
        }
        if (DataCentre::CurrentLevel == kLastLevel && DataCentre::UnlockLevels1.at(kLastLevel)) {
            Scenes().LoadScene(0);
        }
    }
    if (DataCentre::EnvID == 1) Scenes().LoadScene(1);
}

void LevelCompleteController::Restart() {
    LoadingScript::Loading_Index = 0;
    if (DataCentre::EnvID == 1) Scenes().LoadScene(1);
}

void LevelCompleteController::FreeCash() {
    // Only requests the ad; the coins come from onRewardedVideoCompleted.
    RequestAdSequence(4);
}
void LevelCompleteController::onRewardedVideoCompleted() {
    PayRewardedVideo(ab);
}

void LevelFailController::OnEnable() {
    // Rearms the payout, so each opening of this screen can pay for one video.
    ab = 1;
    Time::SetTimeScale(0);
    LoadingScript::Loading_Index = 2;
    SetSecondBanner(true);
    engine::Application::SetSleepTimeout(kSleepNever);
}

void LevelFailController::OnDisable() {
    SetSecondBanner(false);
    // Restored on disabling, so game time runs again whichever way the screen is left.
    Time::SetTimeScale(1);
}

void LevelFailController::Home() {
    GoHome();
}

void LevelFailController::Restart() {
    LoadingScript::Loading_Index = 0;
    LoadGameplaySceneOfEnvironment(DataCentre::EnvID);
}

void LevelFailController::Menu() {
    Scenes().LoadScene("MainMenu");
    RequestAdSequence(3);
    SwitchNextMenu(mainMenu);
}

void LevelFailController::FreeCash() {
    RequestAdSequence(4);
}
void LevelFailController::More() {
    engine::Application::OpenURL(moreGamesUrl.empty() ? ServiceSettings::Current().links.moreGames
                                                      : moreGamesUrl);
}
void LevelFailController::onRewardedVideoCompleted() {
    PayRewardedVideo(ab);
}

void LevelCompleteScript::OnEnable() {
    // On level 2 the base is 2 * 500 + 500 = 1500, and a draw of 5 makes the gift 7500.
    const int gift = (DataCentre::CurrentLevel * 500 + 500) * engine::Random::Range(4, 8);
    SetTextIfDifferent(totalCash, "Gifted Level Cash: " + std::to_string(gift));
    DataCentre::Coins = SaturatingAdd(DataCentre::Coins, gift);
    DataCentre::Save();
    Time::SetTimeScale(0);
    if (nextButton) nextButton->SetActive(DataCentre::CurrentLevel < kLastLevel);
    engine::Application::SetSleepTimeout(kSleepNever);
}

void LevelCompleteScript::OnDisable() {
    Time::SetTimeScale(1);
}

void LevelCompleteScript::Restart() {
    Scenes().LoadScene(1);
    SwitchPreviousMenu();
}

void LevelCompleteScript::Menu() {
    Scenes().LoadScene(0);
    SwitchNextMenu(mainMenu);
}

void LevelCompleteScript::Next() {
    // Raised before the load because the new scene reads CurrentLevel to choose its markers, spawn
    // points and quota. There is no upper limit here, so it relies on OnEnable hiding nextButton
    // on the last level.
    DataCentre::CurrentLevel += 1;
    Scenes().LoadScene(1);
    SwitchPreviousMenu();
}

}  // namespace game
