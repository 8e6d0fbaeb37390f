#pragma once
// A small deterministic generator, so benchmark sides and runs get the same points and rays.

namespace bench_support {

struct Lcg {
    unsigned state = 12345;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

}  // namespace bench_support
