#pragma once
// The player's weapon rig: the inventory on the player, the shop's nine weapons (three pistols,
// three shotguns, three rocket launchers) under the camera, the shared ray firer, the grenade
// and knife hands, and the HUD's crosshair.

#include <string>

#include "engine/core/engine.h"
#include "engine/render/mesh_renderer.h"

namespace game {

class HudMenuController;
class weaponselector;

// The layer the player's body lives on; the player's own shots leave it out.
inline constexpr int kLayerPlayer = 8;

// Builds the rig under `camera` and the inventory on `player`; `hud` shows its texts and
// crosshair (may be null).
// A coloured primitive under `parent`, placed in its local space: the pieces of view models and
// small props. It casts no shadow.
engine::GameObject& ModelPiece(engine::Engine& e, engine::PrimitiveType type,
                               const std::string& name, engine::GameObject& parent,
                               engine::Vector3 local, engine::Vector3 scale, engine::Color color,
                               engine::Vector3 euler = {});

weaponselector& BuildPlayerRig(engine::Engine& e, engine::GameObject& player,
                               engine::GameObject& camera, HudMenuController* hud);

}  // namespace game
