#pragma once
// The proving ground: a gameplay scene with dummies, robots, soldiers and wanderers, used to play
// and test a level end to end (start markers, spawner, HUD, pause and result screens).

#include "engine/core/scene.h"

namespace engine {
class GameObject;
}

namespace game {

void BuildProvingGround(engine::Engine& e);

class HudMenuController;
// The armed first-person player with its camera; `hud` (may be null) shows ammunition.
engine::GameObject& BuildPlayer(engine::Engine& e, HudMenuController* hud);

}  // namespace game
