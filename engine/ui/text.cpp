/*
 * Estimates the size of a string by adding up per-character advance widths. Measure cuts the text
 * into lines at newlines and into words at spaces, while a LineBreaker carries the running line
 * width, the widest line and the line count from one word to the next. Text measures against the
 * width of its rect, whereas TextMesh measures unwrapped and scales the result to world units.
 * Widths are in ems until multiplied by the font size.
 */
#include "engine/ui/text.h"

#include "engine/core/engine.h"
#include "engine/render/render_world.h"

#include <algorithm>
#include <array>
#include <limits>

namespace engine {
namespace text_metrics {
namespace {

// DejaVu Sans advance widths for U+0020..U+007E, in font units (2048 per em).
constexpr std::array<int, 95> kAsciiAdvance = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799,  690,  799,  1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186, 569,  1995, 1298, 1253,
    1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716,
};
constexpr float kUnitsPerEm = 2048.0f;

// Decodes one UTF-8 sequence at text[i], advancing i; malformed bytes read as U+FFFD.
char32_t NextCodepoint(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    // The lead byte tells how many continuation bytes follow; -1 marks a continuation byte (0x80
    // to 0xBF) found where a lead should be.
    int extra = (lead >= 0xF0) ? 3 : (lead >= 0xE0) ? 2 : (lead >= 0xC0) ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The shifted mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for 1, 2 or 3
    // continuation bytes. For C3 A9 this gives 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed, so the next call reads it as a fresh
        // lead. The lead itself is already behind i, so callers' loops still advance.
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

// The line in progress is counted in lines from the start, but enters widest only when NewLine
// closes it. Whoever reads the result must therefore compare widest with lineWidth as well.
struct LineBreaker {
    float fontSize;
    float wrapWidth;
    float lineWidth = 0;  // of the current line, words placed so far
    float widest = 0;
    int lines = 1;

    void NewLine() {
        widest = std::max(widest, lineWidth);
        lineWidth = 0;
        ++lines;
    }
    // Places a word (its width and the width of the space before it).
    void PlaceWord(std::string_view word, float spaceBefore) {
        float width = 0;
        for (std::size_t i = 0; i < word.size();)
            width += Advance(NextCodepoint(word, i)) * fontSize;
        if (wrapWidth <= 0) {
            lineWidth += spaceBefore + width;
            return;
        }
        // With a limit of 100, 70 already placed, a space of 5 and a word of 30, the total of 105
        // moves the word to a new line and drops the space. On an empty line a break would gain
        // nothing, hence the first test.
        if (lineWidth > 0 && lineWidth + spaceBefore + width > wrapWidth) {
            NewLine();
            spaceBefore = 0;
        }
        // A break above resets lineWidth to 0, so a positive lineWidth here means the word was
        // found to fit behind the others.
        if (width <= wrapWidth || lineWidth > 0) {
            lineWidth += spaceBefore + width;
            return;
        }
        // A word longer than a line breaks between characters.
        for (std::size_t i = 0; i < word.size();) {
            float w = Advance(NextCodepoint(word, i)) * fontSize;
            // Each line takes at least one character, even one wider than the limit, so a tiny
            // wrapWidth gives one character per line and no empty lines.
            if (lineWidth > 0 && lineWidth + w > wrapWidth) NewLine();
            lineWidth += w;
        }
    }
};

}  // namespace

// For example 'A' is entry 33 of the table, 1401 / 2048 or about 0.684 em. A tab counts as four
// spaces, and other control characters take no width.
float Advance(char32_t c) {
    if (c >= 0x20 && c <= 0x7E) return static_cast<float>(kAsciiAdvance[c - 0x20]) / kUnitsPerEm;
    if (c == '\t') return 4 * static_cast<float>(kAsciiAdvance[0]) / kUnitsPerEm;
    if (c < 0x20) return 0;
    // CJK and other full-width scripts take a whole em; anything else the width of a digit.
    if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) ||
        (c >= 0xFF00 && c <= 0xFF60)) {
        return 1.0f;
    }
    return 1303.0f / kUnitsPerEm;
}

TextExtent Measure(std::string_view text, float fontSize, float lineSpacing, float wrapWidth) {
    TextExtent out;
    if (text.empty()) return out;
    LineBreaker breaker{fontSize, wrapWidth};
    const float space = Advance(' ') * fontSize;
    std::size_t start = 0;
    // The <= lets a text that ends in a newline run once more with an empty line, so "a\n"
    // measures two lines.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Words separated by single spaces; runs of spaces keep their width.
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
            breaker.PlaceWord(line.substr(i, j - i), pendingSpace);
            pendingSpace = 0;
            i = j;
        }
        breaker.lineWidth += pendingSpace;  // trailing spaces count without wrapping
        if (end == std::string_view::npos) break;
        breaker.NewLine();
        start = end + 1;
    }
    // The last line has not been closed by NewLine, so its width is compared here.
    out.width = std::max(breaker.widest, breaker.lineWidth);
    out.lines = breaker.lines;
    out.height = static_cast<float>(out.lines) * kLineHeight * fontSize * lineSpacing;
    return out;
}

}  // namespace text_metrics

TextExtent Text::Extent() const {
    float wrap = 0;
    if (horizontalOverflow == HorizontalWrapMode::Wrap) {
        // Measure takes 0 as "do not wrap", so a missing or zero width must become a tiny positive
        // one. A Text without a RectTransform ends up with that width too.
        if (auto rt = rectTransform()) wrap = rt->rect().width;
        if (wrap <= 0)
            wrap = std::numeric_limits<float>::min();  // a zero-width rect wraps everything
    }
    return text_metrics::Measure(text, static_cast<float>(fontSize), lineSpacing, wrap);
}

// Passing 0 switches wrapping off, so the result is the width at which just the newlines in the
// text break it.
float Text::preferredWidth() const {
    return text_metrics::Measure(text, static_cast<float>(fontSize), lineSpacing, 0).width;
}

bool Text::Fits() const {
    auto rt = rectTransform();
    // Without a rect there is no room at all, so just the empty text fits.
    if (!rt) return text.empty();
    return Fits(rt->rect().size());
}

// The lower bound on the width keeps wrapping switched on for a zero-width size. The slack absorbs
// rounding in the summed advances, so a box of exactly the measured size still fits.
bool Text::Fits(Vector2 size) const {
    float wrap = horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(size.x, 1e-6f) : 0.0f;
    TextExtent e = text_metrics::Measure(text, static_cast<float>(fontSize), lineSpacing, wrap);
    constexpr float kSlack = 1e-3f;
    return e.width <= size.x + kSlack && e.height <= size.y + kSlack;
}

// With characterSize 0.5 a measured width of 40 becomes 40 * 0.05 = 2 world units.
Vector2 TextMesh::WorldSize() const {
    float size = static_cast<float>(fontSize == 0 ? 13 : fontSize);
    TextExtent e = text_metrics::Measure(text, size, lineSpacing, 0);
    // characterSize is world units per font unit at size 10.
    float unit = characterSize / 10.0f;
    return {e.width * unit, e.height * unit};
}

void TextMesh::OnEnable() {
    engine().System<RenderWorld>().Add(*this);
}

void TextMesh::OnDisable() {
    // Disabling must also work when there is no RenderWorld to leave.
    if (auto* world = engine().FindSystem<RenderWorld>()) world->Remove(*this);
}

}  // namespace engine
