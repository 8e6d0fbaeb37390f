#pragma once
// Text on a canvas (Text) and in the scene (TextMesh), and the glyph-width model both use to
// measure text. The model holds the advance widths of the font the program draws with
// (DejaVu Sans) for printable ASCII, so a text that measures as fitting fits when drawn.

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextExtent {
    float width = 0;   // the widest line
    float height = 0;  // all lines
    int lines = 0;
};

namespace text_metrics {
// Advance of one character, in ems.
float Advance(char32_t c);
// Height of one line, in ems.
inline constexpr float kLineHeight = 1.164f;
// Size of the text at the font size; wrapWidth > 0 wraps at spaces (and inside words that are
// longer than a line); "\n" always breaks.
TextExtent Measure(std::string_view text, float fontSize, float lineSpacing = 1.0f,
                   float wrapWidth = 0);
}  // namespace text_metrics

class Text : public Graphic {
  public:
    std::string text;
    int fontSize = 14;
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

    // Size of the whole text as laid out in its rect (wrapped when the mode wraps).
    TextExtent Extent() const;
    float preferredWidth() const;
    float preferredHeight() const { return Extent().height; }
    // True when all of the text lies inside its rect (nothing clipped or spilling out).
    bool Fits() const;
    bool Fits(Vector2 size) const;
};

enum class TextAlignment { Left, Center, Right };

// 3-D text in the scene, drawn at the object's pose; characterSize is world units per font unit
// at fontSize 10 (a fontSize of 0 means 13).
class TextMesh : public Component {
  public:
    std::string text;
    int fontSize = 0;
    float characterSize = 1.0f;
    float lineSpacing = 1.0f;
    float offsetZ = 0;
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    Color color = Color::white();

    // Size of the text in world units (before the object's scale).
    Vector2 WorldSize() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
