/*
 * Polls the quit button every frame and loads the restart scene when the "restart" message
 * arrives.
 */
#include "game/util/game_control.h"

#include "engine/core/application.h"

namespace game {

void gamecontrol1::Update() {
    if (engine::Input::GetButtonDown("Quit")) engine::Application::Quit();
}

void gamecontrol1::restart() {
    engine().scenes().LoadScene(kRestartScene);
}

}  // namespace game
