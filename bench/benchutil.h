#pragma once

#include "testutil.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dravel::bench {

// The verb counts every benchmark is run for.
inline constexpr std::size_t VerbCounts[] = {10'000, 100'000, 1'000'000};

// A temporary directory with one synthetic data file per verb count, removed with it.
class DataFiles {
public:
    explicit DataFiles(std::span<const std::size_t> verbCounts);

    const std::string &Path(std::size_t verbs) const { return files_.at(verbs).path; }
    std::uintmax_t Size(std::size_t verbs) const { return files_.at(verbs).size; }

private:
    struct File {
        std::string path;
        std::uintmax_t size = 0;
    };
    test::TempDir dir_{"dravel-bench"};
    std::map<std::size_t, File> files_;
};

// "what/verbs", the name a benchmark of that many verbs is registered and looked up by.
std::string BenchName(const char *what, std::size_t verbs);

// Sets up a registered benchmark the way all of Dravel's run: real time shown in unit, a few
// repetitions reported as their mean, median, spread and fastest; the fastest is what counts.
benchmark::internal::Benchmark *Configure(benchmark::internal::Benchmark *bench,
                                          benchmark::TimeUnit unit);

// Hands the command line to the benchmark library, with a short minimum time per repetition
// unless the command line sets one. Returns false when an argument is not understood.
bool InitBenchmarks(int argc, char **argv);

// Real time per iteration, in seconds, of every benchmark run, by the name it was registered by.
using Timings = std::map<std::string, double>;

// Runs the registered benchmarks, printing them as the library does, and returns their timings
// (the fastest repetition of each).
Timings RunBenchmarks();

// The timing of benchmark name, if it ran.
std::optional<double> Timing(const Timings &timings, const std::string &name);
// a / b, if both are known and b is not zero.
std::optional<double> Ratio(std::optional<double> a, std::optional<double> b);

// The process's resident memory now, and the most it has had since the last ResetPeakResident()
// (or since it started), in bytes; 0 when the system does not tell.
std::size_t ResidentBytes();
std::size_t PeakResidentBytes();
void ResetPeakResident();
// Gives the memory malloc holds free back to the system, so that resident memory shows what is
// in use.
void TrimHeap();

struct Target {
    std::string name;
    std::optional<double> value; // empty when it could not be measured
    double limit;                // met when value <= limit
};

// Prints one line per target, "name: value (target <= limit)", and returns 0 when every target
// was measured and met, else 1. Meant to be the program's last output.
int ReportTargets(const std::vector<Target> &targets);

} // namespace dravel::bench
