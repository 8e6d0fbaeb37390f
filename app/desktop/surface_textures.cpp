/*
 * Chooses, generates and loads the textures put on surfaces. Names are matched against an ordered
 * keyword table to pick a pattern, and GeneratePattern then samples Shade once per texel, which
 * builds its detail from hashed lattice noise with fixed seeds, so nothing random or stored is
 * involved. Images from disk take the other path: TextureFile confines the name to a directory and
 * LoadTextureImage decodes it. Both paths fill the same four-channel TextureImage. Shade expects u
 * and v from 0 up to but not including 1, and its result may pass 1 slightly, so callers clamp it.
 */
#include "app/desktop/surface_textures.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

// Private to this file, so the tests' own copy of the reader does not collide with it.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace app {
namespace {

// Looks for `needle` anywhere in `haystack`, ignoring case.
bool Contains(std::string_view haystack, std::string_view needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                       [](char a, char b) {
                           // tolower is undefined for negative values, which a plain char can hold
                           // for bytes above 127, hence the casts.
                           return std::tolower(static_cast<unsigned char>(a)) ==
                                  std::tolower(static_cast<unsigned char>(b));
                       }) != haystack.end();
}

struct Keyword {
    const char* word;
    SurfacePattern pattern;
};

// First match wins: "glass_front" is glass before it is anything else.
constexpr Keyword kKeywords[] = {
    {"glass", SurfacePattern::Plain},       {"neon", SurfacePattern::Plain},
    {"lamp", SurfacePattern::Plain},        {"bulb", SurfacePattern::Plain},
    {"sky", SurfacePattern::Plain},         {"brick", SurfacePattern::Brick},
    {"plank", SurfacePattern::Wood},        {"wood", SurfacePattern::Wood},
    {"palisade", SurfacePattern::Wood},     {"crate", SurfacePattern::Wood},
    {"ladder", SurfacePattern::Wood},       {"steel", SurfacePattern::Metal},
    {"iron", SurfacePattern::Metal},        {"metal", SurfacePattern::Metal},
    {"rust", SurfacePattern::Metal},        {"container", SurfacePattern::Metal},
    {"car", SurfacePattern::Metal},         {"bus", SurfacePattern::Metal},
    {"tank", SurfacePattern::Metal},        {"door", SurfacePattern::Metal},
    {"scrap", SurfacePattern::Metal},       {"barrel", SurfacePattern::Metal},
    {"floor", SurfacePattern::Checker},     {"tile", SurfacePattern::Checker},
    {"plaza", SurfacePattern::Checker},     {"sand", SurfacePattern::Grit},
    {"snow", SurfacePattern::Grit},         {"dirt", SurfacePattern::Grit},
    {"ground", SurfacePattern::Grit},       {"asphalt", SurfacePattern::Grit},
    {"gravel", SurfacePattern::Grit},       {"rock", SurfacePattern::Grit},
    {"sandbag", SurfacePattern::Grit},      {"concrete", SurfacePattern::Concrete},
    {"pavement", SurfacePattern::Concrete}, {"adobe", SurfacePattern::Concrete},
    {"wall", SurfacePattern::Concrete},     {"tower", SurfacePattern::Concrete},
    {"bunker", SurfacePattern::Concrete},   {"house", SurfacePattern::Concrete},
    {"building", SurfacePattern::Concrete},
};

// Walks the table in order, so the position of an entry decides between several hits: "wood_floor"
// is Wood because "wood" stands before "floor". Words match inside longer ones, so a short new
// entry can capture unrelated names. `pattern` is left untouched when nothing matches.
bool Match(std::string_view name, SurfacePattern& pattern) {
    for (const Keyword& k : kKeywords) {
        if (Contains(name, k.word)) {
            pattern = k.pattern;
            return true;
        }
    }
    return false;
}

