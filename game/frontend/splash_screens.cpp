/*
 * Moves the game on from an opening scene. Three behaviours start a routine that waits and then
 * loads, while two load directly in Start. Waiting suspends only the routine, so the splash bar
 * keeps moving in Update.
 */
#include "game/frontend/splash_screens.h"

#include "engine/core/application.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/frontend/screen_helpers.h"
#include "game/progress/data_centre.h"

namespace game {
namespace {

constexpr int kSleepNever = -1;
// A position in the build's scene list, so reordering that list changes the target.
constexpr int kSplashTargetBuildIndex = 1;

}  // namespace

void SplashScript::Start() {
    StartCoroutine(LoadMainMenuAfterWait());
    DataCentre::Load();
    SetLoadingBanners(true);
    engine::Log::Info("Application Path= " + engine::Application::persistentDataPath().string());
    engine::Application::SetSleepTimeout(kSleepNever);
}

void SplashScript::Update() {
    // At normal game speed the bar gains about 0.6 during the 6-second wait.
    StepProgressBar(slider.get(), ProgressText.get(), engine::Time::deltaTime());
}

engine::Routine SplashScript::LoadMainMenuAfterWait() {
    co_await engine::RealSeconds(kMainMenuWaitSeconds);
    engine().scenes().LoadSceneAsync("MainMenu");
}

void Splash::Start() {
    StartCoroutine(LoadAfterWait());
}

engine::Routine Splash::LoadAfterWait() {
    // Game time, so a changed time scale stretches or shortens this wait, unlike the real-time
    // ones.
    co_await engine::Seconds(kWaitSeconds);
    engine().scenes().LoadScene(kSplashTargetBuildIndex);
}

void SplashScriptGeneral::Start() {
    engine().scenes().LoadScene("_MainMenu");
}

void SplashScriptNew::Start() {
    engine().scenes().LoadScene("MainMenuNew");
}

void CallingCall::Start() {
    StartCoroutine(LoadAfterWait());
}

engine::Routine CallingCall::LoadAfterWait() {
    co_await engine::RealSeconds(kWaitSeconds);
    engine().scenes().LoadSceneAsync("MainMenu");
}

}  // namespace game
