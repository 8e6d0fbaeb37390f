/*
 * Picks the asset folder afresh on each call, treating an empty environment variable as unset.
 */
#include "game/scenes/asset_directory.h"

#include <cstdlib>

namespace game {

std::filesystem::path AssetDirectory() {
    if (const char* dir = std::getenv("SCRAPLINE_ASSET_DIR"); dir != nullptr && dir[0] != '\0')
        return dir;
    return SCRAPLINE_ASSET_DIR;
}

}  // namespace game
