#pragma once
// The scopes' full-screen overlays on the HUD: a dark surround with a clear lens in the middle
// and a reticle, in three styles. Hidden until a scope shows one.

#include <array>

#include "engine/core/engine.h"

namespace game {

class HudMenuController;

struct ScopeOverlays {
    // Thin cross; cross with a centre dot; cross with range marks.
    std::array<engine::GameObject*, 3> styles{};
};

// Built under the HUD, behind its buttons and texts; empty when there is no HUD.
ScopeOverlays BuildScopeOverlays(engine::Engine& e, HudMenuController* hud);

}  // namespace game
