#pragma once
// Lays a UI text out in its rect: breaks it into lines the same way the engine measures text
// (so a text that measures as fitting is drawn whole), aligns the lines, and drops the lines
// that a truncating rect cannot hold. Positions are in the text's own units, +Y up.

#include <string_view>
#include <vector>

#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace app {

// DejaVu Sans: height above the baseline of a line, in ems.
inline constexpr float kFontAscent = 0.928f;

struct TextStyle {
    float fontSize = 14;
    float lineSpacing = 1;
    engine::TextAnchor alignment = engine::TextAnchor::UpperLeft;
    bool wrap = true;      // break lines at the rect's width
    bool truncate = true;  // drop lines that do not fit the rect's height

    static TextStyle Of(const engine::Text& text);
};

struct PlacedGlyph {
    char32_t codepoint = 0;
    engine::Vector2 pen;  // left end of the glyph on its baseline
};

struct LaidOutLine {
    int firstGlyph = 0;
    int glyphCount = 0;
    float width = 0;
    float baseline = 0;
};

class TextLayout {
  public:
    // Replaces the previous layout; storage is kept, so steady use allocates nothing.
    void Layout(std::string_view text, const engine::Rect& rect, const TextStyle& style);

    const std::vector<PlacedGlyph>& glyphs() const { return glyphs_; }
    const std::vector<LaidOutLine>& lines() const { return lines_; }
    // Lines before truncation.
    int brokenLineCount() const { return brokenLines_; }
    float widestLine() const { return widest_; }

  private:
    void Break(std::string_view text, float fontSize, float wrapWidth);
    void NewLine();
    void PlaceWord(std::string_view word, float spaceBefore, float fontSize, float wrapWidth);
    void Place(char32_t c, float advance);

    std::vector<PlacedGlyph> glyphs_;
    std::vector<LaidOutLine> lines_;
    int brokenLines_ = 0;
    float widest_ = 0;
};

// Decodes one UTF-8 sequence at text[i] and moves i past it; malformed bytes read as U+FFFD.
char32_t NextCodepoint(std::string_view text, std::size_t& i);

}  // namespace app
