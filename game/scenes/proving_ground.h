#pragma once
// The proving ground: a gameplay scene with dummies, robots, soldiers and wanderers, used to play
// and test a level end to end (start markers, spawner, HUD, pause and result screens).

#include "engine/core/scene.h"

namespace game {

void BuildProvingGround(engine::Engine& e);

}  // namespace game