// Value noise that tiles with period `period` (in lattice cells), 0 to 1.
float Hash(int x, int y, int seed) {
    // The arithmetic is unsigned so that overflow wraps; signed overflow would be undefined. The
    // low 16 bits of the result divided by 65535 give 0 to 1, both ends included.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

// Blends the hashed values of the four lattice points around (x, y): a and b along one edge, c and
// d along the next, then between the two edges.
float TiledNoise(float x, float y, int period, int seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // In the last cell the right-hand neighbour wraps to column 0, which makes opposite edges
    // meet. C++ keeps the sign in %, so the period is added back: -1 with period 4 becomes 3.
    const auto wrap = [period](int v) { return ((v % period) + period) % period; };
    // Smoothstep weights have zero slope at the lattice points, which hides the creases that
    // straight blending would leave. A fraction of 0.25 becomes 0.156.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = Hash(wrap(x0), wrap(y0), seed), b = Hash(wrap(x0 + 1), wrap(y0), seed);
    const float c = Hash(wrap(x0), wrap(y0 + 1), seed), d = Hash(wrap(x0 + 1), wrap(y0 + 1), seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Octaves of tiling noise over the unit square, 0 to 1.
float Fractal(float u, float v, int baseCells, int seed) {
    float sum = 0, weight = 0, amplitude = 1;
    int cells = baseCells;
    // Each octave doubles the cells and halves the strength. The period passed on is the same cell
    // count, so each octave repeats over the unit square: a base of 4 gives 4, 8, 16 and 32 cells.
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * TiledNoise(u * static_cast<float>(cells), v * static_cast<float>(cells),
                                      cells, seed + octave);
        weight += amplitude;
        amplitude *= 0.5f;
        cells *= 2;
    }
    // The weights add up to 1.875, and dividing by that brings the sum back to 0 to 1.
    return sum / weight;
}

// Brightness of the pattern at (u, v) in the unit square, around 0.8.
float Shade(SurfacePattern pattern, float u, float v) {
    switch (pattern) {
        case SurfacePattern::Plain:
            return 0.84f + 0.06f * Fractal(u, v, 4, 1);
        case SurfacePattern::Checker: {
            // Two by two tiles with a thin grout line, lightly worn.
            const int cu = static_cast<int>(u * 2), cv = static_cast<int>(v * 2);
            const float fu = u * 2 - static_cast<float>(cu), fv = v * 2 - static_cast<float>(cv);
            // Grout is taken from both sides of a tile, so the line between two tiles is 0.04 of a
            // tile wide.
            const bool grout = fu < 0.02f || fu > 0.98f || fv < 0.02f || fv > 0.98f;
            const float tile = ((cu + cv) % 2 == 0) ? 0.92f : 0.66f;
            return (grout ? 0.45f : tile) * (0.9f + 0.14f * Fractal(u, v, 8, 2));
        }
        case SurfacePattern::Grit:
            // Broad noise plus a fine speckle on a 512 × 512 lattice. The sum runs from 0.58 to
            // 1.02, so it relies on the clamp in GeneratePattern.
            return 0.62f + 0.36f * Fractal(u, v, 8, 3) +
                   0.08f * (Hash(static_cast<int>(u * 512), static_cast<int>(v * 512), 4) - 0.5f);
        case SurfacePattern::Concrete: {
            const float blotch = Fractal(u, v, 4, 5);
            // Two seams per repeat, running along u. With a repeat of 4 m they lie 2 m apart and
            // are about 2.4 cm wide.
            const bool seam = std::fmod(v * 2, 1.0f) < 0.012f;
            return (seam ? 0.55f : 0.72f + 0.22f * blotch) *
                   (0.94f + 0.1f * Hash(static_cast<int>(u * 256), static_cast<int>(v * 256), 6));
        }
        case SurfacePattern::Brick: {
            // Eight courses of bricks, every other course shifted by half a brick.
            const float rows = 8, columns = 4;
            const int row = static_cast<int>(v * rows);
            const float shift = (row % 2 == 0) ? 0.0f : 0.5f;
            const float bu = u * columns + shift, bv = v * rows;
            const float fu = bu - std::floor(bu), fv = bv - std::floor(bv);
            if (fu < 0.05f || fv < 0.1f) return 0.5f;  // mortar
            // On shifted courses bu reaches 4.5, so the half brick at the right edge has index 4.
            // The modulo turns it into 0, the index of the other half at the left edge, and both
            // halves get the same tone.
            const int brick = static_cast<int>(std::floor(bu)) % static_cast<int>(columns);
            return 0.72f + 0.2f * Hash(brick, row, 7) + 0.1f * Fractal(u, v, 16, 8);
        }
        case SurfacePattern::Metal: {
            // Brushed streaks along u, a panel seam every half tile, a few rivets.
            const float streak = Fractal(u * 0.05f + 0.5f, v, 32, 9);
            const float pu = std::fmod(u * 2, 1.0f), pv = std::fmod(v * 2, 1.0f);
            if (pu < 0.01f || pv < 0.01f) return 0.5f;
            // One rivet near the corner of each panel, of radius 0.02 (0.0004 is its square). On a
            // 1 m panel that is 2 cm. The seam test comes first, so a seam is never overdrawn.
            const float ru = pu - 0.05f, rv = pv - 0.05f;
            if (ru * ru + rv * rv < 0.0004f) return 1.0f;
            return 0.7f + 0.18f * streak + 0.08f * Fractal(u, v, 4, 10);
        }
        case SurfacePattern::Wood: {
            // Boards across v with grain along u.
            const float boards = 4;
            const int board = static_cast<int>(v * boards);
            const float fv = v * boards - static_cast<float>(board);
            if (fv < 0.04f) return 0.45f;
            // The sine runs through 30 light and dark lines over v, about seven to a board, and
            // the noise bends them by up to three full lines. The seed depends on the board, so
            // the grain does not continue from one board into the next.
            const float grain =
                std::sin((v * 60 + 6 * Fractal(u, v, 4, 11 + board)) * 3.14159f) * 0.5f + 0.5f;
            return 0.66f + 0.12f * grain + 0.14f * Hash(board, 0, 12);
        }
    }
    // Each enumerator returns above; this covers a value outside the enum.
    return 0.85f;
}

}  // namespace

SurfacePattern PatternFor(std::string_view materialName, std::string_view objectName) {
    SurfacePattern pattern = SurfacePattern::Plain;
    // A material match ends the search even when it yields Plain, so a "glass" material on an
    // object called "Crate3" stays Plain. The object's name counts only when no word fits the
    // material.
    if (Match(materialName, pattern)) return pattern;
    if (Match(objectName, pattern)) return pattern;
    return SurfacePattern::Plain;
}

// These lengths set the real size of what Shade draws: 2 m over four columns and eight courses
// makes bricks of 0.5 × 0.25 m, and 4 m over two checker tiles makes 2 m tiles. Change them
// together with the counts in Shade.
float PatternTileMetres(SurfacePattern pattern) {
    switch (pattern) {
        case SurfacePattern::Checker:
            return 4;
        case SurfacePattern::Brick:
            return 2;
        case SurfacePattern::Wood:
            return 2;
        case SurfacePattern::Metal:
            return 2;
        case SurfacePattern::Concrete:
            return 4;
        case SurfacePattern::Grit:
            return 3;
        case SurfacePattern::Plain:
            return 4;
    }
    return 4;
}

float TextureImage::MeanBrightness() const {
    // Returning here also avoids dividing by zero below.
    if (empty()) return 0;
    double sum = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
    // Alpha is left out, hence three channels. The width is converted first so that the product is
    // computed in double and cannot overflow an int.
    return static_cast<float>(sum / (3.0 * static_cast<double>(width) * height));
}

TextureImage GeneratePattern(SurfacePattern pattern, int size) {
    size = std::max(8, size);
    TextureImage image;
    image.width = image.height = size;
    image.rgba.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Sampling at texel centres keeps u and v strictly between 0 and 1 (0.0625 to 0.9375
            // for size 8), so the tile, course and board indices in Shade stay in range.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            // Without the clamp a brightness of 1.02 would become 260 and wrap to 4 in a byte, a
            // black speck on a bright spot.
            const float s = std::clamp(Shade(pattern, u, v), 0.0f, 1.0f);
            const auto value = static_cast<std::uint8_t>(std::lround(s * 255));
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                    static_cast<std::size_t>(x)) *
                                   4;
            // Rust and wood lean warm, the rest stays grey: the material gives the colour.
            const bool warm = pattern == SurfacePattern::Wood || pattern == SurfacePattern::Brick;
            image.rgba[at] = value;
            // The products are truncated: a value of 205 gives red 205, green 196 and blue 184.
            image.rgba[at + 1] = warm ? static_cast<std::uint8_t>(value * 0.96f) : value;
            image.rgba[at + 2] = warm ? static_cast<std::uint8_t>(value * 0.9f) : value;
            image.rgba[at + 3] = 255;
        }
    }
    return image;
}

