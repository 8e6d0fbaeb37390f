#pragma once
// Seedable random numbers (one generator per engine) and 2-D Perlin noise.

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class RandomGenerator {
  public:
    explicit RandomGenerator(std::uint64_t seed = 12345) { Seed(seed); }
    void Seed(std::uint64_t seed);
    std::uint64_t NextBits();
    // From min to max - 1 (max itself when max <= min).
    int Range(int min, int max);
    // From min to max, both ends included.
    float Range(float min, float max);
    float value();  // 0..1 inclusive
    Vector3 insideUnitSphere();
    Vector2 insideUnitCircle();
    Quaternion rotation();

  private:
    std::uint64_t state_[4] = {};
};

// The current engine's generator (a process-wide one when no engine exists).
class Random {
  public:
    static int Range(int min, int max) { return Generator().Range(min, max); }
    static float Range(float min, float max) { return Generator().Range(min, max); }
    static float value() { return Generator().value(); }
    static Vector3 insideUnitSphere() { return Generator().insideUnitSphere(); }
    static Vector2 insideUnitCircle() { return Generator().insideUnitCircle(); }
    static Quaternion rotation() { return Generator().rotation(); }
    static void InitState(std::uint64_t seed) { Generator().Seed(seed); }
    static RandomGenerator& Generator();
};

// Classic 2-D Perlin noise in 0..1 (about 0.5 at integer points).
float PerlinNoise(float x, float y);

}  // namespace engine
