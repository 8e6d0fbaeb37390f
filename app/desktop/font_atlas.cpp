#include "app/desktop/font_atlas.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace app {
namespace {

constexpr int kAtlasSize = 1024;
constexpr int kPadding = 5;  // distance-field reach around each glyph, pixels
constexpr unsigned char kEdge = 128;
constexpr int kSolidBlock = 4;

// Printable ASCII, Latin-1 and the punctuation and symbols the game's texts use.
std::vector<char32_t> BakedCharacters() {
    std::vector<char32_t> out;
    for (char32_t c = 0x20; c < 0x7F; ++c) out.push_back(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c) out.push_back(c);
    for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC,
                       0x2190, 0x2191, 0x2192, 0x2193, 0x2605, 0x2713, 0x2715, 0xFFFD}) {
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

}  // namespace

void FontAtlas::Reset() {
    width_ = kAtlasSize;
    height_ = kAtlasSize;
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    for (int y = 0; y < kSolidBlock; ++y) {
        for (int x = 0; x < kSolidBlock; ++x)
            pixels_[static_cast<std::size_t>(y * width_ + x)] = 255;
    }
    solidUv_ = {(kSolidBlock * 0.5f) / static_cast<float>(width_),
                (kSolidBlock * 0.5f) / static_cast<float>(height_)};
    glyphs_.clear();
    std::fill(std::begin(asciiBaked_), std::end(asciiBaked_), false);
    loaded_ = false;
}

bool FontAtlas::Load(const std::filesystem::path& fontFile, std::string& error) {
    Reset();
    std::ifstream in(fontFile, std::ios::binary);
    if (!in) {
        error = "cannot read the font file '" + fontFile.string() + "'";
        return false;
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    if (data.size() < 12 || stbtt_GetFontOffsetForIndex(data.data(), 0) < 0 ||
        stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) == 0) {
        error = "'" + fontFile.string() + "' is not a TrueType font";
        return false;
    }
    const float scale = stbtt_ScaleForMappingEmToPixels(&font, kBakePixelsPerEm);
    const float pixelDistanceScale = static_cast<float>(kEdge) / kPadding;

    // Shelf packing, left to right, rows top to bottom; the solid block starts the first row.
    int penX = kSolidBlock + 1, penY = 0, rowHeight = kSolidBlock;
    for (char32_t c : BakedCharacters()) {
        int glyphIndex = stbtt_FindGlyphIndex(&font, static_cast<int>(c));
        if (glyphIndex == 0 && c != 0xFFFD) continue;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&font, glyphIndex, &advance, &bearing);
        AtlasGlyph g;
        g.advance = static_cast<float>(advance) * scale / kBakePixelsPerEm;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf = stbtt_GetGlyphSDF(&font, scale, glyphIndex, kPadding, kEdge,
                                               pixelDistanceScale, &w, &h, &xoff, &yoff);
        if (sdf != nullptr && w > 0 && h > 0) {
            if (penX + w > width_) {
                penX = 0;
                penY += rowHeight + 1;
                rowHeight = 0;
            }
            if (penY + h > height_) {
                stbtt_FreeSDF(sdf, nullptr);
                break;  // the atlas is full; the rest show as '?'
            }
            for (int y = 0; y < h; ++y) {
                std::copy_n(
                    sdf + y * w, w,
                    pixels_.begin() + static_cast<std::ptrdiff_t>((penY + y) * width_ + penX));
            }
            // Bitmap rows run downwards from yoff (pixels below the baseline are positive).
            g.offset = {static_cast<float>(xoff) / kBakePixelsPerEm,
                        -static_cast<float>(yoff + h) / kBakePixelsPerEm};
            g.size = {static_cast<float>(w) / kBakePixelsPerEm,
                      static_cast<float>(h) / kBakePixelsPerEm};
            const auto fw = static_cast<float>(width_), fh = static_cast<float>(height_);
            g.uvMin = {static_cast<float>(penX) / fw, static_cast<float>(penY + h) / fh};
            g.uvMax = {static_cast<float>(penX + w) / fw, static_cast<float>(penY) / fh};
            g.visible = true;
            penX += w + 1;
            rowHeight = std::max(rowHeight, h);
        }
        if (sdf != nullptr) stbtt_FreeSDF(sdf, nullptr);
        if (c < 128) {
            ascii_[c] = g;
            asciiBaked_[c] = true;
        } else {
            glyphs_[c] = g;
        }
    }
    loaded_ = asciiBaked_[static_cast<int>('?')];
    if (!loaded_) error = "the font '" + fontFile.string() + "' has no usable glyphs";
    return loaded_;
}

const AtlasGlyph* FontAtlas::Find(char32_t c) const {
    if (!loaded_) return nullptr;
    if (c < 128) {
        if (asciiBaked_[c]) return &ascii_[c];
    } else if (auto it = glyphs_.find(c); it != glyphs_.end()) {
        return &it->second;
    }
    return &ascii_[static_cast<int>('?')];
}

std::future<LoadedFont> LoadFontInBackground(std::filesystem::path fontFile) {
    return std::async(std::launch::async, [file = std::move(fontFile)] {
        LoadedFont font;
        font.atlas.Load(file, font.error);
        return font;
    });
}

}  // namespace app
