#pragma once
// The main menu, the exit confirmation and the plain quit button.

#include "engine/core/engine.h"
#include "game/flow/menu_controller.h"

namespace engine {
class Text;
}  // namespace engine

namespace game {

// The bottom of the menu stack: balances, play, the weapon shop, store links and quit. Its own
// per-frame step replaces the base's, so the Back key does nothing here.
class MainMenuController : public IMenuController {
  public:
    engine::Ref<engine::GameObject> WeaponSelectionPanel;  // the weapon shop's object
    engine::Ref<engine::Text> totalCoins;
    engine::Ref<engine::Text> totalDiamonds;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Chooses the first environment, saves, then asks for an interstitial.
    void PlayClickAd();
    // Starts the 1-based level in "MyGameScene" behind the loading screen.
    void LoadLevel(int levelNumber);
    void WeaponSelectionButton();
    void RateUs();
    void More();
    void OpenShooting();
    void OpenVelora();
    void PrivacyPolicy();
    void Exit();  // quits at once, without confirmation
};

// "Do you want to quit?": Yes quits; the Back key returns to the previous screen.
class ExitMenuController : public IMenuController {
  public:
    void YesButton();
};

// A plain quit button.
class TopScript : public engine::Behaviour {
  public:
    void Exit();
};

}  // namespace game
