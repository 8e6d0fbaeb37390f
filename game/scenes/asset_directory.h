#pragma once
// Where the game's data files (levels, screen layouts, textures, settings) are found.

#include <filesystem>

namespace game {

// The folder holding the game's assets: $SCRAPLINE_ASSET_DIR, else the source tree's assets/.
std::filesystem::path AssetDirectory();

}  // namespace game
