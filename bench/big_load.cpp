// Reloads of a generated file of ten million verbs (some 800 MB): how long one takes (the
// fastest of a few: the first after the file was written can wait for the kernel to free huge
// pages) and how much memory the process needs for it at its peak. Not a benchmark program: the
// file alone takes seconds to write.
#include "benchutil.h"
#include "datagen.h"

#include "refdata/loader.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"

#include "testutil.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

int main()
{
    using namespace dravel::bench;
    constexpr std::size_t Verbs = 10'000'000;
    std::optional<dravel::test::TempDir> dir;
    std::string path;
    std::uintmax_t size = 0;
    try {
        dir.emplace("dravel-big");
        path = dir->file("big.dat");
        size = WriteDataFile(path, Verbs);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    constexpr int Runs = 3;
    double fastest = 0;
    std::size_t before = 0, peak = 0;
    int nodes = 0;
    std::size_t rawLines = 0;
    for (int run = 0; run < Runs; ++run) {
        dravel::ReferenceTree tree;
        dravel::RawLines lines;
        TrimHeap();
        const std::size_t resident = ResidentBytes();
        ResetPeakResident();
        const auto start = std::chrono::steady_clock::now();
        try {
            dravel::LoadTree(tree, path);
            dravel::ReloadRawLines(lines, path);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
            return 1;
        }
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        const std::size_t top = PeakResidentBytes();
        if (run == 0 || took.count() < fastest)
            fastest = took.count();
        if (top - resident > peak - before) {
            before = resident;
            peak = top;
        }
        nodes = tree.Count();
        rawLines = lines.Count();
    }
    const double mb = 1024.0 * 1024.0;
    std::printf(
        "reload of %zu verbs (%ju bytes), fastest of %d: %.0f ms, %d nodes, %zu raw lines\n", Verbs,
        size, Runs, fastest, nodes, rawLines);
    std::printf("peak resident memory: %.0f MB, %.0f MB above the %.0f MB before the reload "
                "(%.2f x the file)\n",
                static_cast<double>(peak) / mb, static_cast<double>(peak - before) / mb,
                static_cast<double>(before) / mb,
                static_cast<double>(peak - before) / static_cast<double>(size));
    return 0;
}
