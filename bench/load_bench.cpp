// Loading the data file: the whole reload (tree, raw line list and the choice of encoding)
// against the least any reload has to do, the memory the loaded data holds and needs on the
// way, and how the load time grows with the file.
#include "benchutil.h"

#include "refdata/loader.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace dravel::bench;

// An open file, closed at the end.
class File {
public:
    explicit File(const std::string &path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

// Reads up to size bytes of the file into block; how many it read before the end or an error.
std::size_t ReadInto(const File &file, char *block, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(file.Fd(), block + got, size - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// Reads the whole file into a new block and cuts it into lines at LF (dropping the CR before
// it), keeping views into the block only.
bool ReadAndCut(const std::string &path, std::unique_ptr<char[]> &block,
                std::vector<std::string_view> &lines)
{
    const File file(path);
    struct stat st {};
    if (file.Fd() < 0 || ::fstat(file.Fd(), &st) != 0)
        return false;
    const auto size = static_cast<std::size_t>(st.st_size);
    block = std::make_unique_for_overwrite<char[]>(size);
    const std::size_t got = ReadInto(file, block.get(), size);

    lines.clear();
    lines.reserve(got / 64);
    const char *p = block.get();
    const char *const end = p + got;
    while (p < end) {
        const auto *lf =
            static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char *q = lf ? lf : end;
        const char *e = q > p && q[-1] == '\r' ? q - 1 : q;
        lines.emplace_back(p, static_cast<std::size_t>(e - p));
        p = lf ? lf + 1 : end;
    }
    return true;
}

// Reading the file twice into freshly allocated memory (once for the tree, once for the raw
// line list) and cutting each copy into lines.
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

constexpr std::size_t HugePage = std::size_t(2) << 20;

// bytes of fresh memory starting on a huge-page boundary and advised to use huge pages.
class HugeBlock {
public:
    explicit HugeBlock(std::size_t bytes) : bytes_(bytes + HugePage)
    {
        void *p =
            ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        map_ = static_cast<char *>(p);
        const auto start = reinterpret_cast<std::uintptr_t>(p);
        data_ = reinterpret_cast<char *>((start + HugePage - 1) & ~(HugePage - 1));
        ::madvise(data_, bytes, MADV_HUGEPAGE);
    }
    ~HugeBlock() { ::munmap(map_, bytes_); }
    HugeBlock(const HugeBlock &) = delete;
    HugeBlock &operator=(const HugeBlock &) = delete;
    char *Data() const { return data_; }

private:
    std::size_t bytes_;
    char *map_ = nullptr;
    char *data_ = nullptr;
};

struct Entry {
    std::uint32_t offset;
    std::uint32_t length;
};

// The floor: the least a reload can do with the hardware. One pass streams the file through a
// reused 64 KiB buffer finding every line end, as the tree needs; a second reads it whole into
// a huge-page block and cuts it into (offset, length) entries at LF, in an array sized by the
// first pass.
void Floor(benchmark::State &state, const std::string &path)
{
    constexpr std::size_t Chunk = 64 * 1024;
    const auto buffer = std::make_unique_for_overwrite<char[]>(Chunk);
    for (auto _ : state) {
        std::size_t lineEnds = 0;
        {
            const File file(path);
            if (file.Fd() < 0) {
                state.SkipWithError("cannot read the data file");
                return;
            }
            for (ssize_t n; (n = ::read(file.Fd(), buffer.get(), Chunk)) > 0;) {
                const char *p = buffer.get();
                const char *const end = p + n;
                while (const void *cr = std::memchr(p, '\r', static_cast<std::size_t>(end - p))) {
                    ++lineEnds;
                    p = static_cast<const char *>(cr) + 1;
                }
            }
        }
        const File file(path);
        struct stat st {};
        if (file.Fd() < 0 || ::fstat(file.Fd(), &st) != 0) {
            state.SkipWithError("cannot read the data file");
            return;
        }
        const auto size = static_cast<std::size_t>(st.st_size);
        HugeBlock block(size);
        const std::size_t got = ReadInto(file, block.Data(), size);
        HugeBlock entries((lineEnds + 1) * sizeof(Entry));
        auto *entry = reinterpret_cast<Entry *>(entries.Data());
        const char *const begin = block.Data();
        const char *p = begin;
        const char *const end = p + got;
        while (p < end) {
            const auto *lf =
                static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char *q = lf ? lf : end;
            const char *e = q > p && q[-1] == '\r' ? q - 1 : q;
            *entry++ = {static_cast<std::uint32_t>(p - begin), static_cast<std::uint32_t>(e - p)};
            p = lf ? lf + 1 : end;
        }
        benchmark::DoNotOptimize(entry);
        benchmark::ClobberMemory();
    }
}

void LoadFull(benchmark::State &state, const std::string &path)
{
    for (auto _ : state) {
        dravel::ReferenceTree tree;
        dravel::RawLines lines;
        try {
            dravel::LoadTree(tree, path, lines);
            dravel::ReloadRawLines(lines, path, tree);
        } catch (const std::exception &) {
            state.SkipWithError("the reload failed");
            return;
        }
        benchmark::DoNotOptimize(lines.IsUtf8());
        benchmark::DoNotOptimize(tree.Count());
        benchmark::DoNotOptimize(lines.Count());
        benchmark::ClobberMemory();
    }
}

struct Memory {
    double held = 0; // resident after the reload, against the file's size
    double peak = 0; // the most resident during the reload, against the file's size
};

// The memory a reload into empty objects takes, from what the process held before it: what the
// loaded tree and raw line list hold afterwards, and the peak on the way, transient buffers
// included.
std::optional<Memory> MemoryOf(const std::string &path, std::uintmax_t size)
{
    auto tree = std::make_unique<dravel::ReferenceTree>();
    auto lines = std::make_unique<dravel::RawLines>();
    TrimHeap();
    const std::size_t before = ResidentBytes();
    ResetPeakResident();
    try {
        dravel::LoadTree(*tree, path, *lines);
        dravel::ReloadRawLines(*lines, path, *tree);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
        return std::nullopt;
    }
    const std::size_t peak = PeakResidentBytes();
    TrimHeap();
    const std::size_t after = ResidentBytes();
    if (before == 0 || peak == 0)
        return std::nullopt;
    const auto ratio = [&](std::size_t bytes) {
        return bytes > before ? static_cast<double>(bytes - before) / static_cast<double>(size) : 0;
    };
    return Memory{ratio(after), ratio(peak)};
}

} // namespace

int main(int argc, char **argv)
{
    if (!InitBenchmarks(argc, argv))
        return 2;
    DataFiles files(VerbCounts);

    // Measured first, while the process holds nothing from earlier loads.
    std::optional<Memory> memory;
    for (const std::size_t verbs : VerbCounts) {
        const std::optional<Memory> m = MemoryOf(files.Path(verbs), files.Size(verbs));
        if (m)
            std::printf("memory for %zu verbs: %.2f x the file's %ju bytes held after the reload, "
                        "%.2f x at the peak\n",
                        verbs, m->held, files.Size(verbs), m->peak);
        if (verbs == 1'000'000)
            memory = m;
    }

    for (const std::size_t verbs : VerbCounts) {
        const std::string &path = files.Path(verbs);
        Configure(benchmark::RegisterBenchmark(BenchName("floor", verbs).c_str(), Floor, path),
                  benchmark::kMillisecond);
        Configure(benchmark::RegisterBenchmark(BenchName("load_baseline", verbs).c_str(),
                                               LoadBaseline, path),
                  benchmark::kMillisecond);
        Configure(
            benchmark::RegisterBenchmark(BenchName("load_full", verbs).c_str(), LoadFull, path),
            benchmark::kMillisecond);
    }
    const Timings timings = RunBenchmarks();

    const auto time = [&](const char *what, std::size_t verbs) {
        return Timing(timings, BenchName(what, verbs));
    };
    // How reading alone grows on this machine (caches, page faults), to judge load_growth by.
    if (const auto growth = Ratio(time("floor", 1'000'000), time("floor", 100'000)))
        std::printf("floor growth from 100000 to 1000000 verbs: %.2f\n", *growth);
    if (const auto growth = Ratio(time("load_baseline", 1'000'000), time("load_baseline", 100'000)))
        std::printf("baseline growth from 100000 to 1000000 verbs: %.2f\n", *growth);
    return ReportTargets({
        {"reload_vs_floor", Ratio(time("load_full", 1'000'000), time("floor", 1'000'000)), 1.5},
        {"load_ratio", Ratio(time("load_full", 1'000'000), time("load_baseline", 1'000'000)), 2.0},
        {"heap_ratio", memory ? std::optional(memory->held) : std::nullopt, 1.4},
        {"peak_ratio", memory ? std::optional(memory->peak) : std::nullopt, 1.6},
        {"load_growth", Ratio(time("load_full", 1'000'000), time("load_full", 100'000)), 11},
    });
}
