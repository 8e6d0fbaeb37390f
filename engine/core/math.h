/*
 * Small value types with inline arithmetic, plus scalar helpers in Mathf that the vector, rotation
 * and colour functions use for clamping and degree conversion. Fields are public and nothing
 * enforces a range or unit length, so callers keep quaternions normalised where a function relies
 * on it. Operators return new values, and only the compound assignments and the mutable index
 * change an object in place. Equality is exact; tolerant comparison goes through
 * Mathf::Approximately or the Angle functions.
 */
#pragma once
// Vectors, quaternions and scalar helpers. Left-handed, metres, degrees: +X right, +Y up,
// +Z forward; Euler angles apply Z (roll), then X (pitch), then Y (yaw).

#include <cmath>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // The divisor is not checked: zero gives infinities or NaN, which is why normalized() tests
    // the length first.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    // Compares fields exactly, so results that differ only by rounding are unequal, and a NaN
    // field makes a value unequal to itself.
    constexpr bool operator==(const Vector2&) const = default;

    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when only comparing: longer than 5 means sqrMagnitude() > 25.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    Vector2 normalized() const;
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t);
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vector3&) const = default;
    // Meant for 0 to 2; an index other than 0 or 1 gives z, with no range check.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const;

    // For unit vectors this is the cosine of the angle between them: 1 when aligned, 0 when
    // perpendicular, -1 when opposite.
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters, as swapping the arguments negates the result. Cross(right, up) is forward and
    // Cross(up, forward) is right, which LookRotation relies on to build its axes.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Multiplies field by field and yields a vector, unlike Dot.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t);  // t clamped to 0..1
    // t outside 0..1 extrapolates along the line through a and b.
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t);
    // A negative maxDelta moves away from target.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);
    static float Angle(Vector3 from, Vector3 to);  // degrees, 0..180
    // Removes the part of v along the normal; the normal may have any non-zero length.
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
    static Vector3 Project(Vector3 v, Vector3 onNormal);
    static Vector3 ClampMagnitude(Vector3 v, float maxLength);
    // The normal must be unit length, unlike in the projections above.
    static Vector3 Reflect(Vector3 direction, Vector3 normal);
    static Vector3 Min(Vector3 a, Vector3 b);
    static Vector3 Max(Vector3 a, Vector3 b);

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
};

// Lets the scalar stand on the left as well, which the member operators cannot offer.
constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}
constexpr Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

// For a unit quaternion, x, y and z hold the axis times the sine of half the angle and w holds the
// cosine of that half. The default is the identity, no rotation. q and -q turn a vector the same
// way, yet operator== tells them apart, so compare rotations with Angle.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    // Degrees; applied Z, then X, then Y.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 angles) { return Euler(angles.x, angles.y, angles.z); }
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // forward may have any length; a near-zero one gives the identity. up is only a hint: the
    // resulting up axis is made perpendicular to forward, and when the two are parallel up is
    // ignored.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    // Turns by the shortest arc; the lengths of both vectors are ignored.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    static Quaternion Inverse(Quaternion q);
    // Turns at a constant rate as t grows, whereas Lerp blends the fields and moves faster in the
    // middle of a wide arc.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);  // t clamped
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);   // normalised, t clamped
    // Does not overshoot: a maxDegrees beyond the remaining angle ends at to.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
    static float Angle(Quaternion a, Quaternion b);  // degrees, 0..180
    // For unit quaternions this is the cosine of half the angle between them; a negative value
    // means that negating one gives the shorter path.
    static float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    // Angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const;
    Quaternion normalized() const;

    // Combines right to left: (a * b) * v first turns v by b, then by a. Swapping the operands
    // generally gives another rotation.
    Quaternion operator*(Quaternion o) const;
    Vector3 operator*(Vector3 v) const;
    constexpr bool operator==(const Quaternion&) const = default;
};

// Channels are not clamped on construction, so values above 1 are kept. Alpha defaults to 1, so a
// colour given by three channels is opaque.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static Color Lerp(Color a, Color b, float t);
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color grey() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    // The smallest positive float, not the rounding step near 1: adding it to 1 changes nothing.
    // Approximately uses it as the basis of its tolerance near zero.
    static constexpr float Epsilon = 1.401298e-45f;
    static constexpr float Infinity = INFINITY;

    // Expects lo <= hi. NaN fails both comparisons and comes back unchanged.
    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static float InverseLerp(float a, float b, float v);
    static float LerpAngle(float a, float b, float t);  // the shorter way round
    static float MoveTowards(float current, float target, float maxDelta);
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    static float DeltaAngle(float current, float target);  // -180..180
    // length must not be zero, as t is divided by it.
    static float Repeat(float t, float length);
    static float PingPong(float t, float length);
    static float SmoothStep(float from, float to, float t);
    // velocity is both input and output: the caller keeps it between calls, one variable per
    // smoothed value, usually starting at 0. smoothTime is raised to at least 0.0001 to avoid
    // dividing by zero.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                            float deltaTime, float maxSpeed = INFINITY);
    // Round half to even, like the platform's default rounding.
    static float Round(float v);
    // 2.5 gives 2 and 3.5 gives 4. The rounded value must fit an int, as the cast is undefined
    // beyond that.
    static int RoundToInt(float v);
    // floor goes down where a bare cast goes towards zero: -1.5 gives -2, not -1.
    static int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
    static int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
    // Zero counts as positive, so the result is never 0.
    static float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }
    static bool Approximately(float a, float b);
    static float Abs(float v) { return std::fabs(v); }
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
};

}  // namespace engine
