#pragma once
// Surface textures: a detail pattern for each kind of material, generated at start-up (there is
// no art for most of the game), or an image under assets/textures/ when a material names one.
// A pattern is grey detail that the scene shader multiplies with the material's colour, so one
// brick texture serves red brick and adobe alike.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class SurfacePattern { Plain, Checker, Grit, Concrete, Brick, Metal, Wood };
inline constexpr int kSurfacePatternCount = 7;

// The pattern that suits a material, from words in its name or, failing that, its object's
// name ("Floor", "Crate3"). Unknown names are Plain.
SurfacePattern PatternFor(std::string_view materialName, std::string_view objectName);

// Metres of surface one repeat of the pattern covers.
float PatternTileMetres(SurfacePattern pattern);

struct TextureImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows bottom to top, 4 bytes a texel

    bool empty() const { return width <= 0 || height <= 0; }
    // Mean of the red, green and blue channels over the image, 0 to 255.
    float MeanBrightness() const;
};

// A tiling size × size pattern (size a power of two, at least 8); the same every time.
TextureImage GeneratePattern(SurfacePattern pattern, int size);

// Reads a PNG, JPEG, BMP or TGA file as RGBA; false with the reason in `error`. Refuses images
// larger than 4096 texels on a side.
bool LoadTextureImage(const std::filesystem::path& file, TextureImage& image, std::string& error);

// A material's image name resolved inside `textureDirectory`; empty when the name is empty or
// tries to leave the directory (absolute, "..").
std::filesystem::path TextureFile(const std::filesystem::path& textureDirectory,
                                  std::string_view imageName);

}  // namespace app
