/*
 * Turns a rect and its fill settings into the polygon that stays visible, stored as a fan around
 * points[0]. VisiblePolygon turns away empty rects, limits the amount, answers linear fills with a
 * shortened rectangle and hands the other methods to Radial. Radial cuts the unit square through
 * Sector, which joins a start ray, the corners it passes and an end ray, then stretches the
 * result. Nothing is kept between calls, and a count of 0 means nothing shows.
 */
#include "app/desktop/fill_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace app {

using engine::FillMethod;
using engine::Rect;
using engine::Vector2;

namespace {

constexpr float kDegrees = engine::Mathf::Deg2Rad;

// Winds clockwise from the bottom-left corner (+Y up). Counter-clockwise sectors wind the other
// way, so callers can't count on one winding.
FillPolygon RectPolygon(float x0, float y0, float x1, float y1) {
    FillPolygon p;
    p.points[0] = {x0, y0};
    p.points[1] = {x0, y1};
    p.points[2] = {x1, y1};
    p.points[3] = {x1, y0};
    p.count = 4;
    return p;
}

Vector2 Direction(float degrees) {
    // In float, cos(90°) comes out near -4e-8. Left so, BoundaryPoint would see a ray going left
    // and, from a point on the left edge, stop at t = 0 instead of running up to the top.
    Vector2 d{std::cos(degrees * kDegrees), std::sin(degrees * kDegrees)};
    // Exact axes, so a ray along an edge stays on it.
    if (std::fabs(d.x) < 1e-6f) d.x = 0;
    if (std::fabs(d.y) < 1e-6f) d.y = 0;
    return d;
}

// Where a ray from a point inside (or on the edge of) the rect leaves it.
Vector2 BoundaryPoint(const Rect& r, Vector2 c, Vector2 d) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // A zero component never reaches the sides on its axis, so its distance is infinite and the
    // other axis decides.
    float tx = d.x > 0 ? (r.xMax() - c.x) / d.x : d.x < 0 ? (r.xMin() - c.x) / d.x : kInf;
    float ty = d.y > 0 ? (r.yMax() - c.y) / d.y : d.y < 0 ? (r.yMin() - c.y) / d.y : kInf;
    float t = std::max(0.0f, std::min(tx, ty));
    // Both distances are infinite for a zero direction; the result is then the start point itself.
    if (!std::isfinite(t)) t = 0;
    return c + d * t;
}

// Degrees from `start` to `angle` along the sweep's direction, in [0, 360).
float SweepOffset(float angle, float start, bool increasing) {
    float offset = increasing ? angle - start : start - angle;
    // fmod keeps the sign of its input, so negative results get a full turn added: from 45 to 0 is
    // 315 when increasing and 45 when decreasing.
    offset = std::fmod(offset, 360.0f);
    if (offset < 0) offset += 360.0f;
    return offset;
}

// The rect cut to the sector from `centre` that starts at `startDegrees` and turns by
// `sweepDegrees` (positive counter-clockwise).
FillPolygon Sector(const Rect& r, Vector2 centre, float startDegrees, float sweepDegrees) {
    FillPolygon p;
    if (sweepDegrees == 0) return p;
    const bool increasing = sweepDegrees > 0;
    const float extent = std::fabs(sweepDegrees);
    p.points[0] = centre;
    // At most seven points are used: the centre, this one, four corners and the end, so the array
    // of eight suffices.
    p.points[1] = BoundaryPoint(r, centre, Direction(startDegrees));
    p.count = 2;

    struct Corner {
        Vector2 point;
        float offset;
    };
    std::array<Corner, 4> corners{};
    int found = 0;
    const Vector2 all[4] = {r.min(), {r.xMin(), r.yMax()}, r.max(), {r.xMax(), r.yMin()}};
    for (Vector2 corner : all) {
        Vector2 v = corner - centre;
        // Radial90 puts the centre on a corner, which has no direction from itself.
        if (v.magnitude() < 1e-6f) continue;
        float angle = std::atan2(v.y, v.x) / kDegrees;
        float offset = SweepOffset(angle, startDegrees, increasing);
        // Corners lying on the start or end ray are left out, as BoundaryPoint already yields them
        // and they would appear twice.
        if (offset > 1e-4f && offset < extent - 1e-4f)
            corners[static_cast<std::size_t>(found++)] = {corner, offset};
    }
    // At most four: an insertion sort by sweep order.
    for (int i = 1; i < found; ++i) {
        for (int j = i; j > 0 && corners[static_cast<std::size_t>(j)].offset <
                                     corners[static_cast<std::size_t>(j - 1)].offset;
             --j) {
            std::swap(corners[static_cast<std::size_t>(j)],
                      corners[static_cast<std::size_t>(j - 1)]);
        }
    }
    for (int i = 0; i < found; ++i)
        p.points[static_cast<std::size_t>(p.count++)] = corners[static_cast<std::size_t>(i)].point;
    p.points[static_cast<std::size_t>(p.count++)] =
        BoundaryPoint(r, centre, Direction(startDegrees + sweepDegrees));
    return p;
}

