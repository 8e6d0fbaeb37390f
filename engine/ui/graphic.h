#pragma once
// Graphic: what a canvas draws and pointers hit. Image (a sprite, optionally filled part-way)
// and RawImage (a texture) are graphics; Text lives in text.h.
//
// Besides its own `color`, a graphic carries the renderer's multipliers that fades drive:
// CrossFadeAlpha tweens an alpha multiplier, CrossFadeColor a colour multiplier (selectable
// tints use it). The drawn colour is color x tint x alpha. Fades follow game time, or real
// time when asked to ignore the time scale, and are evaluated against the clock, so they need
// no per-frame work.

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Canvas;

// A float that always stays within 0 to 1 (NaN becomes 0); reads and assigns like a float.
class UnitFloat {
  public:
    UnitFloat(float value = 1.0f) { *this = value; }  // NOLINT: assigns like a float
    UnitFloat& operator=(float value);
    UnitFloat& operator+=(float delta) { return *this = value_ + delta; }
    UnitFloat& operator-=(float delta) { return *this = value_ - delta; }
    operator float() const { return value_; }  // NOLINT

  private:
    float value_ = 1.0f;
};

class Graphic : public Behaviour {
  public:
    Color color = Color::white();
    // Whether pointers hit it (and stop at it, when it is the topmost).
    bool raycastTarget = true;

    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
    // The fade multipliers as they stand now.
    float GetAlpha() const;
    Color GetTint() const;
    bool isFading() const;
    // What the renderer draws: color x tint x alpha.
    Color effectiveColor() const;

    Ref<RectTransform> rectTransform() const;
    // The nearest canvas above (or on) this object.
    Ref<Canvas> canvas() const;

  private:
    struct Fade {
        Color from = Color::white();
        Color to = Color::white();
        double start = 0;
        float duration = 0;
        bool realTime = false;
    };
    double Now(bool realTime) const;
    Color Evaluate(const Fade& fade) const;
    bool Finished(const Fade& fade) const;

    Fade alpha_;  // only the alpha channel is used
    Fade tint_;
    mutable Ref<RectTransform> rect_;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
  public:
    std::string sprite;  // sprite name; empty draws a plain rectangle
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // 0 left/bottom, 1 right/top (radial: which edge the fill starts at)
    bool fillClockwise = true;
    bool preserveAspect = false;
    // How much of a Filled image shows; kept within 0 to 1.
    UnitFloat fillAmount = 1.0f;
};

class RawImage : public Graphic {
  public:
    std::string texture;  // texture name
    Rect uvRect{0, 0, 1, 1};
};

}  // namespace engine
