#pragma once
// The environment and level screens and the lock badges on their entries. Only the first
// environment has playable levels; the others can be chosen and saved.

#include "engine/core/engine.h"
#include "game/flow/menu_controller.h"

namespace engine {
class CarouselScrollViewHorizontal;
class Text;
}  // namespace engine

namespace game {

// The level screen. Its own per-frame step replaces the base's: no Back key here.
class LevelSelectionController : public IMenuController {
  public:
    static constexpr int kGameplaySceneOfFirstEnvironment = 1;  // build index
    static constexpr int kFirstLevelWithInterstitial = 2;

    engine::Ref<engine::GameObject> LevelSelection1;  // the first environment's level list
    engine::Ref<engine::Text> totalCoins;
    engine::Ref<engine::Text> totalDiamonds;
    engine::Ref<engine::CarouselScrollViewHorizontal> carouselScrollviewHorizontal;
    // Unlocked levels counted when the screen was last enabled; 0 while disabled.
    int CurrentInt = 0;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // Plays the 0-based level of the first environment (an interstitial from level index 2).
    void LoadLevel(int levelNumber);
    // Loads the first environment's gameplay scene; CurrentLevel unchanged.
    void Loadlevel();
    // Shows the level list when the first environment is chosen; never hides it.
    void SelectedLevel();
    void backAds();
};

// The environment screen. Its own per-frame step replaces the base's: no Back key here.
class EnviromentSelectionController : public IMenuController {
  public:
    engine::Ref<engine::Text> totalCoins;
    engine::Ref<engine::Text> totalDiamonds;
    engine::Ref<engine::GameObject> WeaponSelectionPanel;  // the weapon shop's object

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Choose environment 1 to 4 and save.
    void Environment1();
    void Environment2();
    void Environment3();
    void Environment4();
    void WeaponSelectionButton();

  private:
    static void ChooseEnvironment(int envId);
};

// On each level entry: TaptoPlay when the level is unlocked, Locked otherwise (first
// environment only; other environments leave the badges as they are).
class LevelLocking : public engine::Behaviour {
  public:
    int buttonID = 0;  // index into DataCentre::UnlockLevels1
    engine::Ref<engine::GameObject> TaptoPlay;
    engine::Ref<engine::GameObject> Locked;

    void Update() override;

  private:
    bool reportedBadIndex_ = false;
};

// On each environment entry: TaptoPlay or Locked by UnlockEnvironment, and always Info.
class EnvironmentLocking : public engine::Behaviour {
  public:
    int buttonID = 0;  // index into DataCentre::UnlockEnvironment
    engine::Ref<engine::GameObject> TaptoPlay;
    engine::Ref<engine::GameObject> Locked;
    engine::Ref<engine::GameObject> Info;

    void Update() override;

  private:
    bool reportedBadIndex_ = false;
};

}  // namespace game
