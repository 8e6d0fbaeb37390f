#pragma once
// A small painter for pictures made in code: shapes given by their signed distance, laid one
// over another in grey on a transparent picture, with edges smoothed over one texel. Each filled
// shape is lit from above (lighter at its top, darker at its bottom) and outlined by a darker
// rim, so parts of one tone laid over each other stay apart. The grey is what a tint colours.
//
// Shapes are placed in design units on a canvas whose origin is the bottom-left corner, +y up;
// the picture maps that canvas onto its texels, so one drawing renders at any size.

#include <array>
#include <initializer_list>
#include <vector>

#include "app/desktop/surface_textures.h"
#include "engine/core/math.h"

namespace app {

// A shape by its signed distance (negative inside) in design units.
class Shape {
  public:
    // A box from `min` to `max`, its corners rounded by `radius`.
    static Shape Box(engine::Vector2 min, engine::Vector2 max, float radius = 0);
    // The same box turned by `degrees` (counter-clockwise) about its centre.
    static Shape TurnedBox(engine::Vector2 min, engine::Vector2 max, float degrees,
                           float radius = 0);
    static Shape Circle(engine::Vector2 centre, float radius);
    // A simple polygon of 3 to 8 corners (either winding), grown by `radius`, which rounds it.
    static Shape Polygon(std::initializer_list<engine::Vector2> corners, float radius = 0);
    // A band of `thickness` along the outline of another shape: a loop, a trigger guard.
    static Shape Outline(const Shape& inner, float thickness);

    float Distance(engine::Vector2 p) const;
    // Lowest and highest design y the shape covers (for its lighting).
    float bottom() const { return min_.y; }
    float top() const { return max_.y; }
    engine::Vector2 min() const { return min_; }
    engine::Vector2 max() const { return max_; }

  private:
    enum class Kind { Box, Circle, Polygon };
    Kind kind_ = Kind::Box;
    engine::Vector2 centre_;
    engine::Vector2 half_;
    float cos_ = 1, sin_ = 0;  // the box's turn
    float radius_ = 0;
    float band_ = 0;  // > 0: only the band of this thickness along the outline
    std::array<engine::Vector2, 8> corners_{};
    int cornerCount_ = 0;
    engine::Vector2 min_, max_;  // bounds, rounding and band included
};

class PicturePainter {
  public:
    // A transparent picture of `width` × `height` texels showing the design canvas
    // `designWidth` × `designHeight`.
    PicturePainter(int width, int height, float designWidth, float designHeight);

    // Lays the shape over what is there in `tone` (0 black to 1 white), lit and rimmed.
    void Fill(const Shape& shape, float tone);
    // The same without light or rim: grooves, slits, small marks.
    void Flat(const Shape& shape, float tone);
    // Takes the shape out of what is there: holes, gaps.
    void Cut(const Shape& shape);

    // The picture so far as straight-alpha RGBA, rows bottom to top.
    TextureImage Finish() const;

  private:
    // The texels a shape may touch, inclusive.
    struct Texels {
        int x0, y0, x1, y1;
    };
    Texels Covered(const Shape& shape) const;
    void Lay(const Shape& shape, float tone, bool lit);
    engine::Vector2 DesignPoint(int x, int y) const;

    int width_, height_;
    float scale_;  // texels per design unit
    std::vector<float> grey_, alpha_;
};

}  // namespace app
