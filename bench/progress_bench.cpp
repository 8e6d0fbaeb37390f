// DataCentre::Save() with its flush (temporary file + rename) against writing the same bytes to
// a file with one write (opening it, and into an already open file); screens call Save every frame,
// so the gap should stay small.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/goal_row.h"
#include "engine/core/application.h"
#include "game/progress/data_centre.h"
#include "game/progress/preference_file.h"

namespace {

using game::DataCentre;
using game::PreferenceFile;

// Points the game's persistent data at a directory of this process and saves an initial record
// there, so the benchmarks work on a real file. The process id in the name keeps runs at the same
// time apart.
struct BenchDirectory {
    std::filesystem::path path;
    std::string savedBytes;

    BenchDirectory() {
        path = std::filesystem::temp_directory_path() /
               ("scrapline-progress-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        // The data path is set before the first Save, so that the record lands in this directory
        // and can be read back from it below.
        engine::Application::SetPersistentDataPath(path);
        PreferenceFile::Forget();
        DataCentre::ResetToInitialValues();
        DataCentre::Load();
        DataCentre::Save();
        // The saved file is read back whole, so the baselines write exactly as many bytes as a
        // Save of the initial record produced.
        std::ifstream file(path / "a.bin", std::ios::binary);
        savedBytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    ~BenchDirectory() {
        PreferenceFile::Forget();
        // The error_code overload reports a failed removal without throwing, which would end the
        // program from inside a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Built on the first call and shared by the benchmarks, so its setup runs once whichever of them
// the filter selects. As a static it is destroyed after main returns, and main can still read
// savedBytes.
BenchDirectory& Directory() {
    static BenchDirectory directory;
    return directory;
}

void BM_DataCentreSave(benchmark::State& state) {
    Directory();
    // Read after Directory(), so the setup's allocations are not charged to the loop.
    const long long before = gAllocations;
    for (auto _ : state) {
        // The record differs on each pass, so Save has a new value to write.
        ++DataCentre::Coins;
        DataCentre::Save();
    }
    // kAvgIterations divides the total by the iteration count: 3000 allocations over 1000 passes
    // show as 3.
    state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(gAllocations - before),
                                                     benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(Directory().savedBytes.size()));
}
BENCHMARK(BM_DataCentreSave);

void BM_OneWriteOfTheSameBytes(benchmark::State& state) {
    const std::string& bytes = Directory().savedBytes;
    const std::string target = (Directory().path / "plain.bin").string();
    for (auto _ : state) {
        // O_TRUNC empties the file on each pass, so the timing covers open, truncate, write and
        // close.
        int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_OneWriteOfTheSameBytes);

// The floor: one write of the bytes into a file that is already open.
void BM_OneWriteIntoAnOpenFile(benchmark::State& state) {
    const std::string& bytes = Directory().savedBytes;
    const std::string target = (Directory().path / "open.bin").string();
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    for (auto _ : state) {
        // Offset 0 overwrites the same range on each pass; a plain write would advance the file
        // position and make the file grow.
        benchmark::DoNotOptimize(::pwrite(fd, bytes.data(), bytes.size(), 0));
    }
    ::close(fd);
}
BENCHMARK(BM_OneWriteIntoAnOpenFile);

void BM_DataCentreLoad(benchmark::State& state) {
    // Makes sure a saved record exists to load, even when the filter leaves out the Save
    // benchmark.
    Directory();
    const long long before = gAllocations;
    for (auto _ : state) {
        DataCentre::Load();
        benchmark::DoNotOptimize(DataCentre::Coins);
    }
    state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(gAllocations - before),
                                                     benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DataCentreLoad);

// Remembers each benchmark's time per iteration so main can print the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Colour codes are used only when standard output is a terminal, so redirected output stays
    // plain text.
    RatioReporter() : ConsoleReporter(::isatty(1) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregate rows such as mean and median are left out, as are failed runs. With
            // repetitions, the last one overwrites the earlier ones under the same name.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                nanoseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& times = reporter.nanoseconds;
    auto save = times.find("BM_DataCentreSave");
    for (const char* baseline : {"BM_OneWriteOfTheSameBytes", "BM_OneWriteIntoAnOpenFile"}) {
        auto plain = times.find(baseline);
        // A benchmark the filter left out has no entry, so its ratio is skipped; the last test
        // prevents a division by zero.
        if (save == times.end() || plain == times.end() || plain->second <= 0) continue;
        // A Save of 26 us against a baseline of 20 us prints 1.30x.
        std::printf("DataCentre::Save / %s (%zu bytes): %.2fx\n", baseline,
                    Directory().savedBytes.size(), save->second / plain->second);
        if (std::string_view(baseline) == "BM_OneWriteOfTheSameBytes") {
            bench_support::PrintGoalRow("DataCentre::Save / raw write and rename",
                                        save->second / plain->second, 1.3, "x");
        }
    }
    benchmark::Shutdown();
    return 0;
}
