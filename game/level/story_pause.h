#pragma once
// The story scene's pause. Escape (the gamepad's Start or Back) or the on-screen pause button
// stops the game's time and shows the pause screen; Resume, or Escape again, plays on; Home
// leaves for the main menu. While the story is being driven it asks for the pointer lock, so the
// desktop program plays with the pointer captured and frees it on the pause screen and once the
// story is over, as it does for a gameplay level.

#include "engine/core/engine.h"
#include "game/flow/game_controller.h"

namespace game {

class StoryPause : public GameController {
  public:
    engine::Ref<engine::GameObject> pauseScreen;
    engine::Ref<engine::GameObject> pauseButton;

    void Update() override;
    void OnDisable() override;
    void OnLevelComplete() override;  // the story is over: nothing left to pause

    void Pause();
    void Resume();
    // To the main menu; the end-of-story screen's Home does the same.
    static void Home();

    bool paused() const { return paused_; }

  private:
    bool paused_ = false;
    bool over_ = false;
};

}  // namespace game
