// What the renderer computes before it reaches OpenGL: the view conversion, the visible part
// of filled images, text layout against the engine's measure, the font atlas and PNG writing.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "app/desktop/fill_geometry.h"
#include "app/desktop/font_atlas.h"
#include "app/desktop/screenshot.h"
#include "app/desktop/text_layout.h"
#include "app/desktop/view_math.h"
#include "engine/ui/text.h"
#include "support/engine_fixture.h"

using namespace engine;
using app::FillPolygon;
using app::FillSettings;

namespace {

// Checks the renderer's calculations and files with no window or OpenGL context. Matrices are
// tested on points worked out by hand, fill polygons by their area and by sample points, and text
// layout and font advances against the engine's text_metrics, so that drawing and measuring agree.
// The atlas cache and the PNG writer are tested through real files in temporary directories. Most
// table rows carry a label or text that is streamed into the checks, so a failure names its row.
void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST(ViewConversion, EngineForwardLooksDownMinusZRightStaysRightUpStaysUp) {
    struct Case {
        const char* what;
        Vector3 cameraPosition;
        Quaternion cameraRotation;
        Vector3 world;
        Vector3 view;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 0}, Quaternion::identity(), {0, 0, 5}, {0, 0, -5}},
        {"right and up", {0, 0, 0}, Quaternion::identity(), {2, 3, 1}, {2, 3, -1}},
        {"moved camera", {1, 2, 3}, Quaternion::identity(), {1, 2, 4}, {0, 0, -1}},
        // Turned right by 90°: world +X is ahead and world −Z is to the right.
        {"turned right", {0, 0, 0}, Quaternion::Euler(0, 90, 0), {4, 0, 0}, {0, 0, -4}},
        {"turned right, side", {0, 0, 0}, Quaternion::Euler(0, 90, 0), {0, 0, -2}, {2, 0, 0}},
        // Pitched down by 30°: a point straight below-ahead on the view axis.
        {"pitched down",
         {0, 0, 0},
         Quaternion::Euler(30, 0, 0),
         {0, -std::sin(30 * Mathf::Deg2Rad), std::cos(30 * Mathf::Deg2Rad)},
         {0, 0, -1}},
    };
    for (const Case& c : cases) {
        // The camera's position is taken off first, then its rotation undone, then z negated. For
        // "moved camera", (1, 2, 4) less (1, 2, 3) is (0, 0, 1), which becomes (0, 0, -1).
        ExpectNear(app::ViewMatrix(c.cameraPosition, c.cameraRotation).TransformPoint(c.world),
                   c.view, c.what);
    }
}

TEST(ViewConversion, ProjectionMapsClipPlanesAndFieldOfView) {
    // The arguments are the vertical field of view in degrees, width over height, and the near and
    // far distances.
    const app::Mat4 p = app::PerspectiveMatrix(60, 2, 0.5f, 100);
    // TransformPoint has to divide by w for this to hold: the near plane lands on -1 and the far
    // plane on 1, the depth range OpenGL clips to.
    EXPECT_NEAR(p.TransformPoint({0, 0, -0.5f}).z, -1, 1e-4f);
    EXPECT_NEAR(p.TransformPoint({0, 0, -100}).z, 1, 1e-3f);
    // The top edge of a 60° view at distance 1 is tan(30°) up; the right edge is twice as wide.
    const float top = std::tan(30 * Mathf::Deg2Rad);
    EXPECT_NEAR(p.TransformPoint({0, top, -1}).y, 1, 1e-4f);
    EXPECT_NEAR(p.TransformPoint({2 * top, 0, -1}).x, 1, 1e-4f);
}

