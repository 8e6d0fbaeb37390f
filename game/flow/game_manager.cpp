#include "game/flow/game_manager.h"

namespace game {

void GameManager::LevelStart() {
    Broadcast(&GameController::OnLevelStart, "OnLevelStart");
}
void GameManager::LevelFailed() {
    Broadcast(&GameController::OnLevelFailed, "OnLevelFailed");
}
void GameManager::LevelRestart() {
    Broadcast(&GameController::OnLevelRestart, "OnLevelRestart");
}
void GameManager::LevelRevive() {
    Broadcast(&GameController::OnLevelRevive, "OnLevelRevive");
}
void GameManager::LevelPaused() {
    Broadcast(&GameController::OnLevelPaused, "OnLevelPaused");
}
void GameManager::LevelResume() {
    Broadcast(&GameController::OnLevelResume, "OnLevelResume");
}
void GameManager::LevelComplete() {
    Broadcast(&GameController::OnLevelComplete, "OnLevelComplete");
}
void GameManager::TaskCompleted() {
    Broadcast(&GameController::OnTaskComplete, "OnTaskComplete");
}

void GameManager::Broadcast(Handler handler, const char* handlerName) {
    // The listeners present now: one activated by a handler during the walk waits for the
    // next event. Each handler is its own unit, so one that throws does not silence the rest.
    for (const engine::Ref<GameController>& listener :
         engine().FindObjectsOfType<GameController>()) {
        GameController* target = listener.get();
        if (target == nullptr) continue;
        engine().Guard(target, handlerName, [&] { (target->*handler)(); });
    }
}

}  // namespace game
