// dravel-mkdata over every page of sections 2 and 3 of the installed manpages-dev: the whole run
// (finding the pages, reading, parsing, writing the data file's bytes) against its floor, reading
// and decompressing the bytes of the same pages.
#include "benchutil.h"
#include "packagepages.h"

#include "mkdata/mkdata.h"
#include "mkdata/pagefiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace dravel::bench;

// Times making the data from a set of manual pages against merely reading those pages. One untimed
// run in main goes first: its observer notes the path of each page read, and that list becomes the
// floor's work. Both benchmarks then share the one Pages object, so it must be filled before they
// run.
struct Pages {
    dravel::mkdata::Request request;
    std::vector<std::string> files; // the page files the run reads
};

void Floor(benchmark::State &state, const Pages &pages)
{
    for (auto _ : state) {
        size_t bytes = 0;
        // Summing the sizes makes the result depend on each page's bytes, so no read can be
        // optimized away.
        for (const std::string &file : pages.files)
            bytes += dravel::mkdata::ReadPageFile(file).size();
        benchmark::DoNotOptimize(bytes);
    }
}

void Full(benchmark::State &state, const Pages &pages)
{
    for (auto _ : state) {
        // No observer is passed here, so noting the paths stays out of the timing; freeing the
        // outcome at the end of each iteration is part of it.
        const dravel::mkdata::Outcome outcome = dravel::mkdata::MakeData(pages.request);
        benchmark::DoNotOptimize(outcome.data.data());
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (!InitBenchmarks(argc, argv))
        return 2;
    dravel::test::TempDir dir{"dravel-bench-mkdata"};
    Pages pages;
    pages.request.trees = {(dir.path() / "man").string()};
    if (!dravel::mkdata::test::MirrorPackagePages("manpages-dev", dir.path() / "man")) {
        std::fprintf(stderr, "manpages-dev is not installed (scripts/install-deps.sh bench)\n");
        return 1;
    }
    dravel::mkdata::Outcome outcome;
    try {
        dravel::mkdata::Observer observer;
        // Appends to pages.files while MakeData works from pages.request, a separate member.
        observer.read =
            [&](const dravel::mkdata::PageFile &, const dravel::mkdata::PageSource &source,
                const dravel::mkdata::ManPage &) { pages.files.push_back(source.path); };
        outcome = dravel::mkdata::MakeData(pages.request, observer);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("manpages-dev: %zu pages read, %zu skipped; %zu verbs in %zu categories\n",
                outcome.pagesRead, outcome.pagesSkipped, outcome.verbs, outcome.categories);

    // std::cref hands over a reference instead of a copy of the path list, so pages must outlive
    // RunBenchmarks.
    Configure(benchmark::RegisterBenchmark("mkdata_floor", Floor, std::cref(pages)),
              benchmark::kMillisecond);
    Configure(benchmark::RegisterBenchmark("mkdata_full", Full, std::cref(pages)),
              benchmark::kMillisecond);
    const Timings timings = RunBenchmarks();
    // Timings are in seconds though displayed in milliseconds: 0.3 for the full run and 0.2 for
    // the floor give a ratio of 1.5.
    return ReportTargets({
        {"mkdata_ratio", Ratio(Timing(timings, "mkdata_full"), Timing(timings, "mkdata_floor")), 2},
        {"mkdata_seconds", Timing(timings, "mkdata_full"), 0.5},
    });
}
