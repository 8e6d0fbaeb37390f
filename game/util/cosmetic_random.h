#pragma once
// Random numbers for looks and sounds only (flicker offsets, which clip a prop plays). They come
// from a generator of their own, so that props never change what the game's own draws give:
// the enemies a level spawns stay the same whatever lamps and crates the map holds.

#include "engine/core/engine.h"

namespace game {

// The cosmetic generator of the current engine.
engine::RandomGenerator& CosmeticRandom();

}  // namespace game