TEST(ViewConversion, ModelAndNormalMatricesFollowTheTransform) {
    const Quaternion q = Quaternion::Euler(10, 40, 5);
    const Vector3 scale{2, 0.5f, 3};
    const app::Mat4 m = app::ModelMatrix({1, 2, 3}, q, scale);
    // The order is scale, rotate, translate. The point (1, 1, 1) scales to (2, 0.5, 3), is turned
    // by q, and only then moved by (1, 2, 3).
    ExpectNear(m.TransformPoint({1, 1, 1}), Vector3{1, 2, 3} + q * Vector3{2, 0.5f, 3}, "model");
    // A normal stays perpendicular to the surface under non-uniform scale.
    const auto n = app::NormalMatrix(q, scale);
    const Vector3 normal{1, 1, 0};
    // The nine values are stored column by column, so normal.x multiplies n[0], n[1] and n[2].
    const Vector3 worldNormal{n[0] * normal.x + n[3] * normal.y + n[6] * normal.z,
                              n[1] * normal.x + n[4] * normal.y + n[7] * normal.z,
                              n[2] * normal.x + n[5] * normal.y + n[8] * normal.z};
    // Before the transform, (1, 1, 0) and (1, -1, 0) are perpendicular. Scaling turns the tangent
    // into (2, -0.5, 0). Scaling the normal the same way would give (2, 0.5, 0) and a dot product
    // of 3.75, while dividing by the scale gives (0.5, 2, 0) and 0. The rotation changes neither
    // result.
    const Vector3 tangent = m.TransformDirection({1, -1, 0});
    EXPECT_NEAR(Vector3::Dot(worldNormal, tangent), 0, 1e-4f);
}

// ---- fill geometry ----

