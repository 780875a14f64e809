// Reloads of a generated file of ten million verbs (some 800 MB): how long one takes (the
// fastest of a few: the first after the file was written can wait for the kernel to free huge
// pages), how much memory the process needs for it at its peak, and the peak of a reload over
// the loaded data, as Ctrl+R does it. Then a sparse file of 5 GiB whose few real lines come
// before its hole: what a load of it keeps against what the tree and the raw line list hold, and
// the peak of one whose hole is its last line.
// Last, two files whose shape costs the most for their size, 256 MB each (the first argument
// sets the megabytes): one made of line ends alone, every byte an empty raw line and the whole
// file the tree's header line, and one single line: the peak of a load and of a reload over the
// loaded data and what a load keeps, each against the file's size.
// Not a benchmark program: the file alone takes seconds to write.
#include "benchutil.h"
#include "datagen.h"

#include "refdata/loader.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"

#include "testutil.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using namespace dravel::bench;

constexpr double MB = 1024.0 * 1024.0;

bool Reload(dravel::ReferenceTree &tree, dravel::RawLines &lines, const std::string &path)
{
    try {
        dravel::LoadTree(tree, path, lines);
        dravel::ReloadRawLines(lines, path, tree);
        return true;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
        return false;
    }
}

// The bytes the tree and the raw line list hold: every text, the block the lines lie in up to
// the end of the text, and the little each node and each line costs besides.
std::size_t HeldBytes(const dravel::ReferenceTree &tree, const dravel::RawLines &lines,
                      std::size_t textBytes)
{
    constexpr std::size_t PerNode = 5, PerLine = 16;
    return tree.Texts().size() + PerNode * static_cast<std::size_t>(tree.Count()) + textBytes +
           PerLine * lines.Count();
}

// The peak of a load, what it keeps and the peak of a reload over it, each against the file's
// size, for a file of size bytes that write makes.
struct ShapeMemory {
    double peak = 0;
    double kept = 0;
    double reloadPeak = 0;
};

std::optional<ShapeMemory> MemoryOfShape(const dravel::test::TempDir &dir, const char *what,
                                         std::size_t size, char fill)
{
    const std::string path = dir.file("shape.dat");
    {
        std::ofstream out(path, std::ios::binary);
        const std::string block(std::size_t(1) << 20, fill);
        for (std::size_t left = size; left > 0;) {
            const std::size_t n = std::min(left, block.size());
            out.write(block.data(), static_cast<std::streamsize>(n));
            left -= n;
        }
        if (!out)
            return std::nullopt;
    }
    ShapeMemory memory;
    {
        dravel::ReferenceTree tree;
        dravel::RawLines lines;
        TrimHeap();
        const std::size_t before = ResidentBytes();
        ResetPeakResident();
        if (!Reload(tree, lines, path))
            return std::nullopt;
        const std::size_t peak = PeakResidentBytes();
        TrimHeap();
        const std::size_t kept = ResidentBytes();
        ResetPeakResident();
        if (!Reload(tree, lines, path))
            return std::nullopt;
        const std::size_t reloadPeak = PeakResidentBytes();
        const auto ratio = [&](std::size_t bytes) {
            return bytes > before ? static_cast<double>(bytes - before) / static_cast<double>(size)
                                  : 0.0;
        };
        memory = {ratio(peak), ratio(kept), ratio(reloadPeak)};
        std::printf("%s, %zu bytes: %d nodes, %zu raw lines; load peak %.2f x the file, keeps "
                    "%.2f x, reload over it peak %.2f x\n",
                    what, size, tree.Count(), lines.Count(), memory.peak, memory.kept,
                    memory.reloadPeak);
    }
    std::filesystem::remove(path);
    return memory;
}

} // namespace

