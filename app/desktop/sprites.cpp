/*
 * Picks the source of a sprite's pixels in a fixed order: the name must resolve to a path inside
 * the folder, then a file there wins, then a picture drawn in code, and failing both the caller
 * gets a reason.
 */
#include "app/desktop/sprites.h"

#include <optional>
#include <system_error>

#include "app/desktop/weapon_pictures.h"

namespace app {

std::filesystem::path SpriteFile(const std::filesystem::path& spriteDirectory,
                                 std::string_view name) {
    if (name.empty()) return {};
    return TextureFile(spriteDirectory, std::string(name) + ".png");
}

bool FindSprite(const std::filesystem::path& spriteDirectory, std::string_view name,
                TextureImage& image, std::string& problem) {
    const std::filesystem::path file = SpriteFile(spriteDirectory, name);
    if (file.empty()) {
        problem = "the sprite name '" + std::string(name) + "' leaves the sprite folder";
        return false;
    }
    std::error_code ec;
    // A file that exists but fails to decode is reported as a failure and does not fall back to
    // the drawn picture. With `ec` a filesystem error counts as no file instead of throwing.
    if (std::filesystem::is_regular_file(file, ec)) return LoadTextureImage(file, image, problem);
    if (std::optional<TextureImage> drawn = DrawWeaponPicture(name)) {
        image = std::move(*drawn);
        return true;
    }
    problem = "there is no sprite '" + std::string(name) + "' (no " + file.string() +
              " and none drawn by the game)";
    return false;
}

void PremultiplyAlpha(TextureImage& image) {
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const unsigned alpha = image.rgba[i + 3];
        // Adding 127 rounds to nearest: colour 3 at alpha 128 gives (384 + 127) / 255 = 2, not 1.
        for (std::size_t c = 0; c < 3; ++c)
            image.rgba[i + c] = static_cast<std::uint8_t>((image.rgba[i + c] * alpha + 127) / 255);
    }
}

}  // namespace app