bool LoadTextureImage(const std::filesystem::path& file, TextureImage& image, std::string& error) {
    int width = 0, height = 0, channels = 0;
    // Reads only the header, so an oversized image is refused before its pixels are decoded.
    // `image` stays as it was on each failure.
    if (stbi_info(file.c_str(), &width, &height, &channels) == 0) {
        error = "cannot read the image '" + file.string() + "'";
        return false;
    }
    if (width > 4096 || height > 4096) {
        error = "the image '" + file.string() + "' is larger than 4096 × 4096";
        return false;
    }
    // Files store the top row first while TextureImage wants the bottom row first. The flag is
    // state inside stb_image and stays set for later loads.
    stbi_set_flip_vertically_on_load(1);
    // The final 4 makes stb_image deliver four channels whatever the file holds; `channels`
    // receives the file's own count. The size checks above therefore do not depend on it.
    unsigned char* data = stbi_load(file.c_str(), &width, &height, &channels, 4);
    if (data == nullptr) {
        error = "cannot decode the image '" + file.string() + "': " + stbi_failure_reason();
        return false;
    }
    image.width = width;
    image.height = height;
    // The cast widens the byte count before multiplying. The pixels are copied because the
    // decoder's buffer must go back through stbi_image_free.
    image.rgba.assign(data, data + static_cast<std::ptrdiff_t>(width) * height * 4);
    stbi_image_free(data);
    return true;
}

std::filesystem::path TextureFile(const std::filesystem::path& textureDirectory,
                                  std::string_view imageName) {
    if (imageName.empty()) return {};
    const std::filesystem::path name{std::string(imageName)};
    // Joining with an absolute path would discard the directory. The root name test also covers
    // Windows drive-relative names such as "C:x.png", which are not absolute.
    if (name.is_absolute() || name.has_root_name()) return {};
    // Parts are compared whole, so "a..b.png" passes, while "a/../b.png" is refused even though it
    // would end up inside.
    for (const auto& part : name) {
        if (part == "..") return {};
    }
    return textureDirectory / name;
}

}  // namespace app
