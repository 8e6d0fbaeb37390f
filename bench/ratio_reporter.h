#pragma once
// A console reporter that keeps each benchmark's time per iteration, so a benchmark program can
// print its ratios against the baseline measured in the same run.

#include <benchmark/benchmark.h>

#include "bench/goal_row.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench_support {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> perIteration;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                perIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Nothing when either side was filtered out.
    std::optional<double> Ratio(const std::string& measured, const std::string& baseline) const {
        auto m = perIteration.find(measured);
        auto b = perIteration.find(baseline);
        if (m == perIteration.end() || b == perIteration.end() || b->second <= 0)
            return std::nullopt;
        return m->second / b->second;
    }

    void PrintRatio(const char* label, const std::string& measured,
                    const std::string& baseline) const {
        if (auto r = Ratio(measured, baseline)) std::printf("%s: %.2f\n", label, *r);
    }

    // The ratio as a row of the closing table of scripts/bench.
    void PrintGoal(const char* measure, const std::string& measured, const std::string& baseline,
                   double limit) const {
        if (auto r = Ratio(measured, baseline)) PrintGoalRow(measure, *r, limit, "x");
    }
};

}  // namespace bench_support