int main(int argc, char **argv)
{
    std::size_t shapeMegabytes = 256;
    if (argc > 1)
        shapeMegabytes = std::strtoull(argv[1], nullptr, 10);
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
    const double fileSize = static_cast<double>(size);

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
        if (!Reload(tree, lines, path))
            return 1;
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
    std::printf(
        "reload of %zu verbs (%ju bytes), fastest of %d: %.0f ms, %d nodes, %zu raw lines\n", Verbs,
        size, Runs, fastest, nodes, rawLines);
    std::printf("peak resident memory: %.0f MB, %.0f MB above the %.0f MB before the reload "
                "(%.2f x the file)\n",
                static_cast<double>(peak) / MB, static_cast<double>(peak - before) / MB,
                static_cast<double>(before) / MB, static_cast<double>(peak - before) / fileSize);

    // Ctrl+R: a reload over the data of the last one, against what the process held without it.
    std::optional<double> reloadPeak;
    {
        TrimHeap();
        const std::size_t empty = ResidentBytes();
        dravel::ReferenceTree tree;
        dravel::RawLines lines;
        if (!Reload(tree, lines, path))
            return 1;
        ResetPeakResident();
        if (!Reload(tree, lines, path))
            return 1;
        const std::size_t top = PeakResidentBytes();
        reloadPeak = static_cast<double>(top - empty) / fileSize;
        std::printf("reload over the loaded data: peak %.0f MB above the %.0f MB without data "
                    "(%.2f x the file)\n",
                    static_cast<double>(top - empty) / MB, static_cast<double>(empty) / MB,
                    *reloadPeak);
    }
    std::filesystem::remove(path);

    // Six real lines, three of them with a long description so that what they hold is well
    // above the page and heap rounding, then a hole up to 5 GiB, which reads as NUL bytes: after
    // the end marker, and as the last line, a verb's line of NULs that the tree's reader reads
    // to its end. What a load keeps and its peak, against what the tree and the lines hold.
    struct SparseMemory {
        double kept = 0;
        double peak = 0;
    };
    const auto sparseLoad = [&](bool endMarker) -> std::optional<SparseMemory> {
        const std::string sparse = dir->file("sparse.dat");
        std::size_t textBytes = 0;
        {
            std::ofstream out(sparse, std::ios::binary);
            const std::string description(32u << 20, 'd');
            std::string text = "2.0 Sparse\r\n.Category\r\n";
            for (int verb = 0; verb < 3; ++verb)
                text += "verb" + std::to_string(verb) + "(x)|" + description + "\r\n";
            if (endMarker)
                text += "EOF\r\n";
            out << text;
            textBytes = text.size();
        }
        constexpr std::uintmax_t SparseSize = std::uintmax_t(5) << 30;
        std::filesystem::resize_file(sparse, SparseSize);
        dravel::ReferenceTree tree;
        dravel::RawLines lines;
        TrimHeap();
        const std::size_t resident = ResidentBytes();
        ResetPeakResident();
        if (!Reload(tree, lines, sparse))
            return std::nullopt;
        const std::size_t top = PeakResidentBytes();
        TrimHeap();
        const std::size_t kept = ResidentBytes() - resident;
        const std::size_t held = HeldBytes(tree, lines, textBytes);
        const SparseMemory memory{static_cast<double>(kept) / static_cast<double>(held),
                                  static_cast<double>(top - resident) / static_cast<double>(held)};
        std::printf("sparse file of %ju bytes, %zu of them text%s: %d nodes, %zu raw lines; keeps "
                    "%.1f MB for the %.1f MB the tree and the lines hold (%.2f x), peak %.0f MB "
                    "(%.2f x)\n",
                    SparseSize, textBytes, endMarker ? ", then the end marker" : "", tree.Count(),
                    lines.Count(), static_cast<double>(kept) / MB, static_cast<double>(held) / MB,
                    memory.kept, static_cast<double>(top - resident) / MB, memory.peak);
        std::filesystem::remove(sparse);
        return memory;
    };
    const std::optional<SparseMemory> sparse = sparseLoad(true);
    if (!sparse)
        return 1;
    const std::optional<SparseMemory> nulLine = sparseLoad(false);
    if (!nulLine)
        return 1;
    const std::optional<double> sparseKept = sparse->kept;

    const std::size_t shapeSize = shapeMegabytes * 1'000'000;
    const std::optional<ShapeMemory> lineEnds =
        MemoryOfShape(*dir, "a file of line ends", shapeSize, '\n');
    const std::optional<ShapeMemory> oneLine =
        MemoryOfShape(*dir, "a file of one line", shapeSize, 'x');
    const auto part = [](const std::optional<ShapeMemory> &m, double ShapeMemory::*field) {
        return m ? std::optional<double>((*m).*field) : std::nullopt;
    };

    return ReportTargets({
        {"reload_peak_ratio", reloadPeak, 1.5},
        {"sparse_kept_ratio", sparseKept, 1.1},
        {"sparse_nul_line_peak_ratio", nulLine->peak, 1.5},
        {"line_ends_peak_ratio", part(lineEnds, &ShapeMemory::peak), 1.5},
        {"line_ends_kept_ratio", part(lineEnds, &ShapeMemory::kept), 1.5},
        {"line_ends_reload_peak_ratio", part(lineEnds, &ShapeMemory::reloadPeak), 1.5},
        {"one_line_peak_ratio", part(oneLine, &ShapeMemory::peak), 1.5},
        {"one_line_kept_ratio", part(oneLine, &ShapeMemory::kept), 1.5},
        {"one_line_reload_peak_ratio", part(oneLine, &ShapeMemory::reloadPeak), 1.5},
    });
}
