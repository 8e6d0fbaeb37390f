/*
 * Shows the player's health during play, turns the end of a level into a delayed menu switch, and
 * runs the pause screen. GameMaster reports a win or a loss here, and Invoke later calls
 * ActiveComplete or ActiveFail to open the result menu. The HUD and the pause screen share the
 * global time scale: pausing sets it to 0, while Resume or enabling the HUD sets it back to 1.
 */
#include "game/level/hud_menu_controller.h"

#include "engine/core/application.h"
#include "engine/ui/graphic.h"
#include "game/flow/menu_manager.h"
#include "game/frontend/loading_script.h"
#include "game/level/game_master.h"
#include "game/progress/data_centre.h"
#include "game/services/ad_manager.h"

namespace game {

using engine::Time;

namespace {
constexpr int kSleepNever = -1;
}

void LoadGameplaySceneOfEnvironment(int envId) {
    if (envId >= 1 && envId <= 4) engine::Engine::Current()->scenes().LoadScene(envId);
}

void HudMenuController::OnEnable() {
    // Asks Update to show the player, which Pause may have hidden; the GameMaster may not be found
    // yet at this point.
    adddd = 1;
    // PauseMenuController::Restart loads the scene without touching the time scale, so game time
    // starts running again here.
    Time::SetTimeScale(1);
    if (!gameMaster) gameMaster = engine::FindObjectOfType<GameMaster>();
    if (gameMaster) ShowHealth();
    if (auto ads = AdManager::Instance()) {
        ads->HideBanner();
        ads->HideBanner02();
        ads->HidePrimeBannerRectangle();
    }
    setPreviousMenu(nullptr);
    engine::Application::SetSleepTimeout(kSleepNever);
}

void HudMenuController::Update() {
    if (!gameMaster) gameMaster = engine::FindObjectOfType<GameMaster>();
    if (!gameMaster) return;
    if (adddd == 1) {
        if (gameMaster->player) gameMaster->player->SetActive(true);
        adddd = 2;
    }
    ShowHealth();
}

// Needs a gameMaster, which both callers check first. A health of 75 fills 0.75 of the bar.
void HudMenuController::ShowHealth() {
    _PlayerHealth = gameMaster->healthPlayer;
    if (healthBarImage) healthBarImage->fillAmount = gameMaster->healthPlayer / 100.0f;
}

void HudMenuController::Pause() {
    LoadingScript::Loading_Index = 2;
    Time::SetTimeScale(0);
    // The player stays hidden until OnEnable sets adddd to 1 again, since Update shows it only
    // once per enabling.
    if (gameMaster && gameMaster->player) gameMaster->player->SetActive(false);
}

void HudMenuController::OnLevelComplete() {
    LoadingScript::Loading_Index = 1;
    IMenuController::OnLevelComplete();
    // The string has to match the Receiver entry in the header, as the method is called by name.
    Invoke("ActiveComplete", 2.0f);
}

void HudMenuController::OnLevelFailed() {
    LoadingScript::Loading_Index = 3;
    engine::Log::Info("playyyyyyyyyyyyyyyyyyyyyyyyy");
    IMenuController::OnLevelFailed();
    Invoke("ActiveFail", 0.3f);
}

void HudMenuController::ActiveComplete() {
    SwitchNextMenu(LevelComplete);
}
void HudMenuController::ActiveFail() {
    SwitchNextMenu(LevelFailed);
}

void PauseMenuController::OnEnable() {
    // Stops time here too, so the screen freezes play even when it was not opened through
    // HudMenuController::Pause.
    Time::SetTimeScale(0);
    if (!gameMaster) gameMaster = engine::FindObjectOfType<GameMaster>();
    SetSecondBanner(true);
    engine::Application::SetSleepTimeout(kSleepNever);
}

void PauseMenuController::OnDisable() {
    SetSecondBanner(false);
}

void PauseMenuController::Update() {
    if (!gameMaster) gameMaster = engine::FindObjectOfType<GameMaster>();
}

void PauseMenuController::Resume() {
    LoadingScript::Loading_Index = 0;
    Time::SetTimeScale(1);
    SwitchPreviousMenu();
}

void PauseMenuController::Restart() {
    LoadingScript::Loading_Index = 0;
    LoadGameplaySceneOfEnvironment(DataCentre::EnvID);
}

void PauseMenuController::Menu() {
    engine::Engine::Current()->scenes().LoadScene("MainMenu");
    SwitchNextMenu(mainMenu);
}

void PauseMenuController::Home() {
    LoadingScript::Loading_Index = 0;
    if (auto manager = MenuManager::Instance()) manager->SwitchMenuDelay = 4.0f;
    engine::Engine::Current()->scenes().LoadScene("MainMenu");
    if (auto ads = AdManager::Instance()) ads->ShowSequence(3);
}

void HEalthManager::FindHud() {
    // Tried again from OnEnable, Start and Update because the HUD may appear later; once it is
    // found, the search is skipped.
    if (!_hudMenuController) _hudMenuController = engine::FindObjectOfType<HudMenuController>();
}

}  // namespace game
