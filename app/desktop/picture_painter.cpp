/*
 * Turns shapes, each described by a signed distance, into an anti-aliased grey picture. A shape's
 * factory fixes its geometry and bounds; the painter walks the texels within those bounds, asks
 * the shape for the distance at each texel's centre and turns it into a coverage from 0 to 1.
 * Filling composites over the grey and alpha planes while cutting scales alpha down, so the order
 * of calls decides what lies on top and what a cut removes. Finish converts both planes to bytes
 * without changing them, so painting can go on afterwards.
 */
#include "app/desktop/picture_painter.h"

#include <algorithm>
#include <cmath>

namespace app {

using engine::Vector2;

namespace {

// The rim's width in design units, and how dark it is against the shape's own tone.
constexpr float kRimWidth = 1.1f;
constexpr float kRimShade = 0.62f;
// The light from above: the bottom of a shape at this share of its tone, the top at the other.
constexpr float kLitBottom = 0.80f;
// Tones above about 0.89 pass 1 at the top of a shape, so Lay clamps the lit result.
constexpr float kLitTop = 1.12f;

float Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}

// Takes a point relative to the box's centre. Outside, the positive parts of q give the distance
// to the rounded corner; inside, the larger negative part counts. With half {4, 2}, radius 1 and p
// (5, 0), q is (2, -1) and the result 2 - 1 = 1.
float BoxDistance(Vector2 p, Vector2 half, float radius) {
    const float r = std::min({radius, half.x, half.y});
    const float qx = std::fabs(p.x) - half.x + r, qy = std::fabs(p.y) - half.y + r;
    const Vector2 outside{std::max(qx, 0.0f), std::max(qy, 0.0f)};
    return outside.magnitude() + std::min(std::max(qx, qy), 0.0f) - r;
}

// Signed distance to a simple polygon: the nearest edge, the sign from crossings.
float PolygonDistance(Vector2 p, const std::array<Vector2, 8>& v, int count) {
    float nearest = Dot(p - v[0], p - v[0]);
    float sign = 1;
    for (int i = 0, j = count - 1; i < count; j = i, ++i) {
        const Vector2 vi = v[static_cast<std::size_t>(i)], vj = v[static_cast<std::size_t>(j)];
        const Vector2 e = vj - vi, w = p - vi;
        const Vector2 b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
        nearest = std::min(nearest, Dot(b, b));
        const bool above = p.y >= vi.y, below = p.y<vj.y, left = e.x * w.y> e.y * w.x;
        // Flips once per edge crossed to the right of p, upward or downward, so the winding does
        // not matter. Testing >= at one end and < at the other counts a corner shared by two edges
        // once.
        if ((above && below && left) || (!above && !below && !left)) sign = -sign;
    }
    return sign * std::sqrt(nearest);
}

}  // namespace

Shape Shape::Box(Vector2 min, Vector2 max, float radius) {
    return TurnedBox(min, max, 0, radius);
}

Shape Shape::TurnedBox(Vector2 min, Vector2 max, float degrees, float radius) {
    Shape s;
    s.kind_ = Kind::Box;
    s.centre_ = (min + max) * 0.5f;
    s.half_ = {std::fabs(max.x - min.x) * 0.5f, std::fabs(max.y - min.y) * 0.5f};
    s.cos_ = std::cos(degrees * engine::Mathf::Deg2Rad);
    s.sin_ = std::sin(degrees * engine::Mathf::Deg2Rad);
    s.radius_ = radius;
    // The turned box's bounds: its half extents seen along the axes.
    const Vector2 reach{std::fabs(s.cos_) * s.half_.x + std::fabs(s.sin_) * s.half_.y,
                        std::fabs(s.sin_) * s.half_.x + std::fabs(s.cos_) * s.half_.y};
    // A 4 × 2 box turned by 90° has a reach of 1 by 2, so its bounds are 2 wide and 4 high.
    s.min_ = s.centre_ - reach;
    s.max_ = s.centre_ + reach;
    return s;
}

Shape Shape::Circle(Vector2 centre, float radius) {
    Shape s;
    s.kind_ = Kind::Circle;
    s.centre_ = centre;
    s.radius_ = radius;
    s.min_ = centre - Vector2{radius, radius};
    s.max_ = centre + Vector2{radius, radius};
    return s;
}

Shape Shape::Polygon(std::initializer_list<Vector2> corners, float radius) {
    Shape s;
    s.kind_ = Kind::Polygon;
    s.radius_ = radius;
    s.min_ = {1e9f, 1e9f};
    s.max_ = {-1e9f, -1e9f};
    for (Vector2 c : corners) {
        if (s.cornerCount_ == static_cast<int>(s.corners_.size())) break;
        s.corners_[static_cast<std::size_t>(s.cornerCount_++)] = c;
        s.min_ = {std::min(s.min_.x, c.x), std::min(s.min_.y, c.y)};
        s.max_ = {std::max(s.max_.x, c.x), std::max(s.max_.y, c.y)};
    }
    if (s.cornerCount_ < 3) {  // nothing to fill
        // With no corners Distance keeps its 1e9, which yields no coverage anywhere.
        s.cornerCount_ = 0;
        s.min_ = s.max_ = {};
        return s;
    }
    s.min_ -= Vector2{radius, radius};
    s.max_ += Vector2{radius, radius};
    return s;
}

