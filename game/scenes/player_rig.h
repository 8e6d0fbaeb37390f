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
// The held weapons live here: only the rig's weapon camera draws it, over the world, so a gun
// never pokes into a wall the player stands against.
inline constexpr int kLayerWeapon = 9;
inline constexpr const char* kWeaponLayerName = "weapon";
inline constexpr const char* kWeaponCameraName = "WeaponCamera";

// A piece of a view model: `AddPiece` without a shadow.
engine::GameObject& ModelPiece(engine::Engine& e, engine::PrimitiveType type,
                               const std::string& name, engine::GameObject& parent,
                               engine::Vector3 local, engine::Vector3 scale, engine::Color color,
                               engine::Vector3 euler = {});

// Builds the rig under `camera` and the inventory on `player`; `hud` shows its texts and
// crosshair (may be null). The camera's own view leaves the weapon layer to the rig's weapon
// camera ("WeaponCamera", a child drawn after it that clears only depth).
weaponselector& BuildPlayerRig(engine::Engine& e, engine::GameObject& player,
                               engine::GameObject& camera, HudMenuController* hud);

}  // namespace game
