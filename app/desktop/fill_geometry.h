#pragma once
// The visible part of an Image on the canvas: the whole rect, or for a filled image the part
// its fill amount, method, origin and direction uncover. Pure geometry, in canvas space
// (origin bottom-left, +Y up).
//
// Radial origins: Radial90 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right corner;
// Radial180 0 bottom, 1 left, 2 top, 3 right edge; Radial360 0 bottom, 1 right, 2 top, 3 left.
// Linear origins: 0 left/bottom, 1 right/top. Radial angles are measured in the image's unit
// square (as its texture would be), so the cut of half a Radial90 fill runs corner to corner.

#include <array>

#include "engine/core/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace app {

// A polygon that is a fan around points[0]: triangles (0, i, i + 1) for i = 1 .. count − 2.
struct FillPolygon {
    std::array<engine::Vector2, 8> points{};
    int count = 0;

    int triangleCount() const { return count >= 3 ? count - 2 : 0; }
    float Area() const;
};

struct FillSettings {
    engine::ImageType type = engine::ImageType::Simple;
    engine::FillMethod method = engine::FillMethod::Horizontal;
    int origin = 0;
    bool clockwise = true;
    float amount = 1;

    static FillSettings Of(const engine::Image& image);
};

FillPolygon VisiblePolygon(const engine::Rect& rect, const FillSettings& fill);

}  // namespace app
