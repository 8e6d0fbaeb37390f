#pragma once
// The in-level HUD and the pause screen.

#include "engine/core/engine.h"
#include "game/flow/menu_controller.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class GameMaster;

class HudMenuController : public IMenuController {
  public:
    engine::Ref<IMenuController> LevelComplete;
    engine::Ref<IMenuController> LevelFailed;
    engine::Ref<engine::Image> healthBarImage;
    float _PlayerHealth = 0;
    engine::Ref<engine::Text> HealthText;
    engine::Ref<engine::Text> AmmoText;
    engine::Ref<engine::Text> grenadeText;
    engine::Ref<GameMaster> gameMaster;
    int adddd = 0;  // 1: show the player at the next frame; 2: done

    void OnEnable() override;
    void Update() override;  // replaces the Back key step: the key does nothing during play

    void Pause();
    void OnLevelComplete() override;
    void OnLevelFailed() override;

    MESSAGE_TABLE(HudMenuController, IMenuController, Receiver("Pause", &HudMenuController::Pause),
                  Receiver("ActiveComplete", &HudMenuController::ActiveComplete),
                  Receiver("ActiveFail", &HudMenuController::ActiveFail))

  private:
    void ActiveComplete();
    void ActiveFail();
    void ShowHealth();
};

class PauseMenuController : public IMenuController {
  public:
    engine::Ref<IMenuController> mainMenu;
    engine::Ref<GameMaster> gameMaster;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;  // no Back key on the pause screen

    void Resume();
    void Restart();
    void Menu();
    void Home();

    MESSAGE_TABLE(PauseMenuController, IMenuController,
                  Receiver("Resume", &PauseMenuController::Resume),
                  Receiver("Restart", &PauseMenuController::Restart),
                  Receiver("Menu", &PauseMenuController::Menu),
                  Receiver("Home", &PauseMenuController::Home))
};

// Keeps a link to the HUD of its scene.
class HEalthManager : public engine::Behaviour {
  public:
    engine::Ref<HudMenuController> _hudMenuController;

    void OnEnable() override { FindHud(); }
    void Start() override { FindHud(); }
    void Update() override { FindHud(); }

  private:
    void FindHud();
};

// Loads the gameplay scene of an environment (build index 1..4); other values load nothing.
void LoadGameplaySceneOfEnvironment(int envId);

}  // namespace game
