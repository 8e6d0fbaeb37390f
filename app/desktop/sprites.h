#pragma once
// Where the UI's pictures come from: a sprite or texture name is a PNG in the assets' sprite
// folder (assets/sprites/<name>.png) when there is one, else a picture the program draws itself
// (the shop's weapons, weapon_pictures.h). Names that would leave the folder are refused.

#include <filesystem>
#include <string>
#include <string_view>

#include "app/desktop/surface_textures.h"

namespace app {

// The PNG a sprite name stands for inside `spriteDirectory`; empty when the name is empty or
// would leave the folder (absolute, "..").
std::filesystem::path SpriteFile(const std::filesystem::path& spriteDirectory,
                                 std::string_view name);

// The picture of that name, straight-alpha RGBA with rows bottom to top. False with the reason
// in `problem` when the name is refused, its PNG cannot be read, or there is no picture of it.
bool FindSprite(const std::filesystem::path& spriteDirectory, std::string_view name,
                TextureImage& image, std::string& problem);

// Colour times alpha in every texel, so filtering and mipmaps do not bleed the colour of clear
// texels into the edges.
void PremultiplyAlpha(TextureImage& image);

}  // namespace app
