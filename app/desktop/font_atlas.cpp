/*
 * Bakes a fixed set of characters into a single-channel distance-field atlas and keeps a copy on
 * disk. LoadCached clears the atlas, tries ReadCache with a key describing the font file, and
 * otherwise runs Load and then WriteCache. Load and ReadCache both fill the glyph tables and the
 * pixels and set loaded_, which Find checks before any lookup. LoadFontInBackground runs this on
 * another thread and returns atlas and error together.
 */
#include "app/desktop/font_atlas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace app {
namespace {

constexpr int kAtlasSize = 1024;
constexpr int kPadding = 5;  // distance-field reach around each glyph, pixels
// The value stored exactly on a glyph's outline; larger values lie inside it and smaller ones
// outside.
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
    // The middle of the 4 by 4 block, so linear filtering at full size blends solid texels only.
    solidUv_ = {(kSolidBlock * 0.5f) / static_cast<float>(width_),
                (kSolidBlock * 0.5f) / static_cast<float>(height_)};
    glyphs_.clear();
    // Old entries stay in ascii_; with their flags false and loaded_ cleared, Find does not return
    // them.
    std::fill(std::begin(asciiBaked_), std::end(asciiBaked_), false);
    loaded_ = false;
}

bool FontAtlas::Load(const std::filesystem::path& fontFile, std::string& error) {
    // Done before the file is opened, so a failed load still leaves a blank atlas with its solid
    // block.
    Reset();
    std::ifstream in(fontFile, std::ios::binary);
    if (!in) {
        error = "cannot read the font file '" + fontFile.string() + "'";
        return false;
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    // stb_truetype receives only a pointer, so the length of the 12-byte font header is checked
    // first. The font info keeps pointing into data, which must outlive the baking loop.
    if (data.size() < 12 || stbtt_GetFontOffsetForIndex(data.data(), 0) < 0 ||
        stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) == 0) {
        error = "'" + fontFile.string() + "' is not a TrueType font";
        return false;
    }
    const float scale = stbtt_ScaleForMappingEmToPixels(&font, kBakePixelsPerEm);
    // 128 / 5 = 25.6 levels per pixel, so the field falls to 0 just as it reaches the padding's
    // outer edge.
    const float pixelDistanceScale = static_cast<float>(kEdge) / kPadding;

    // Shelf packing, left to right, rows top to bottom; the solid block starts the first row.
    int penX = kSolidBlock + 1, penY = 0, rowHeight = kSolidBlock;
    for (char32_t c : BakedCharacters()) {
        int glyphIndex = stbtt_FindGlyphIndex(&font, static_cast<int>(c));
        // Index 0 is the font's missing-glyph shape. Characters the font lacks are skipped, except
        // U+FFFD, which may take that shape.
        if (glyphIndex == 0 && c != 0xFFFD) continue;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&font, glyphIndex, &advance, &bearing);
        AtlasGlyph g;
        // Font units times scale are pixels, and dividing by the bake size gives ems: with 2048
        // units per em, an advance of 1024 is 20 pixels or 0.5 em.
        g.advance = static_cast<float>(advance) * scale / kBakePixelsPerEm;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf = stbtt_GetGlyphSDF(&font, scale, glyphIndex, kPadding, kEdge,
                                               pixelDistanceScale, &w, &h, &xoff, &yoff);
        // Blanks such as the space have no bitmap; they keep their advance and stay invisible.
        if (sdf != nullptr && w > 0 && h > 0) {
            // A glyph that would cross the right edge opens a new row below the tallest one so
            // far, with a pixel of space between rows.
            if (penX + w > width_) {
                penX = 0;
                penY += rowHeight + 1;
                rowHeight = 0;
            }
            if (penY + h > height_) {
                // The break skips the release at the end of the loop body, so the bitmap is freed
                // here.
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
            // Atlas rows run downwards, so the quad's bottom edge takes the larger v, penY + h.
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
    // Find falls back to '?', so a font without that glyph counts as not loaded.
    loaded_ = asciiBaked_[static_cast<int>('?')];
    if (!loaded_) error = "the font '" + fontFile.string() + "' has no usable glyphs";
    return loaded_;
}

// The pointer leads into this atlas's own tables, so it must not be kept across a reload or used
// after the atlas is gone.
const AtlasGlyph* FontAtlas::Find(char32_t c) const {
    if (!loaded_) return nullptr;
    if (c < 128) {
        if (asciiBaked_[c]) return &ascii_[c];
    } else if (auto it = glyphs_.find(c); it != glyphs_.end()) {
        return &it->second;
    }
    return &ascii_[static_cast<int>('?')];
}

// ---- the cache: a key line, the glyph table, then the atlas rows in use ----

namespace {
// Change this text when kPadding, kEdge, kBakePixelsPerEm, the AtlasGlyph layout or the choice of
// characters changes. The rest of the key records only the character count and the atlas size, so
// old caches could still match.
constexpr std::string_view kCacheMagic = "scrapline font atlas 1";

// Copies raw bytes, so T must be trivially copyable, and the file carries this machine's byte
// order and struct layout.
template <class T>
void Put(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
template <class T>
bool Take(std::string_view& in, T& value) {
    if (in.size() < sizeof value) return false;
    std::memcpy(&value, in.data(), sizeof value);
    in.remove_prefix(sizeof value);
    return true;
}
}  // namespace

// An empty key means the font's size or time could not be read; LoadCached then neither reads nor
// writes a cache. The closing newline stops a key ending in 1024 from matching one ending in
// 10240.
std::string FontAtlas::CacheKey(const std::filesystem::path& fontFile) const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(fontFile, ec);
    if (ec) return "";
    const auto time = std::filesystem::last_write_time(fontFile, ec).time_since_epoch().count();
    if (ec) return "";
    return std::string(kCacheMagic) + " " + fontFile.string() + " " + std::to_string(size) + " " +
           std::to_string(time) + " " + std::to_string(BakedCharacters().size()) + " " +
           std::to_string(kAtlasSize) + "\n";
}

void FontAtlas::WriteCache(const std::filesystem::path& cacheFile, const std::string& key) const {
    std::string out = key;
    const auto count = static_cast<std::uint32_t>(glyphs_.size());
    Put(out, count);
    for (const auto& [codepoint, glyph] : glyphs_) {
        Put(out, codepoint);
        Put(out, glyph);
    }
    for (int c = 0; c < 128; ++c) {
        Put(out, asciiBaked_[c]);
        Put(out, ascii_[c]);
    }
    // Trailing zero bytes are dropped, since Reset has already zeroed the buffer that ReadCache
    // copies into.
    std::size_t used = pixels_.size();
    while (used > 0 && pixels_[used - 1] == 0) --used;
    Put(out, static_cast<std::uint64_t>(used));
    out.append(reinterpret_cast<const char*>(pixels_.data()), used);
    // A temporary file renamed over the old one: a reader never sees half a cache.
    std::filesystem::path temporary = cacheFile;
    temporary += ".tmp";
    {
        // The inner scope closes the file before it is renamed.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file.write(out.data(), static_cast<std::streamsize>(out.size()))) return;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, cacheFile, ec);
    if (ec) std::filesystem::remove(temporary, ec);
}

// Needs Reset beforehand for the buffer size and zeroed pixels, and takes fields in the order
// WriteCache puts them. A failure may leave tables half filled; Load resets them again.
bool FontAtlas::ReadCache(const std::filesystem::path& cacheFile, const std::string& key) {
    std::ifstream file(cacheFile, std::ios::binary);
    if (!file) return false;
    const std::string data((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::string_view in = data;
    if (key.empty() || !in.starts_with(key)) return false;
    in.remove_prefix(key.size());
    std::uint32_t count = 0;
    // Load bakes at most 113 characters outside ASCII, so a count above 4096 marks a damaged file.
    if (!Take(in, count) || count > 4096) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        char32_t codepoint = 0;
        AtlasGlyph glyph;
        if (!Take(in, codepoint) || !Take(in, glyph)) return false;
        glyphs_[codepoint] = glyph;
    }
    for (int c = 0; c < 128; ++c) {
        if (!Take(in, asciiBaked_[c]) || !Take(in, ascii_[c])) return false;
    }
    std::uint64_t used = 0;
    // The pixels must be exactly what remains, so a shortened or lengthened file is refused.
    if (!Take(in, used) || used > pixels_.size() || in.size() != used) return false;
    std::memcpy(pixels_.data(), in.data(), used);
    loaded_ = asciiBaked_[static_cast<int>('?')];
    return loaded_;
}

bool FontAtlas::LoadCached(const std::filesystem::path& fontFile,
                           const std::filesystem::path& cacheFile, std::string& error) {
    Reset();
    const std::string key = CacheKey(fontFile);
    if (ReadCache(cacheFile, key)) return true;
    if (!Load(fontFile, error)) return false;
    if (!key.empty()) WriteCache(cacheFile, key);
    return true;
}

std::future<LoadedFont> LoadFontInBackground(std::filesystem::path fontFile,
                                             std::filesystem::path cacheFile) {
    // The async policy forces a separate thread instead of work put off until get(). The future's
    // destructor waits for the task, so dropping it early blocks.
    return std::async(std::launch::async,
                      [file = std::move(fontFile), cache = std::move(cacheFile)] {
                          LoadedFont font;
                          if (cache.empty()) {
                              font.atlas.Load(file, font.error);
                          } else {
                              font.atlas.LoadCached(file, cache, font.error);
                          }
                          return font;
                      });
}

}  // namespace app
