#pragma once
// The level's pickups: ammunition boxes, grenades and weapons standing in the yard.

#include <vector>

#include "engine/core/engine.h"
#include "game/scenes/level_map.h"

namespace game {

// Places one trigger volume with a model per entry, numbered through ("AmmoPickup0",
// "GrenadePickup1", ...). Build them after the player: each finds the player's inventory by
// name before its first frame.
void PlacePickups(engine::Engine& e, const std::vector<MapPickup>& pickups);

}  // namespace game
