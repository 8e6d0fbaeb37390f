/*
 * Carries out the longer vector, rotation, colour and angle calculations. Most results depend on
 * the arguments alone; SmoothDamp also updates the velocity its caller keeps. Near-zero lengths
 * are caught before dividing and give a zero vector or the identity rotation. Angles arrive in
 * degrees and become radians only around the trigonometric calls, and the interpolation and
 * stepping helpers build on one another.
 */
#include "engine/core/math.h"

#include <algorithm>

namespace engine {

Vector2 Vector2::normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vector2{};
}

Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
}

Vector3 Vector3::normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vector3{};
}

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float dist = d.magnitude();
    // Returning target itself avoids overshoot and rounding drift, so callers can compare for
    // arrival. The zero test matters for a negative maxDelta, where d / dist would be 0 / 0.
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine slightly past 1, where acos returns NaN.
    float c = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * Mathf::Rad2Deg;
}

// Dividing by the squared length means n need not be unit length. A near-zero n gives zero, so
// ProjectOnPlane then returns v unchanged.
Vector3 Vector3::Project(Vector3 v, Vector3 n) {
    float sq = n.sqrMagnitude();
    if (sq < 1e-15f) return zero();
    return n * (Dot(v, n) / sq);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 n) {
    return v - Project(v, n);
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength) return v.normalized() * maxLength;
    return v;
}

// n must be unit length. With d (1, -1, 0) and n (0, 1, 0) the dot is -1, giving (1, 1, 0).
Vector3 Vector3::Reflect(Vector3 d, Vector3 n) {
    return d - n * (2.0f * Dot(d, n));
}
Vector3 Vector3::Min(Vector3 a, Vector3 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vector3 Vector3::Max(Vector3 a, Vector3 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.normalized();
    // A quaternion stores half the angle: 90 degrees about Y gives y = w = 0.707.
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
    return AngleAxis(y, Vector3::up()) * AngleAxis(x, Vector3::right()) *
           AngleAxis(z, Vector3::forward());
}

Quaternion Quaternion::operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vector3 q{x, y, z};
    // t is the shared term 2(q x v), so two cross products suffice. The formula holds only for a
    // unit quaternion.
    Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
}

// Dividing the conjugate by the squared length gives the true inverse for non-unit input too.
Quaternion Quaternion::Inverse(Quaternion q) {
    float n = Dot(q, q);
    if (n < 1e-20f) return identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::normalized() const {
    float n = std::sqrt(Dot(*this, *this));
    if (n < 1e-20f) return identity();
    return {x / n, y / n, z / n, w / n};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() < 1e-10f) return identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-10f) {
        // Forward parallel to up: any right vector will do.
        return FromToRotation(Vector3::forward(), f);
    }
    r = r.normalized();
    Vector3 u = Vector3::Cross(f, r);
    // Columns r, u, f form the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch solves first for a component that is large enough to divide by; s is four times
    // that component. For the identity matrix the trace is 3, s is 4 and w is 1. Using the trace
    // branch throughout would divide by almost zero near half turns.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    float d = Vector3::Dot(a, b);
    if (d > 0.999999f) return identity();
    // Opposite vectors have no unique axis and their cross product vanishes, so any axis
    // perpendicular to a is used; up steps in when a lies along right.
    if (d < -0.999999f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin(angle) and w is 1 + cos(angle), which is the half-angle
    // quaternion up to scale, so normalising finishes it without trigonometry.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    // q and -q are the same rotation; flipping b takes the shorter way round.
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quaternion q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                 a.w + (b.w - a.w) * t};
    return q.normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations sin(theta) approaches zero and the weights below would become
    // unstable, while a straight blend is practically the same.
    if (d > 0.9995f) return Lerp(a, b, t);
    float theta = std::acos(Mathf::Clamp(d, -1.0f, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                      a.w * wa + b.w * wb}
        .normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The absolute value makes q and -q count as the same rotation.
    float d = std::fabs(Dot(a.normalized(), b.normalized()));
    d = std::min(d, 1.0f);
    return d > 0.9999999f ? 0.0f : 2.0f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    // An angle of exactly 0 would divide by zero below. Otherwise 30 of 90 degrees becomes t =
    // 1/3.
    if (angle == 0.0f) return to;
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Vector3 Quaternion::eulerAngles() const {
    Quaternion q = normalized();
    // Rotation matrix elements needed for the Y-X-Z decomposition.
    float m02 = 2 * (q.x * q.z + q.w * q.y);
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float m10 = 2 * (q.x * q.y + q.w * q.z);
    float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float m20 = 2 * (q.x * q.z - q.w * q.y);
    float ex, ey, ez;
    float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
    ex = std::asin(sx);
    // With pitch at plus or minus 90 degrees, yaw and roll turn about the same axis, so the other
    // branch sets roll to 0 and puts the whole turn into yaw.
    if (std::fabs(sx) < 0.99999f) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        ey = std::atan2(-m20, m00);
        ez = 0;
    }
    auto wrap = [](float rad) {
        float d = rad * Mathf::Rad2Deg;
        d = std::fmod(d, 360.0f);
        if (d < 0) d += 360.0f;
        // Adding 360 to a tiny negative angle can round to exactly 360, which must become 0.
        if (d >= 360.0f) d -= 360.0f;
        return d;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

Color Color::Lerp(Color a, Color b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

float Mathf::InverseLerp(float a, float b, float v) {
    // An empty range would divide by zero. A reversed one works: from 10 to 0, 7.5 gives 0.25.
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

// floor makes negative input wrap upwards: -30 with length 360 gives 330. The clamp catches
// rounding at the ends.
float Mathf::Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Rises over one length and falls over the next: t = 5 with length 3 gives 1.
float Mathf::PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

// From 350 to 10, Repeat gives 20; from 10 to 350 it gives 340, which becomes -20.
float Mathf::DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// The result is not wrapped: halfway from 350 to 10 is 360.
float Mathf::LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // Aims at current + delta, not target, to go the shorter way: 350 towards 10 by 5 gives 355.
    return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime,
                        float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Polynomial approximation of exp(-x), the decay of a critically damped spring.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance to go limits the speed. target is then shifted to match, which is why
    // original keeps the real goal.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step reaches or passes the goal from the starting side; the value then lands
    // on it and the velocity becomes 0.
    if ((original - current > 0.0f) == (out > original)) {
        out = original;
        velocity = deltaTime > 0 ? (out - original) / deltaTime : 0.0f;
    }
    return out;
}

float Mathf::Round(float v) {
    return std::nearbyint(v);
}  // default FE_TONEAREST: half to even
int Mathf::RoundToInt(float v) {
    return static_cast<int>(std::nearbyint(v));
}

// The tolerance grows with the larger value. The Epsilon floor lets 0 equal 0, since the
// comparison is strict.
bool Mathf::Approximately(float a, float b) {
    return std::fabs(b - a) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

}  // namespace engine
