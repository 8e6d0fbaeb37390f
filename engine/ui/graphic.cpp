/*
 * Works out a graphic's drawn colour from its own colour and two independent fades. Starting a
 * fade only records its end colours, start time and clock; each read then interpolates from the
 * time passed.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"

namespace engine {

UnitFloat& UnitFloat::operator=(float value) {
    // NaN is tested first because std::clamp would return it unchanged.
    value_ = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    return *this;
}

double Graphic::Now(bool realTime) const {
    const TimeState& t = engine().time();
    return realTime ? t.unscaledTime : t.time;
}

bool Graphic::Finished(const Fade& fade) const {
    // A duration of 0 or less counts as finished, which also protects the division in Evaluate. A
    // graphic never faded therefore reads as white.
    return fade.duration <= 0 || Now(fade.realTime) - fade.start >= fade.duration;
}

Color Graphic::Evaluate(const Fade& fade) const {
    if (Finished(fade)) return fade.to;
    float t = static_cast<float>((Now(fade.realTime) - fade.start) / fade.duration);
    return Color::Lerp(fade.from, fade.to, t);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // The new fade starts from the value reached so far, avoiding a jump: a fade from 1 to 0 over
    // 2 s, replaced after 1 s, continues from 0.5.
    Color now = Evaluate(alpha_);
    alpha_ = Fade{now, Color(1, 1, 1, alpha), Now(ignoreTimeScale), duration, ignoreTimeScale};
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
    Color now = Evaluate(tint_);
    // Without useAlpha the tint's alpha stays at its present value, even if an earlier fade was
    // still changing it.
    if (!useAlpha) target.a = now.a;
    tint_ = Fade{now, target, Now(ignoreTimeScale), duration, ignoreTimeScale};
}

float Graphic::GetAlpha() const {
    return Evaluate(alpha_).a;
}
Color Graphic::GetTint() const {
    return Evaluate(tint_);
}
bool Graphic::isFading() const {
    return !Finished(alpha_) || !Finished(tint_);
}

Color Graphic::effectiveColor() const {
    Color tint = GetTint();
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * GetAlpha()};
}

Ref<RectTransform> Graphic::rectTransform() const {
    if (!rect_) rect_ = GetComponent<RectTransform>();
    return rect_;
}

Ref<Canvas> Graphic::canvas() const {
    return GetComponentInParent<Canvas>();
}

}  // namespace engine
