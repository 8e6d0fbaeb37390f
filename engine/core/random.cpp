/*
 * Produces seeded random numbers and 2-D gradient noise. Seed spreads one number over the four
 * state words, and NextBits steps that state; the ranges, points and rotations are all built on
 * its output, so the same seed and the same order of calls repeat the same results. PerlinNoise
 * uses no generator: it depends on its coordinates and a fixed table alone.
 */
#include "engine/core/random.h"

#include <cmath>

#include "engine/core/engine.h"

namespace engine {
namespace {

// Advances x in the caller, so repeated calls give different words. Distinct x give distinct
// results, so Seed can never leave all four state words zero, a state NextBits could not get out
// of.
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) {
    // k must be 1 to 63: at 0 the right shift would be by 64, which is undefined.
    return (x << k) | (x >> (64 - k));
}

}  // namespace

void RandomGenerator::Seed(std::uint64_t seed) {
    for (auto& s : state_) s = SplitMix(seed);
}

std::uint64_t RandomGenerator::NextBits() {
    // xoshiro256**
    std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    // Taken before state_[1] changes below; the order of the steps that follow matters too, as
    // each uses words already updated.
    std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

int RandomGenerator::Range(int min, int max) {
    if (max <= min) return min;
    // Widened to 64 bits so that the span from the lowest to the highest int does not overflow.
    // Range(-2, 3) has span 5, and remainders 0 to 4 give -2 to 2.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(NextBits() % span));
}

float RandomGenerator::value() {
    // 24 random bits over 2^24 - 1, so both 0 and 1 can come out.
    return static_cast<float>(NextBits() >> 40) / static_cast<float>((1u << 24) - 1);
}

float RandomGenerator::Range(float min, float max) {
    return min + (max - min) * value();
}

Vector3 RandomGenerator::insideUnitSphere() {
    for (;;) {
        // Draws in the enclosing cube and retries outside the sphere, which keeps the points
        // evenly spread. About 52% of tries pass, so the number of draws used varies from call to
        // call.
        Vector3 v{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Vector2 RandomGenerator::insideUnitCircle() {
    for (;;) {
        Vector2 v{Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Quaternion RandomGenerator::rotation() {
    return Quaternion::Euler(Range(0.f, 360.f), Range(0.f, 360.f), Range(0.f, 360.f));
}

RandomGenerator& Random::Generator() {
    if (Engine* e = Engine::Current()) return e->random();
    // Starts from the default seed, so without an engine each run gives the same sequence until
    // InitState is called.
    static RandomGenerator fallback;
    return fallback;
}

namespace {

constexpr unsigned char kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103,
    30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,
    197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174,
    20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231,
    83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143,
    54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196,
    135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124,
    123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,
    182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101,
    155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185,
    112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,
    51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176,
    115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243,
    141, 128, 195, 78,  66,  215, 61,  156, 180};

int Perm(int i) {
    // The mask wraps negative indices too (-1 becomes 255), so the noise repeats every 256 units
    // along each axis.
    return kPermutation[i & 255];
}
float Fade(float t) {
    // Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with zero slope at both ends, so neighbouring cells join
    // without a crease.
    return t * t * t * (t * (t * 6 - 15) + 10);
}
// Dot product of the offset (x, y) with one of eight directions, picked by the hash's low three
// bits.
float Grad(int hash, float x, float y) {
    switch (hash & 7) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        case 3:
            return -x - y;
        case 4:
            return x;
        case 5:
            return -x;
        case 6:
            return y;
        default:
            return -y;
    }
}

}  // namespace

float PerlinNoise(float x, float y) {
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float xf = x - std::floor(x), yf = y - std::floor(y);
    float u = Fade(xf), v = Fade(yf);
    // Hashes of the cell's four corners: the first letter is the x side, the second the y side,
    // with b one further along.
    int aa = Perm(Perm(xi) + yi), ab = Perm(Perm(xi) + yi + 1);
    int ba = Perm(Perm(xi + 1) + yi), bb = Perm(Perm(xi + 1) + yi + 1);
    float x1 = Mathf::LerpUnclamped(Grad(aa, xf, yf), Grad(ba, xf - 1, yf), u);
    float x2 = Mathf::LerpUnclamped(Grad(ab, xf, yf - 1), Grad(bb, xf - 1, yf - 1), u);
    float n = Mathf::LerpUnclamped(x1, x2, v);  // about -1..1
    return Mathf::Clamp01((n + 1.0f) * 0.5f);
}

}  // namespace engine
