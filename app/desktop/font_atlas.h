#pragma once
// The UI font: DejaVu Sans glyphs baked once, at start-up, into one single-channel atlas of
// signed distances (stb_truetype), so text stays sharp at any size. The atlas also holds a
// solid block, so plain quads and glyphs draw in the same batch.

#include <filesystem>
#include <future>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"

namespace app {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The baked atlas, kept in the data directory between runs.
inline constexpr const char* kFontCacheFile = "ui_font.cache";

struct AtlasGlyph {
    // Quad relative to the pen on the baseline, in ems (+Y up): bottom-left corner and size.
    engine::Vector2 offset;
    engine::Vector2 size;
    // Texture coordinates of the quad's bottom-left and top-right corners.
    engine::Vector2 uvMin;
    engine::Vector2 uvMax;
    float advance = 0;     // ems
    bool visible = false;  // false for blanks
};

struct LoadedFont;

class FontAtlas {
  public:
    // Loads the font and bakes its glyphs; false (with `error` set) when the file cannot be
    // read or is not a font. Without a font the atlas still has its solid block.
    bool Load(const std::filesystem::path& fontFile, std::string& error);
    // The same, kept on disk: the atlas is read back from `cacheFile` when that was baked from
    // this very font file (same size and time), else baked and the cache written anew. Logs
    // nothing, so it may run on a worker thread.
    bool LoadCached(const std::filesystem::path& fontFile, const std::filesystem::path& cacheFile,
                    std::string& error);
    bool loaded() const { return loaded_; }

    // The glyph of a character; unknown characters show as '?'. Null without a font.
    const AtlasGlyph* Find(char32_t codepoint) const;
    // A texture coordinate inside the solid block.
    engine::Vector2 solidUv() const { return solidUv_; }

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<unsigned char>& pixels() const { return pixels_; }
    // Distance-field units per em, for the shader's edge softness.
    float pixelsPerEm() const { return kBakePixelsPerEm; }

  private:
    static constexpr float kBakePixelsPerEm = 40;
    void Reset();
    std::string CacheKey(const std::filesystem::path& fontFile) const;
    bool ReadCache(const std::filesystem::path& cacheFile, const std::string& key);
    void WriteCache(const std::filesystem::path& cacheFile, const std::string& key) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<unsigned char> pixels_;
    std::unordered_map<char32_t, AtlasGlyph> glyphs_;
    AtlasGlyph ascii_[128] = {};
    bool asciiBaked_[128] = {};
    engine::Vector2 solidUv_;
    bool loaded_ = false;
};

// A font baked (or read from its cache) away from the main thread, while the window opens, so
// the first frame comes sooner.
struct LoadedFont {
    FontAtlas atlas;
    std::string error;  // empty when it loaded
};
// `cacheFile` empty: no cache.
std::future<LoadedFont> LoadFontInBackground(std::filesystem::path fontFile,
                                             std::filesystem::path cacheFile = {});

}  // namespace app
