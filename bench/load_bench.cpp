// Loading the data file: the whole reload (tree and raw line list) against the least any load
// has to do, the memory the loaded data holds, and how the load time grows with the file.
#include "benchutil.h"

#include "refdata/loader.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace dravel::bench;

// Reads the whole file into a new block and cuts it into lines at LF (dropping the CR before
// it), keeping views into the block only.
bool ReadAndCut(const std::string &path, std::unique_ptr<char[]> &block,
                std::vector<std::string_view> &lines)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    block = std::make_unique_for_overwrite<char[]>(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, block.get() + got, size - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);

    lines.clear();
    lines.reserve(got / 64);
    const char *p = block.get();
    const char *const end = p + got;
    while (p < end) {
        const auto *lf = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char *q = lf ? lf : end;
        const char *e = q > p && q[-1] == '\r' ? q - 1 : q;
        lines.emplace_back(p, static_cast<std::size_t>(e - p));
        p = lf ? lf + 1 : end;
    }
    return true;
}

// The least a reload does: the file is read twice (once for the tree, once for the raw line
// list) and each copy is cut into lines.
void LoadBaseline(benchmark::State &state, const std::string &path)
{
    for (auto _ : state) {
        std::unique_ptr<char[]> treeBlock, linesBlock;
        std::vector<std::string_view> treeLines, rawLines;
        if (!ReadAndCut(path, treeBlock, treeLines) || !ReadAndCut(path, linesBlock, rawLines)) {
            state.SkipWithError("cannot read the data file");
            return;
        }
        benchmark::DoNotOptimize(treeLines.data());
        benchmark::DoNotOptimize(rawLines.data());
        benchmark::ClobberMemory();
    }
}

void LoadFull(benchmark::State &state, const std::string &path)
{
    for (auto _ : state) {
        dravel::ReferenceTree tree;
        dravel::RawLines lines;
        try {
            dravel::ReloadData(tree, lines, path);
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            return;
        }
        benchmark::DoNotOptimize(tree.Count());
        benchmark::DoNotOptimize(lines.Count());
        benchmark::ClobberMemory();
    }
}

// Bytes handed out by malloc: the arenas' chunks in use plus the chunks it mapped on their own
// (a block as big as the data file is one of those, and uordblks alone misses it).
std::size_t HeapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The heap the loaded tree and raw line list hold, relative to the file's size.
std::optional<double> HeapRatio(const std::string &path, std::uintmax_t size)
{
    const std::size_t before = HeapInUse();
    auto tree = std::make_unique<dravel::ReferenceTree>();
    auto lines = std::make_unique<dravel::RawLines>();
    try {
        dravel::ReloadData(*tree, *lines, path);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
        return std::nullopt;
    }
    const std::size_t after = HeapInUse();
    const double held = after > before ? static_cast<double>(after - before) : 0;
    return held / static_cast<double>(size);
}

} // namespace

int main(int argc, char **argv)
{
    if (!InitBenchmarks(argc, argv))
        return 2;
    DataFiles files(VerbCounts);
    for (const std::size_t verbs : VerbCounts) {
        const std::string &path = files.Path(verbs);
        Configure(benchmark::RegisterBenchmark(BenchName("load_baseline", verbs).c_str(),
                                               LoadBaseline, path),
                  benchmark::kMillisecond);
        Configure(benchmark::RegisterBenchmark(BenchName("load_full", verbs).c_str(), LoadFull, path),
                  benchmark::kMillisecond);
    }
    const Timings timings = RunBenchmarks();

    std::optional<double> heapRatio;
    for (const std::size_t verbs : VerbCounts) {
        const std::optional<double> ratio = HeapRatio(files.Path(verbs), files.Size(verbs));
        if (ratio)
            std::printf("heap held after loading %zu verbs: %.2f x the file's %ju bytes\n", verbs,
                        *ratio, files.Size(verbs));
        if (verbs == 1'000'000)
            heapRatio = ratio;
    }

    const auto time = [&](const char *what, std::size_t verbs) {
        return Timing(timings, BenchName(what, verbs));
    };
    // How reading alone grows on this machine (caches, page faults), to judge load_growth by.
    if (const auto growth = Ratio(time("load_baseline", 1'000'000), time("load_baseline", 100'000)))
        std::printf("baseline growth from 100000 to 1000000 verbs: %.2f\n", *growth);
    return ReportTargets({
        {"load_ratio", Ratio(time("load_full", 1'000'000), time("load_baseline", 1'000'000)), 2.0},
        {"heap_ratio", heapRatio, 2.5},
        {"load_growth", Ratio(time("load_full", 1'000'000), time("load_full", 100'000)), 12},
    });
}
