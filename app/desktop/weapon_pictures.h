#pragma once
// The shop's weapons seen from the side, muzzle to the right, drawn in code: light grey shapes
// with a little light and shade on a transparent picture, for the slot's colour to tint. Each
// kind shares its build (a pistol's slide, grip and trigger guard; a shotgun's long barrel,
// pump and stock; a launcher's tube, sight and grip) and each of the three differs in length,
// bulk and details.

#include <array>
#include <optional>
#include <string_view>

#include "app/desktop/surface_textures.h"

namespace app {

// The pictures' names, in shop order: "Pistol1" … "Pistol3", "ShotGun1" …, "RocketLauncher1" ….
const std::array<std::string_view, 9>& WeaponPictureNames();

// Texels of every weapon picture; twice the size the shop shows it at 1280 × 720.
inline constexpr int kWeaponPictureWidth = 512;
inline constexpr int kWeaponPictureHeight = 256;

// The named weapon drawn afresh; nothing when no weapon has that name.
std::optional<TextureImage> DrawWeaponPicture(std::string_view name);

}  // namespace app
