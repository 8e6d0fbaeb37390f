/*
 * Builds curves from keys and evaluates them with a cubic between the two keys around t. The
 * constructor and the point-based factories sort by time, which the binary search in Evaluate
 * depends on. The factories differ only in the tangents they store, and those tangents alone
 * decide how a piece bends.
 */
#include "engine/ui/float_curve.h"

#include <algorithm>

namespace engine {
namespace {

std::vector<CurveKey> SortedKeys(std::initializer_list<std::pair<float, float>> points) {
    std::vector<CurveKey> keys;
    keys.reserve(points.size());
    for (auto [t, v] : points) keys.push_back(CurveKey{t, v, 0, 0});
    // The sort is stable, so points with equal times keep their given order. Between the end keys
    // such a pair forms a step, and at that exact time the later point's value holds.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
    return keys;
}

float Slope(const CurveKey& a, const CurveKey& b) {
    float dt = b.time - a.time;
    // Keys at the same time give slope 0 instead of a division by zero.
    return dt > 0 ? (b.value - a.value) / dt : 0.0f;
}

}  // namespace

FloatCurve::FloatCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

FloatCurve FloatCurve::Linear(std::initializer_list<std::pair<float, float>> points) {
    std::vector<CurveKey> keys = SortedKeys(points);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) keys[i].inTangent = Slope(keys[i - 1], keys[i]);
        if (i + 1 < keys.size()) keys[i].outTangent = Slope(keys[i], keys[i + 1]);
    }
    FloatCurve c;
    c.keys_ = std::move(keys);
    return c;
}

FloatCurve FloatCurve::Smooth(std::initializer_list<std::pair<float, float>> points) {
    std::vector<CurveKey> keys = SortedKeys(points);
    for (std::size_t i = 1; i + 1 < keys.size(); ++i) {
        // The slope runs from the previous key to the next, skipping this one: (0,0), (1,1), (2,0)
        // give the middle key slope 0.
        float m = Slope(keys[i - 1], keys[i + 1]);
        keys[i].inTangent = m;
        keys[i].outTangent = m;
    }
    FloatCurve c;
    c.keys_ = std::move(keys);
    return c;
}

FloatCurve FloatCurve::Constant(float value) {
    return FloatCurve({CurveKey{0, value, 0, 0}});
}

float FloatCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // With t strictly between the end times, hi is the first key after t and the key before it is
    // at or before t.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float time, const CurveKey& k) { return time < k.time; });
    const CurveKey& b = *hi;
    const CurveKey& a = *(hi - 1);
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    float s = (t - a.time) / dt;
    float slope = (b.value - a.value) / dt;
    // Linear stores this same quotient in both tangents, so its pieces skip the cubic. From (0, 1)
    // to (2, 0.7), t = 1 gives 1 + 1 * -0.15 = 0.85.
    if (a.outTangent == slope && b.inTangent == slope)
        return a.value + (t - a.time) * slope;  // a straight piece
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are per unit of time while s runs from 0 to 1, hence the factor dt. At s = 0.5 the
    // weights are 0.5, 0.125, 0.5 and -0.125.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