bool Inside(const FillPolygon& poly, Vector2 p) {
    // Twice the signed area of triangle abc: positive when c lies to the left of the line from a
    // to b.
    auto cross = [](Vector2 a, Vector2 b, Vector2 c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    // Splits the polygon into a fan of triangles around points[0]. Fewer than three points make no
    // triangle, so nothing is inside. For a shape that is not convex, such as a three-quarter
    // fill, the fan matches the shape only if all of it can be seen from points[0].
    for (int i = 1; i + 1 < poly.count; ++i) {
        Vector2 a = poly.points[0], b = poly.points[static_cast<std::size_t>(i)],
                c = poly.points[static_cast<std::size_t>(i) + 1];
        float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
        bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
        // The point is inside when the three signs do not conflict, so either winding works and a
        // point on an edge counts as inside.
        if (!(negative && positive)) return true;
    }
    return false;
}

FillSettings Filled(FillMethod method, int origin, bool clockwise, float amount) {
    FillSettings f;
    f.type = ImageType::Filled;
    f.method = method;
    f.origin = origin;
    f.clockwise = clockwise;
    // Passed on without clamping, so tests can hand in 1.5, -1 or NaN.
    f.amount = amount;
    return f;
}

TEST(FillGeometry, EachMethodUncoversItsShareFromItsOriginInItsDirection) {
    // A wide rect, so angles measured in the image's square differ from canvas angles.
    const Rect rect(100, 50, 400, 100);
    // Turns fractions of the rect into canvas points, with v counted from the bottom: at(0.2, 0.5)
    // is (180, 100).
    auto at = [&](float u, float v) {
        return Vector2{rect.x + u * rect.width, rect.y + v * rect.height};
    };
    struct Case {
        const char* what;
        FillSettings fill;
        float share;  // of the rect's area
        // A point the fill must cover and one it must leave out. The area alone would be the same
        // for the opposite origin or direction.
        Vector2 in, out;
    };
    const Case cases[] = {
        {"horizontal from the left", Filled(FillMethod::Horizontal, 0, true, 0.3f), 0.3f,
         at(0.2f, 0.5f), at(0.4f, 0.5f)},
        {"horizontal from the right", Filled(FillMethod::Horizontal, 1, true, 0.3f), 0.3f,
         at(0.8f, 0.5f), at(0.6f, 0.5f)},
        {"vertical from the bottom", Filled(FillMethod::Vertical, 0, true, 0.25f), 0.25f,
         at(0.5f, 0.1f), at(0.5f, 0.4f)},
        {"vertical from the top", Filled(FillMethod::Vertical, 1, true, 0.25f), 0.25f,
         at(0.5f, 0.9f), at(0.5f, 0.6f)},
        {"radial 90 half, clockwise", Filled(FillMethod::Radial90, 0, true, 0.5f), 0.5f,
         at(0.2f, 0.8f), at(0.8f, 0.2f)},
        {"radial 90 half, anticlockwise", Filled(FillMethod::Radial90, 0, false, 0.5f), 0.5f,
         at(0.8f, 0.2f), at(0.2f, 0.8f)},
        {"radial 90 from the top right", Filled(FillMethod::Radial90, 2, true, 0.5f), 0.5f,
         at(0.9f, 0.2f), at(0.2f, 0.9f)},
        {"radial 180 from the bottom", Filled(FillMethod::Radial180, 0, true, 0.5f), 0.5f,
         at(0.25f, 0.5f), at(0.75f, 0.5f)},
        {"radial 180 from the left", Filled(FillMethod::Radial180, 1, true, 0.5f), 0.5f,
         at(0.5f, 0.75f), at(0.5f, 0.25f)},
        {"radial 360 quarter, clockwise", Filled(FillMethod::Radial360, 0, true, 0.25f), 0.25f,
         at(0.25f, 0.25f), at(0.75f, 0.25f)},
        {"radial 360 quarter, anticlockwise", Filled(FillMethod::Radial360, 0, false, 0.25f), 0.25f,
         at(0.75f, 0.25f), at(0.25f, 0.25f)},
        {"radial 360 from the top", Filled(FillMethod::Radial360, 2, true, 0.25f), 0.25f,
         at(0.75f, 0.75f), at(0.25f, 0.75f)},
        {"radial 360 three quarters", Filled(FillMethod::Radial360, 0, true, 0.75f), 0.75f,
         at(0.75f, 0.75f), at(0.75f, 0.25f)},
        {"radial 360 eighth", Filled(FillMethod::Radial360, 0, true, 0.125f), 0.125f,
         at(0.4f, 0.05f), at(0.1f, 0.4f)},
    };
    for (const Case& c : cases) {
        FillPolygon poly = app::VisiblePolygon(rect, c.fill);
        // The rect's area is 40000. The radial eighth runs clockwise from the bottom centre to the
        // bottom-left corner, a triangle 200 wide and 50 high with area 5000, which is 0.125 of
        // the whole. That is 45° in the image's square but not on the canvas.
        EXPECT_NEAR(poly.Area(), c.share * rect.width * rect.height, 1.0f) << c.what;
        EXPECT_TRUE(Inside(poly, c.in)) << c.what;
        EXPECT_FALSE(Inside(poly, c.out)) << c.what;
    }
}

TEST(FillGeometry, FullEmptyOutOfRangeAndUnfilledImages) {
    const Rect rect(0, 0, 200, 100);
    for (FillMethod m : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial90,
                         FillMethod::Radial180, FillMethod::Radial360}) {
        EXPECT_NEAR(app::VisiblePolygon(rect, Filled(m, 0, true, 1)).Area(), 20000, 1)
            << static_cast<int>(m);
        // An amount above 1 counts as full, and a full fill must cover the whole rect whatever its
        // origin and direction.
        EXPECT_NEAR(app::VisiblePolygon(rect, Filled(m, 3, false, 1.5f)).Area(), 20000, 1)
            << static_cast<int>(m);
        EXPECT_EQ(app::VisiblePolygon(rect, Filled(m, 0, true, 0)).count, 0);
        // Comparisons with NaN are false, so a plain test for amount <= 0 would let it through. It
        // must give an empty polygon like zero does.
        EXPECT_EQ(app::VisiblePolygon(rect, Filled(m, 0, true, std::nanf(""))).count, 0);
        EXPECT_EQ(app::VisiblePolygon(rect, Filled(m, 0, true, -1)).count, 0);
    }
    // A simple image shows whole whatever its fill amount says; an empty rect shows nothing.
    FillSettings simple = Filled(FillMethod::Horizontal, 0, true, 0.1f);
    simple.type = ImageType::Simple;
    EXPECT_NEAR(app::VisiblePolygon(rect, simple).Area(), 20000, 1);
    EXPECT_EQ(app::VisiblePolygon(Rect(0, 0, 0, 10), simple).count, 0);
}

