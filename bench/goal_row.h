#pragma once
// One line per measure that has a goal, in a form scripts/bench gathers into its closing table:
//   goal | <measure> | <value> | <goal> | ok|OVER

#include <cstdio>

namespace bench_support {

// `value` and `limit` in the same unit; `unit` is printed after both ("x", " %").
inline void PrintGoalRow(const char* measure, double value, double limit, const char* unit) {
    std::printf("goal | %s | %.2f%s | <= %.2f%s | %s\n", measure, value, unit, limit, unit,
                value <= limit ? "ok" : "OVER");
}

}  // namespace bench_support
