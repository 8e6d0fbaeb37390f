#pragma once
// The level's pickups: ammunition boxes, grenades and weapons standing in the yard.

#include <vector>

#include "engine/core/engine.h"
#include "game/scenes/level_layout.h"

namespace game {

// Places one trigger volume with a model per entry; an unknown kind is logged and skipped.
// Build them after the player: each finds the player's inventory by name before its first frame.
void PlacePickups(engine::Engine& e, const std::vector<LayoutPickup>& pickups);

}  // namespace game
