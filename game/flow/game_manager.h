#pragma once
// GameManager: the hub that delivers one level event to every GameController on an active
// object. It is not a listener itself, so it never hears what it sends.

#include "game/flow/game_controller.h"
#include "game/flow/singleton.h"

namespace game {

class GameManager : public Singleton<GameManager> {
  public:
    void LevelStart();
    void LevelFailed();
    void LevelRestart();
    void LevelRevive();
    void LevelPaused();
    void LevelResume();
    void LevelComplete();
    void TaskCompleted();  // reaches OnTaskComplete

  private:
    using Handler = void (GameController::*)();
    void Broadcast(Handler handler, const char* handlerName);
};

}  // namespace game
