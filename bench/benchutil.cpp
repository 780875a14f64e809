#include "benchutil.h"

#include "datagen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <string_view>
#include <unistd.h>

namespace dravel::bench {

namespace {

// Per repetition: one iteration of the slowest benchmark (a load of a million verbs), many of
// the others, and a whole run of every benchmark program in seconds.
constexpr const char *DefaultMinTime = "--benchmark_min_time=0.2";
// Five repetitions, run in a random order across the program's benchmarks, so that a spell of
// load on a shared machine falls on a baseline as often as on what it is compared with; the
// fastest repetition of each counts.
constexpr int Repetitions = 5;
constexpr const char *Interleaving = "--benchmark_enable_random_interleaving=true";
constexpr const char *Fastest = "min";

// The console output of the library, plus a record of each run's real time.
class RecordingReporter final : public benchmark::ConsoleReporter {
public:
    RecordingReporter(OutputOptions options, Timings &timings)
        : ConsoleReporter(options), timings_(timings)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == Fastest;
            if ((run.run_type != Run::RT_Iteration && !fastest) || run.error_occurred ||
                run.iterations <= 0)
                continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            // Named without the suffixes the options add ("/real_time", ...).
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            const auto [it, added] = timings_.emplace(std::move(name), seconds);
            if (!added)
                it->second = std::min(it->second, seconds);
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    Timings &timings_;
};

} // namespace

std::string BenchName(const char *what, std::size_t verbs)
{
    return std::string(what) + "/" + std::to_string(verbs);
}

benchmark::internal::Benchmark *Configure(benchmark::internal::Benchmark *bench,
                                          benchmark::TimeUnit unit)
{
    return bench->Unit(unit)
        ->UseRealTime()
        ->Repetitions(Repetitions)
        ->ComputeStatistics(Fastest,
                            [](const std::vector<double> &v) {
                                return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
                            })
        ->ReportAggregatesOnly(true);
}

DataFiles::DataFiles(std::span<const std::size_t> verbCounts)
{
    for (const std::size_t verbs : verbCounts) {
        File file;
        file.path = (dir_.path() / ("synthetic-" + std::to_string(verbs) + ".dat")).string();
        file.size = WriteDataFile(file.path, verbs);
        files_[verbs] = std::move(file);
    }
}

bool InitBenchmarks(int argc, char **argv)
{
    std::vector<char *> args(argv, argv + argc);
    const bool minTimeGiven = std::any_of(args.begin(), args.end(), [](const char *arg) {
        return std::strncmp(arg, "--benchmark_min_time", 20) == 0;
    });
    std::string minTime = DefaultMinTime;
    if (!minTimeGiven)
        args.insert(args.begin() + (args.empty() ? 0 : 1), minTime.data());
    std::string interleaving = Interleaving;
    args.insert(args.begin() + (args.empty() ? 0 : 1), interleaving.data());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

Timings RunBenchmarks()
{
    Timings timings;
    const char *term = std::getenv("TERM");
    const bool color = ::isatty(STDOUT_FILENO) && term && std::strcmp(term, "dumb") != 0;
    RecordingReporter reporter(color ? benchmark::ConsoleReporter::OO_ColorTabular
                                     : benchmark::ConsoleReporter::OO_Tabular,
                               timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout.flush();
    return timings;
}

std::optional<double> Timing(const Timings &timings, const std::string &name)
{
    const auto it = timings.find(name);
    return it == timings.end() ? std::nullopt : std::optional<double>(it->second);
}

std::optional<double> Ratio(std::optional<double> a, std::optional<double> b)
{
    if (!a || !b || *b == 0)
        return std::nullopt;
    return *a / *b;
}

namespace {

// The value of a "Name:   123 kB" line of /proc/self/status, in bytes.
std::size_t StatusBytes(std::string_view name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, name.size(), name) == 0 && line.size() > name.size() &&
            line[name.size()] == ':')
            return std::strtoull(line.c_str() + name.size() + 1, nullptr, 10) * 1024;
    return 0;
}

} // namespace

std::size_t ResidentBytes()
{
    return StatusBytes("VmRSS");
}

std::size_t PeakResidentBytes()
{
    return StatusBytes("VmHWM");
}

void ResetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void TrimHeap()
{
    ::malloc_trim(0);
}

int ReportTargets(const std::vector<Target> &targets)
{
    int status = 0;
    for (const Target &target : targets) {
        // Limits print as "2.0" or "12", the way they are usually written.
        const bool whole = target.limit >= 10 && std::floor(target.limit) == target.limit;
        char limit[32];
        std::snprintf(limit, sizeof limit, whole ? "%.0f" : "%.1f", target.limit);
        if (target.value)
            std::printf("%s: %.2f (target <= %s)\n", target.name.c_str(), *target.value, limit);
        else
            std::printf("%s: n/a (target <= %s)\n", target.name.c_str(), limit);
        // Judged as printed, so "2.00 (target <= 2.0)" is met.
        if (!target.value || std::round(*target.value * 100) / 100 > target.limit)
            status = 1;
    }
    std::fflush(stdout);
    return status;
}

} // namespace dravel::bench
