#pragma once
// FloatCurve: a keyed curve of floats, cubic (Hermite) between keys, flat beyond the first and
// last key. The carousel places its entries along such curves.

#include <initializer_list>
#include <utility>
#include <vector>

namespace engine {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving it
};

class FloatCurve {
  public:
    FloatCurve() = default;
    explicit FloatCurve(std::vector<CurveKey> keys);

    // Straight lines through the points (sorted by time).
    static FloatCurve Linear(std::initializer_list<std::pair<float, float>> points);
    // A smooth curve through the points (Catmull-Rom slopes, flat at the ends).
    static FloatCurve Smooth(std::initializer_list<std::pair<float, float>> points);
    static FloatCurve Constant(float value);

    // The value at t; 0 for a curve without keys.
    float Evaluate(float t) const;
    const std::vector<CurveKey>& keys() const { return keys_; }

  private:
    std::vector<CurveKey> keys_;
};

}  // namespace engine
