// How long the start-up synthesis of the game's sounds takes, against a baseline measured in
// the same run: one plain std::sin tone as long as all the bank's clips together.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/audio/audio_clip_bank.h"

namespace {

// Samples over all clips of the shared bank, summed once and kept. This sets the length of the
// baseline tone.
std::size_t BankSamples() {
    static const std::size_t total = [] {
        std::size_t n = 0;
        for (const auto& c : engine::AudioClipBank::Shared().clips()) n += c->data().size();
        return n;
    }();
    return total;
}

// Average time of one pass out of five, measured once per run. The buffer is sized before the
// clock starts, so neither its allocation nor the sample count is timed.
double BaselineSeconds() {
    static const double seconds = [] {
        std::vector<float> out(BankSamples());
        const auto start = std::chrono::steady_clock::now();
        for (int rep = 0; rep < 5; ++rep) {
            for (std::size_t i = 0; i < out.size(); ++i) {
                out[i] = static_cast<float>(std::sin(i * 0.0627));
            }
            benchmark::DoNotOptimize(out.data());
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 5;
    }();
    return seconds;
}

void BM_AudioClipBankBuild(benchmark::State& state) {
    const double baseline = BaselineSeconds();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine::AudioClipBank bank;
        benchmark::DoNotOptimize(bank.clips().data());
        // Read while the bank is still alive, so its destruction is not part of this total.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["ms"] = mean * 1e3;
    // A mean of 0.03 s against a baseline of 0.01 s gives ms = 30 and x_baseline = 3.
    state.counters["x_baseline"] = mean / baseline;
    state.counters["samples"] = static_cast<double>(BankSamples());
}
BENCHMARK(BM_AudioClipBankBuild)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