Shape Shape::Outline(const Shape& inner, float thickness) {
    Shape s = inner;
    // The band lies half inside and half outside the outline, hence bounds grown by half. Zero or
    // less leaves the filled shape.
    s.band_ = std::max(thickness, 0.0f);
    const Vector2 grow{s.band_ * 0.5f, s.band_ * 0.5f};
    s.min_ -= grow;
    s.max_ += grow;
    return s;
}

float Shape::Distance(Vector2 p) const {
    float d = 1e9f;
    switch (kind_) {
        case Kind::Box: {
            const Vector2 q = p - centre_;
            // Into the box's own frame: turned back by its angle.
            const Vector2 local{cos_ * q.x + sin_ * q.y, -sin_ * q.x + cos_ * q.y};
            d = BoxDistance(local, half_, radius_);
            break;
        }
        case Kind::Circle:
            d = (p - centre_).magnitude() - radius_;
            break;
        case Kind::Polygon:
            if (cornerCount_ >= 3) d = PolygonDistance(p, corners_, cornerCount_) - radius_;
            break;
    }
    // With a band of 2, a point 0.5 inside the outline gives -0.5 and is covered, one 3 inside
    // gives 2 and is not.
    return band_ > 0 ? std::fabs(d) - band_ * 0.5f : d;
}

// The smaller ratio makes the whole canvas fit: a 10 × 10 canvas on 200 × 100 texels gets scale 10
// and uses the left half. The initialisers read earlier members, so the declaration order matters.
PicturePainter::PicturePainter(int width, int height, float designWidth, float designHeight)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      scale_(std::min(static_cast<float>(width_) / std::max(designWidth, 1e-3f),
                      static_cast<float>(height_) / std::max(designHeight, 1e-3f))),
      grey_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0.0f),
      alpha_(grey_.size(), 0.0f) {}

Vector2 PicturePainter::DesignPoint(int x, int y) const {
    return {(static_cast<float>(x) + 0.5f) / scale_, (static_cast<float>(y) + 0.5f) / scale_};
}

void PicturePainter::Fill(const Shape& shape, float tone) {
    Lay(shape, tone, true);
}

void PicturePainter::Flat(const Shape& shape, float tone) {
    Lay(shape, tone, false);
}

// The extra texel on each side leaves room for the smoothed edge. A shape off the picture gives an
// empty range.
PicturePainter::Texels PicturePainter::Covered(const Shape& shape) const {
    return {std::max(0, static_cast<int>(std::floor(shape.min().x * scale_)) - 1),
            std::max(0, static_cast<int>(std::floor(shape.min().y * scale_)) - 1),
            std::min(width_ - 1, static_cast<int>(std::ceil(shape.max().x * scale_)) + 1),
            std::min(height_ - 1, static_cast<int>(std::ceil(shape.max().y * scale_)) + 1)};
}

void PicturePainter::Lay(const Shape& shape, float tone, bool lit) {
    const auto [x0, y0, x1, y1] = Covered(shape);
    const float height = std::max(shape.top() - shape.bottom(), 1e-3f);
    const float rim = kRimWidth * scale_;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Vector2 p = DesignPoint(x, y);
            const float d = shape.Distance(p) * scale_;  // in texels
            const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            // Also keeps alpha above zero for the division below.
            if (coverage <= 0) continue;
            float grey = tone;
            if (lit) {
                const float up = std::clamp((p.y - shape.bottom()) / height, 0.0f, 1.0f);
                const float litTone = tone * (kLitBottom + (kLitTop - kLitBottom) * up);
                // The edge's own ramp moved inwards by the rim: 0 within the rim, 1 deeper in.
                const float inside = std::clamp(0.5f - (d + rim), 0.0f, 1.0f);
                grey = litTone * kRimShade + (litTone - litTone * kRimShade) * inside;
            }
            grey = std::clamp(grey, 0.0f, 1.0f);
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                   static_cast<std::size_t>(x);
            // Grey is stored without its alpha multiplied in, hence the division. Half coverage of
            // tone 1 over an opaque 0.2 gives alpha 1 and grey 0.6.
            const float under = alpha_[at] * (1 - coverage);
            const float alpha = coverage + under;
            grey_[at] = (grey * coverage + grey_[at] * under) / alpha;
            alpha_[at] = alpha;
        }
    }
}

void PicturePainter::Cut(const Shape& shape) {
    const auto [x0, y0, x1, y1] = Covered(shape);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float coverage =
                std::clamp(0.5f - shape.Distance(DesignPoint(x, y)) * scale_, 0.0f, 1.0f);
            alpha_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)] *= 1 - coverage;
        }
    }
}

TextureImage PicturePainter::Finish() const {
    TextureImage image;
    image.width = width_;
    image.height = height_;
    image.rgba.resize(grey_.size() * 4);
    for (std::size_t i = 0; i < grey_.size(); ++i) {
        const auto grey = static_cast<std::uint8_t>(std::lround(grey_[i] * 255));
        image.rgba[i * 4] = image.rgba[i * 4 + 1] = image.rgba[i * 4 + 2] = grey;
        image.rgba[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(alpha_[i] * 255));
    }
    return image;
}

}  // namespace app