// ---- text layout ----

app::TextStyle Style(float size, TextAnchor anchor = TextAnchor::UpperLeft, bool wrap = true,
                     bool truncate = true) {
    app::TextStyle s;
    s.fontSize = size;
    s.alignment = anchor;
    s.wrap = wrap;
    s.truncate = truncate;
    return s;
}

TEST(TextLayout, BreaksLinesExactlyAsTheEngineMeasures) {
    struct Case {
        const char* text;
        float width;
    };
    const Case cases[] = {
        {"Level Complete", 1000},
        {"Level Complete", 150},
        {"Every robot counts, so play the next level now", 220},
        {"Supercalifragilistic", 60},  // a word longer than a line
        {"two  spaces   and\nnew lines\n\nhere", 120},
        {"trailing spaces     ", 100},
        {"Caf\xC3\xA9 \xE2\x82\xAC"
         "12 \xE6\x97\xA5\xE6\x9C\xAC",
         80},
        {"", 100},
        {"x", 0},
    };
    // One layout serves all cases, so each call to Layout must clear the lines and glyphs of the
    // one before.
    app::TextLayout layout;
    for (const Case& c : cases) {
        const float size = 24;
        layout.Layout(c.text, Rect(0, 0, c.width, 1000), Style(size));
        // For the rect of zero width the engine measures with a tiny positive limit, which is too
        // narrow for any glyph but still a limit to wrap at.
        TextExtent expected =
            text_metrics::Measure(c.text, size, 1.0f, c.width > 0 ? c.width : 1e-30f);
        EXPECT_EQ(layout.brokenLineCount(), expected.lines) << c.text;
        EXPECT_NEAR(layout.widestLine(), expected.width, 1e-3f) << c.text;
    }
}

TEST(TextLayout, AlignsLinesInTheRectAndDropsWhatATruncatingRectCannotHold) {
    app::TextLayout layout;
    const Rect rect(10, 20, 300, 100);
    // The distance from one line to the next, and so the height of a block with a single line.
    const float size = 20, step = text_metrics::kLineHeight * size;
    const float width = text_metrics::Measure("Robots", size).width;

    layout.Layout("Robots", rect, Style(size, TextAnchor::UpperLeft));
    // Must stop the test on failure, because the next checks read the first glyph and line.
    ASSERT_EQ(layout.lines().size(), 1u);
    EXPECT_FLOAT_EQ(layout.glyphs().front().pen.x, 10);
    // y grows upwards, so the rect's top is 20 + 100 = 120 and the baseline lies one ascent below
    // it.
    EXPECT_NEAR(layout.lines()[0].baseline, 120 - app::kFontAscent * size, 1e-4f);

    layout.Layout("Robots", rect, Style(size, TextAnchor::MiddleCenter));
    EXPECT_NEAR(layout.glyphs().front().pen.x, 10 + (300 - width) / 2, 1e-3f);
    // Half of the height left over by the single line goes above it, and the baseline is one
    // ascent further down.
    EXPECT_NEAR(layout.lines()[0].baseline, 120 - (100 - step) / 2 - app::kFontAscent * size,
                1e-3f);

    layout.Layout("Robots", rect, Style(size, TextAnchor::LowerRight));
    // The right edge is 10 + 300 = 310, so the text starts its own width before it.
    EXPECT_NEAR(layout.glyphs().front().pen.x, 310 - width, 1e-3f);
    // The line rests on the rect's bottom at 20, which puts its top at 20 + step.
    EXPECT_NEAR(layout.lines()[0].baseline, 20 + step - app::kFontAscent * size, 1e-3f);

    // Five lines in a rect that holds four: the last is dropped, unless the rect overflows.
    const std::string five = "a\nb\nc\nd\ne";
    layout.Layout(five, rect, Style(size));
    EXPECT_EQ(layout.brokenLineCount(), 5);
    // Holds while four steps fit in a height of 100 and five do not, so a change to the size or to
    // kLineHeight can move this count. brokenLineCount() still reports the lines before the cut.
    EXPECT_EQ(layout.lines().size(), 4u);
    // Line breaks make no glyphs: one letter remains for each line kept.
    EXPECT_EQ(layout.glyphs().size(), 4u);
    layout.Layout(five, rect, Style(size, TextAnchor::UpperLeft, true, false));
    EXPECT_EQ(layout.glyphs().size(), 5u);
    // Too small for even one line: nothing shows.
    layout.Layout("hidden", Rect(0, 0, 300, 5), Style(size));
    EXPECT_TRUE(layout.glyphs().empty());
    // Without wrapping a long line stays one line.
    layout.Layout("a long line that does not wrap", Rect(0, 0, 30, 100),
                  Style(size, TextAnchor::UpperLeft, false));
    // Truncation is still on here, yet it drops lines by height only: a line wider than the rect
    // is kept.
    EXPECT_EQ(layout.lines().size(), 1u);
}

