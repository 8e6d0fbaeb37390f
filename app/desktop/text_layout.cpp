/*
 * Turns UTF-8 text into positioned glyphs in two passes. Break splits the text at newlines and
 * spaces and hands words to PlaceWord, which fills lines with glyphs whose pens are relative to
 * their own line. Layout then drops lines that do not fit and shifts the rest into the rectangle,
 * with y growing upwards. Both passes share the line and glyph lists, and Layout must add the
 * first line before Break runs, because the helpers write to the last one.
 */
#include "app/desktop/text_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app {

using engine::TextAnchor;

// Needs i < text.size(). It moves i by at least one byte, so loops over damaged text still end.
char32_t NextCodepoint(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    int extra = (lead >= 0xF8)   ? -1
                : (lead >= 0xF0) ? 3
                : (lead >= 0xE0) ? 2
                : (lead >= 0xC0) ? 1
                                 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask strips the length bits of the lead byte. For C3 A9 it leaves 3, and the next byte
    // adds its low six bits: 3 × 64 + 41 = 233, which is é.
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so it is decoded afresh as the start of the next
        // character.
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

TextStyle TextStyle::Of(const engine::Text& text) {
    TextStyle s;
    s.fontSize = static_cast<float>(text.fontSize);
    s.lineSpacing = text.lineSpacing;
    s.alignment = text.alignment;
    s.wrap = text.horizontalOverflow == engine::HorizontalWrapMode::Wrap;
    s.truncate = text.verticalOverflow == engine::VerticalWrapMode::Truncate;
    return s;
}

void TextLayout::NewLine() {
    // The reference is used before push_back, which may move the lines and leave it dangling.
    LaidOutLine& line = lines_.back();
    widest_ = std::max(widest_, line.width);
    lines_.push_back(LaidOutLine{static_cast<int>(glyphs_.size()), 0, 0, 0});
}

void TextLayout::Place(char32_t c, float advance) {
    LaidOutLine& line = lines_.back();
    // The pen holds only the offset within the line; Layout adds the line's start and the baseline
    // once widths are final.
    glyphs_.push_back(PlacedGlyph{c, {line.width, 0}});
    ++line.glyphCount;
    line.width += advance;
}

// The engine's measuring rules, glyph by glyph.
void TextLayout::PlaceWord(std::string_view word, float spaceBefore, float fontSize,
                           float wrapWidth) {
    // The whole word is measured first, because whether it moves to the next line must be known
    // before its first glyph is placed.
    float width = 0;
    for (std::size_t i = 0; i < word.size();)
        width += engine::text_metrics::Advance(NextCodepoint(word, i)) * fontSize;
    auto placeAll = [&] {
        // Spaces only widen the line and get no glyph.
        lines_.back().width += spaceBefore;
        for (std::size_t i = 0; i < word.size();) {
            char32_t c = NextCodepoint(word, i);
            Place(c, engine::text_metrics::Advance(c) * fontSize);
        }
    };
    if (wrapWidth <= 0) {
        placeAll();
        return;
    }
    // With a wrap width of 100, a line at 60, a space of 5 and a word of 40 come to 105, so the
    // word starts a new line and the space before it is dropped.
    if (lines_.back().width > 0 && lines_.back().width + spaceBefore + width > wrapWidth) {
        NewLine();
        spaceBefore = 0;
    }
    if (width <= wrapWidth || lines_.back().width > 0) {
        placeAll();
        return;
    }
    // A word longer than a line breaks between characters.
    for (std::size_t i = 0; i < word.size();) {
        char32_t c = NextCodepoint(word, i);
        float w = engine::text_metrics::Advance(c) * fontSize;
        // The first character of a line is placed even when it is too wide, so narrow rectangles
        // do not produce endless empty lines.
        if (lines_.back().width > 0 && lines_.back().width + w > wrapWidth) NewLine();
        Place(c, w);
    }
}

void TextLayout::Break(std::string_view text, float fontSize, float wrapWidth) {
    const float space = engine::text_metrics::Advance(' ') * fontSize;
    std::size_t start = 0;
    // The <= lets text ending in a newline run once more for its empty last line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        float pendingSpace = 0;
        std::size_t i = 0;
        while (i < line.size()) {
            if (line[i] == ' ') {
                pendingSpace += space;
                ++i;
                continue;
            }
            std::size_t j = line.find(' ', i);
            if (j == std::string_view::npos) j = line.size();
            PlaceWord(line.substr(i, j - i), pendingSpace, fontSize, wrapWidth);
            pendingSpace = 0;
            i = j;
        }
        // Trailing spaces never cause a wrap, but they count in the width and so shift centred and
        // right-aligned lines.
        lines_.back().width += pendingSpace;
        if (end == std::string_view::npos) break;
        NewLine();
        start = end + 1;
    }
    // NewLine records only the lines it closes, so the last one is added here.
    widest_ = std::max(widest_, lines_.back().width);
}

void TextLayout::Layout(std::string_view text, const engine::Rect& rect, const TextStyle& style) {
    glyphs_.clear();
    lines_.clear();
    brokenLines_ = 0;
    widest_ = 0;
    if (text.empty() || !(style.fontSize > 0)) return;

    float wrapWidth = 0;
    // A wrap width of 0 means no wrapping, so a rectangle without width gets the smallest positive
    // float instead and breaks after each character.
    if (style.wrap) wrapWidth = rect.width > 0 ? rect.width : std::numeric_limits<float>::min();
    lines_.push_back(LaidOutLine{});
    Break(text, style.fontSize, wrapWidth);
    // Counted before truncation, as is widest_, so both describe the full text.
    brokenLines_ = static_cast<int>(lines_.size());

    const float lineStep = engine::text_metrics::kLineHeight * style.fontSize * style.lineSpacing;
    if (style.truncate && lineStep > 0) {
        constexpr float kSlack = 1e-3f;
        // The slack forgives rounding: at a step of 20, a height of 59.9995 still fits three
        // lines.
        auto fit =
            static_cast<std::size_t>(std::max(0.0f, std::floor((rect.height + kSlack) / lineStep)));
        if (fit < lines_.size()) {
            lines_.resize(fit);
            glyphs_.resize(fit == 0 ? 0
                                    : static_cast<std::size_t>(lines_.back().firstGlyph +
                                                               lines_.back().glyphCount));
        }
    }

    // Relies on the anchors being numbered in rows of three: 5 gives 5 % 3 = 2, right, and 5 / 3 =
    // 1, middle.
    const int a = static_cast<int>(style.alignment);
    const float horizontal = (a % 3) * 0.5f;  // left, centre, right
    const float vertical = (a / 3) * 0.5f;    // upper, middle, lower
    const float height = static_cast<float>(lines_.size()) * lineStep;
    // Text 40 high in a rectangle 100 high starts 30 below the top when centred. Text taller than
    // the rectangle makes the difference negative and sticks out above.
    const float top = rect.yMax() - (rect.height - height) * vertical;
    for (std::size_t n = 0; n < lines_.size(); ++n) {
        LaidOutLine& line = lines_[n];
        line.baseline = top - static_cast<float>(n) * lineStep - kFontAscent * style.fontSize;
        const float x = rect.xMin() + (rect.width - line.width) * horizontal;
        for (int g = 0; g < line.glyphCount; ++g) {
            PlacedGlyph& glyph = glyphs_[static_cast<std::size_t>(line.firstGlyph + g)];
            glyph.pen = {x + glyph.pen.x, line.baseline};
        }
    }
}

}  // namespace app
