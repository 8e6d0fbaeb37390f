#pragma once
// The first scene's splash and the small alternative splash behaviours other scene set-ups
// carry. Each one loads the next scene by itself after a fixed wait.

#include "engine/core/engine.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

// The splash: loads the progress record, asks for the banners, keeps the display awake, runs
// the timed bar and loads "MainMenu" in the background after 6 s of real time.
class SplashScript : public engine::Behaviour {
  public:
    static constexpr float kMainMenuWaitSeconds = 6.0f;  // real time

    engine::Ref<engine::Image> slider;  // the bar (a filled image)
    engine::Ref<engine::Text> ProgressText;

    void Start() override;
    void Update() override;

  private:
    engine::Routine LoadMainMenuAfterWait();
};

// Loads build index 1 after 2 s of game time.
class Splash : public engine::Behaviour {
  public:
    static constexpr float kWaitSeconds = 2.0f;  // game time
    void Start() override;

  private:
    engine::Routine LoadAfterWait();
};

// Loads "_MainMenu" at once.
class SplashScriptGeneral : public engine::Behaviour {
  public:
    void Start() override;
};

// Loads "MainMenuNew" at once.
class SplashScriptNew : public engine::Behaviour {
  public:
    void Start() override;
};

// Loads "MainMenu" in the background after 1 s of real time.
class CallingCall : public engine::Behaviour {
  public:
    static constexpr float kWaitSeconds = 1.0f;  // real time
    void Start() override;

  private:
    engine::Routine LoadAfterWait();
};

}  // namespace game