TEST(TextLayout, DecodesUtf8AndReplacesMalformedBytes) {
    // The literal is split because a hex escape takes in every hex digit that follows, so an 'a'
    // straight after \xA9 would become part of it.
    std::string text =
        "\xC3\xA9"
        "a\xFF\xE2\x82";
    // NextCodepoint moves this index on past what it read: from 0 to 2, 3, 4 and then 6.
    std::size_t i = 0;
    EXPECT_EQ(app::NextCodepoint(text, i), U'\u00E9');
    EXPECT_EQ(app::NextCodepoint(text, i), U'a');
    EXPECT_EQ(app::NextCodepoint(text, i), U'\uFFFD');
    EXPECT_EQ(app::NextCodepoint(text, i), U'\uFFFD');  // cut short at the end
    // The two bytes of the cut-off sequence are used up together and give one replacement
    // character. An index that did not reach the end would keep a caller's loop running.
    EXPECT_EQ(i, text.size());
}

// ---- font atlas ----

TEST(FontAtlas, DrawsWithTheAdvancesTheEngineMeasuresWith) {
    app::FontAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.Load(app::kDefaultFontPath, error)) << error;
    // Covers printable ASCII from space to '~'; 0x7F is a control character.
    for (char32_t c = 0x20; c < 0x7F; ++c) {
        const app::AtlasGlyph* g = atlas.Find(c);
        ASSERT_NE(g, nullptr);
        // Lines are broken by the engine's advances but drawn with the atlas's, so a difference
        // would push text out of its rect or leave gaps.
        EXPECT_NEAR(g->advance, text_metrics::Advance(c), 1e-3f) << static_cast<char>(c);
        // A space moves the pen but has nothing to draw.
        EXPECT_EQ(g->visible, c != ' ') << static_cast<char>(c);
    }
    // Baked glyphs sit inside the atlas; a glyph the atlas lacks shows as '?'.
    const app::AtlasGlyph* e = atlas.Find(U'\u00E9');
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->visible);
    EXPECT_GT(e->uvMax.x, e->uvMin.x);
    EXPECT_LE(e->uvMax.x, 1.0f);
    // Compares the pointers: a missing character returns the very entry of '?', not a copy or
    // null.
    EXPECT_EQ(atlas.Find(U'\u4E00'), atlas.Find('?'));
    // The solid block is fully inside.
    Vector2 uv = atlas.solidUv();
    // Row and column are each cut to whole numbers before they are combined. Multiplying a
    // fractional row by the width would land in the wrong column. The atlas holds one byte per
    // pixel.
    auto px = static_cast<std::size_t>(uv.y * static_cast<float>(atlas.height())) *
                  static_cast<std::size_t>(atlas.width()) +
              static_cast<std::size_t>(uv.x * static_cast<float>(atlas.width()));
    EXPECT_EQ(atlas.pixels().at(px), 255);
}