FillPolygon RadialInUnitSquare(const Rect& r, const FillSettings& f);

// Radial fills turn in the image's own unit square, so half a Radial90 fill always cuts along
// the diagonal, whatever the rect's shape; the result is then stretched onto the rect.
FillPolygon Radial(const Rect& rect, const FillSettings& f) {
    FillPolygon unit = RadialInUnitSquare(Rect(0, 0, 1, 1), f);
    for (int i = 0; i < unit.count; ++i) {
        // Scaling and shifting keep straight edges straight, so the fan order still holds. On a
        // 200 by 50 rect, (1, 1) lands on the top-right corner.
        Vector2& p = unit.points[static_cast<std::size_t>(i)];
        p = {rect.x + p.x * rect.width, rect.y + p.y * rect.height};
    }
    return unit;
}

FillPolygon RadialInUnitSquare(const Rect& r, const FillSettings& f) {
    // Wraps into 0..3, negatives too: 5 becomes 1 and -1 becomes 3.
    const int origin = ((f.origin % 4) + 4) % 4;
    const float amount = f.amount;
    const float turn = f.clockwise ? -1.0f : 1.0f;
    switch (f.method) {
        case FillMethod::Radial90: {
            static constexpr float kMiddle[4] = {45, -45, -135, 135};
            const Vector2 corners[4] = {
                r.min(), {r.xMin(), r.yMax()}, r.max(), {r.xMax(), r.yMin()}};
            // kMiddle points along the diagonal into the square; stepping back 45 degrees starts
            // on an edge. Origin 0 clockwise starts at 90, up the left edge, and half the amount
            // ends at 45.
            float start = kMiddle[origin] - 45 * turn;
            return Sector(r, corners[origin], start, 90 * amount * turn);
        }
        case FillMethod::Radial180: {
            static constexpr float kInward[4] = {90, 0, -90, 180};
            const Vector2 c = r.center();
            const Vector2 edges[4] = {
                {c.x, r.yMin()}, {r.xMin(), c.y}, {c.x, r.yMax()}, {r.xMax(), c.y}};
            // Starts along the origin's own edge: origin 0 clockwise begins at 180, heading left,
            // and passes over the top to the right.
            float start = kInward[origin] - 90 * turn;
            return Sector(r, edges[origin], start, 180 * amount * turn);
        }
        default: {
            static constexpr float kStart[4] = {-90, 0, 90, 180};
            return Sector(r, r.center(), kStart[origin], 360 * amount * turn);
        }
    }
}

}  // namespace

float FillPolygon::Area() const {
    float area = 0;
    // Absolute triangle areas make the sum independent of winding; fewer than three points give 0.
    for (int i = 1; i + 1 < count; ++i) {
        Vector2 a = points[static_cast<std::size_t>(i)] - points[0];
        Vector2 b = points[static_cast<std::size_t>(i) + 1] - points[0];
        area += std::fabs(a.x * b.y - a.y * b.x) * 0.5f;
    }
    return area;
}

FillSettings FillSettings::Of(const engine::Image& image) {
    FillSettings f;
    f.type = image.type;
    f.method = image.fillMethod;
    f.origin = image.fillOrigin;
    f.clockwise = image.fillClockwise;
    f.amount = image.fillAmount;
    return f;
}

FillPolygon VisiblePolygon(const Rect& r, const FillSettings& f) {
    if (r.width <= 0 || r.height <= 0) return {};
    if (f.type != engine::ImageType::Filled)
        return RectPolygon(r.xMin(), r.yMin(), r.xMax(), r.yMax());
    // std::clamp would let NaN through, so it is turned into an empty fill first.
    const float amount = std::isnan(f.amount) ? 0.0f : std::clamp(f.amount, 0.0f, 1.0f);
    if (amount <= 0) return {};
    FillSettings clamped = f;
    clamped.amount = amount;
    switch (f.method) {
        case FillMethod::Horizontal: {
            float w = r.width * amount;
            // Only origin 1 anchors the right side, with no wrapping as in radial fills. A width
            // of 200 at 0.25 then covers the last 50.
            return f.origin == 1 ? RectPolygon(r.xMax() - w, r.yMin(), r.xMax(), r.yMax())
                                 : RectPolygon(r.xMin(), r.yMin(), r.xMin() + w, r.yMax());
        }
        case FillMethod::Vertical: {
            float h = r.height * amount;
            return f.origin == 1 ? RectPolygon(r.xMin(), r.yMax() - h, r.xMax(), r.yMax())
                                 : RectPolygon(r.xMin(), r.yMin(), r.xMax(), r.yMin() + h);
        }
        default:
            return Radial(r, clamped);
    }
}

}  // namespace app
