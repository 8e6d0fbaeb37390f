#pragma once
// The player's weapon rig: the inventory on the player, the starting pistol and shotgun under
// the camera, the shared ray firer, the grenade hand and the HUD's ammunition texts.

#include "engine/core/engine.h"

namespace game {

class HudMenuController;
class weaponselector;

// The layer the player's body lives on; the player's own shots leave it out.
inline constexpr int kLayerPlayer = 8;

// Builds the rig under `camera` and the inventory on `player`; `hud` shows its texts and
// crosshair (may be null).
weaponselector& BuildPlayerRig(engine::Engine& e, engine::GameObject& player,
                               engine::GameObject& camera, HudMenuController* hud);

}  // namespace game