TEST(FontAtlas, AMissingOrBrokenFontFailsWithAReason) {
    testing_support::TempDir dir;
    app::FontAtlas atlas;
    std::string error;
    EXPECT_FALSE(atlas.Load(dir.path() / "none.ttf", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    // With nothing loaded there is no '?' to fall back on, so the result is null.
    EXPECT_EQ(atlas.Find('A'), nullptr);
    std::filesystem::path junk = dir.path() / "junk.ttf";
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before Load opens it.
    std::ofstream(junk) << "this is not a font at all";
    EXPECT_FALSE(atlas.Load(junk, error));
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
    EXPECT_FALSE(atlas.loaded());
}

TEST(FontAtlas, TheCacheGivesTheSameAtlasAndIsRebuiltWhenDamaged) {
    testing_support::TempDir dir;
    const std::filesystem::path font = dir.path() / "font.ttf";
    std::filesystem::copy_file(app::kDefaultFontPath, font);
    const std::filesystem::path cache = dir.path() / "font.cache";
    std::string error;
    app::FontAtlas baked;
    // No cache exists yet, so this call has to bake the font and also write the cache file.
    ASSERT_TRUE(baked.LoadCached(font, cache, error)) << error;
    ASSERT_TRUE(std::filesystem::exists(cache));

    auto sameAs = [&](const app::FontAtlas& other) {
        EXPECT_EQ(other.pixels(), baked.pixels());
        for (char32_t c : {U'A', U'g', U'?', U'\u00E9', U'\u2026'}) {
            const app::AtlasGlyph* a = baked.Find(c);
            const app::AtlasGlyph* b = other.Find(c);
            // Inside a lambda a failed ASSERT leaves only the lambda, and the test carries on
            // after the call.
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(a->uvMin, b->uvMin);
            EXPECT_EQ(a->uvMax, b->uvMax);
            EXPECT_FLOAT_EQ(a->advance, b->advance);
        }
    };
    app::FontAtlas cached;
    ASSERT_TRUE(cached.LoadCached(font, cache, error)) << error;
    sameAs(cached);

    // A cut-off cache is baked again, and written whole again.
    const auto size = std::filesystem::file_size(cache);
    // Half the file leaves a cache that exists but is incomplete, which must be noticed and not
    // loaded as it is.
    std::filesystem::resize_file(cache, size / 2);
    app::FontAtlas rebuilt;
    ASSERT_TRUE(rebuilt.LoadCached(font, cache, error)) << error;
    sameAs(rebuilt);
    // The size was taken before the cut, so this shows the cache was written again and not just
    // ignored.
    EXPECT_EQ(std::filesystem::file_size(cache), size);
}

// ---- screenshots ----

TEST(Screenshot, WritesTheBottomUpFramebufferTopRowFirst) {
    testing_support::TempDir dir;
    const std::string path = (dir.path() / "shot.png").string();
    // Two rows: the bottom one red, the top one blue (as OpenGL reads them: bottom first).
    std::vector<unsigned char> pixels = {255, 0, 0,   255, 255, 0, 0,   255,
                                         0,   0, 255, 255, 0,   0, 255, 255};
    std::string error;
    // Two by two pixels of four bytes each need 16 bytes, with the bottom row in the first 8.
    ASSERT_TRUE(app::WritePng(path, 2, 2, pixels, error)) << error;
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file stores, so the offsets below
    // hold. The file's own count goes to channels.
    unsigned char* read = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    // Byte 2 is the blue value of the first pixel, and the second row starts at byte 2 * 4 = 8
    // with its red value.
    EXPECT_EQ(read[2], 255);      // top-left is blue
    EXPECT_EQ(read[8 + 0], 255);  // bottom-left is red
    stbi_image_free(read);

    // Three by three pixels would need 36 bytes and only 16 are there, so the call must refuse
    // before reading past the end.
    EXPECT_FALSE(app::WritePng(path, 3, 3, pixels, error));  // too few pixels
    // The parent directories do not exist, and a file that cannot be opened must be reported as a
    // failure.
    EXPECT_FALSE(
        app::WritePng((dir.path() / "no" / "such" / "dir.png").string(), 2, 2, pixels, error));
}

}  // namespace
