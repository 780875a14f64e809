// Searching the loaded data: the tree search that visits every node and the raw line lookup by
// name that reaches the last line, each against a plain scan doing the same comparisons, and how
// their times grow with the file. Then the search's worst case: 254 "a" and a "b" over a text of
// 50 MB of "a", against a plain scan that looks at each of those bytes once; the worst short
// search text, four "a" and a "b", which every position of the text starts; and the worst case
// of its linear fallback, 127 "a", a "b" and 126 "a", whose first and last bytes fit everywhere.
#include "benchutil.h"
#include "datagen.h"

#include "refdata/details.h"
#include "refdata/loader.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"
#include "refdata/search.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace dravel::bench;

// No node of a synthetic file holds a "z", so every node is visited.
constexpr std::string_view Missing = "zzzz-no-match";

struct Loaded {
    dravel::ReferenceTree tree;
    dravel::RawLines lines;
    std::vector<std::string_view> plainLines; // the same lines, a view each
    std::string lastName;                     // the name of the file's last verb
};

// "A" to "Z" as "a" to "z", every other byte as it is.
constexpr auto LowerTable = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return table;
}();

char Lower(char c)
{
    return LowerTable[static_cast<unsigned char>(c)];
}

// Whether text holds folded (already lower case, not empty), comparing text's bytes folded:
// each position whose byte matches the first one is tried with the rest.
bool HoldsFolded(std::string_view text, std::string_view folded)
{
    if (text.size() < folded.size())
        return false;
    const std::size_t last = text.size() - folded.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (Lower(text[i]) != folded[0])
            continue;
        std::size_t k = 1;
        while (k < folded.size() && Lower(text[i + k]) == folded[k])
            ++k;
        if (k == folded.size())
            return true;
    }
    return false;
}

// The plain scan: the needle folded once, then every node's text in turn.
void SearchBaseline(benchmark::State &state, const Loaded &data)
{
    for (auto _ : state) {
        char folded[Missing.size()];
        for (std::size_t k = 0; k < Missing.size(); ++k)
            folded[k] = Lower(Missing[k]);
        const std::string_view needle(folded, Missing.size());
        int found = dravel::ReferenceTree::NoNode;
        for (int i = 0; i < data.tree.Count(); ++i)
            if (HoldsFolded(data.tree.Text(i), needle)) {
                found = i;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}

void SearchFull(benchmark::State &state, const Loaded &data)
{
    for (auto _ : state) {
        const int found = dravel::FindNode(data.tree, Missing, 0);
        if (found != dravel::ReferenceTree::NoNode) {
            state.SkipWithError("the search text was found");
            return;
        }
        benchmark::DoNotOptimize(found);
    }
}

// The plain scan over an array of views of the lines: each line's "(" found with memchr, the
// text before it compared.
void LookupBaseline(benchmark::State &state, const Loaded &data)
{
    const std::string_view name = data.lastName;
    for (auto _ : state) {
        std::size_t found = data.plainLines.size();
        for (std::size_t i = 0; i < data.plainLines.size(); ++i) {
            const std::string_view line = data.plainLines[i];
            const void *paren = std::memchr(line.data(), '(', line.size());
            if (paren &&
                static_cast<const char *>(paren) - line.data() ==
                    static_cast<std::ptrdiff_t>(name.size()) &&
                std::memcmp(line.data(), name.data(), name.size()) == 0) {
                found = i;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

void LookupFull(benchmark::State &state, const Loaded &data)
{
    for (auto _ : state) {
        const std::optional<std::size_t> found = dravel::FindLineByName(data.lines, data.lastName);
        if (!found) {
            state.SkipWithError("the last verb was not found");
            return;
        }
        benchmark::DoNotOptimize(*found);
    }
}

// The worst case: every position of the text starts a match of all but the last byte.
struct WorstCase {
    WorstCase()
    {
        tree.AddTopLevel(std::string(50'000'000, 'a'));
        needle = std::string(254, 'a') + "b";
        shortNeedle = "AAAAB";
        inner = std::string(127, 'a') + "b" + std::string(126, 'a');
    }
    dravel::ReferenceTree tree;
    std::string needle;
    std::string shortNeedle;
    std::string inner;
};

void WorstBaseline(benchmark::State &state, const WorstCase &worst)
{
    for (auto _ : state) {
        const bool found = HoldsFolded(worst.tree.Text(0), "b");
        benchmark::DoNotOptimize(found);
    }
}

void WorstSearch(benchmark::State &state, const dravel::ReferenceTree &tree,
                 const std::string &needle)
{
    for (auto _ : state) {
        const int found = dravel::FindNode(tree, needle, 0);
        if (found != dravel::ReferenceTree::NoNode) {
            state.SkipWithError("the search text was found");
            return;
        }
        benchmark::DoNotOptimize(found);
    }
}

struct Benchmark {
    const char *name;
    void (*run)(benchmark::State &, const Loaded &);
};
constexpr Benchmark Benchmarks[] = {
    {"search_baseline", SearchBaseline},
    {"search_full", SearchFull},
    {"lookup_baseline", LookupBaseline},
    {"lookup_full", LookupFull},
};

} // namespace

int main(int argc, char **argv)
{
    if (!InitBenchmarks(argc, argv))
        return 2;
    std::map<std::size_t, std::unique_ptr<Loaded>> loaded;
    {
        DataFiles files(VerbCounts);
        for (const std::size_t verbs : VerbCounts) {
            auto data = std::make_unique<Loaded>();
            try {
                dravel::LoadTree(data->tree, files.Path(verbs), data->lines);
                dravel::ReloadRawLines(data->lines, files.Path(verbs), data->tree);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "%s: %s\n", files.Path(verbs).c_str(), e.what());
                return 1;
            }
            for (std::size_t i = 0; i < data->lines.Count(); ++i)
                data->plainLines.push_back(data->lines.At(i));
            data->lastName = VerbName(verbs - 1);
            loaded[verbs] = std::move(data);
        }
    }

    for (const auto &[verbs, data] : loaded) {
        const Loaded &d = *data;
        for (const auto &[what, run] : Benchmarks)
            Configure(
                benchmark::RegisterBenchmark(BenchName(what, verbs).c_str(), run, std::cref(d)),
                benchmark::kMicrosecond);
    }
    const WorstCase worst;
    Configure(
        benchmark::RegisterBenchmark("search_worst_baseline", WorstBaseline, std::cref(worst)),
        benchmark::kMillisecond);
    Configure(benchmark::RegisterBenchmark("search_worst_full", WorstSearch, std::cref(worst.tree),
                                           std::cref(worst.needle)),
              benchmark::kMillisecond);
    Configure(benchmark::RegisterBenchmark("search_worst_short", WorstSearch, std::cref(worst.tree),
                                           std::cref(worst.shortNeedle)),
              benchmark::kMillisecond);
    Configure(benchmark::RegisterBenchmark("search_worst_inner", WorstSearch, std::cref(worst.tree),
                                           std::cref(worst.inner)),
              benchmark::kMillisecond);
    const Timings timings = RunBenchmarks();

    const auto time = [&](const char *what, std::size_t verbs) {
        return Timing(timings, BenchName(what, verbs));
    };
    return ReportTargets({
        {"search_ratio", Ratio(time("search_full", 1'000'000), time("search_baseline", 1'000'000)),
         1.5},
        {"lookup_ratio", Ratio(time("lookup_full", 1'000'000), time("lookup_baseline", 1'000'000)),
         1.5},
        {"search_growth", Ratio(time("search_full", 1'000'000), time("search_full", 100'000)), 12},
        {"lookup_growth", Ratio(time("lookup_full", 1'000'000), time("lookup_full", 100'000)), 12},
        {"search_worst_ratio",
         Ratio(Timing(timings, "search_worst_full"), Timing(timings, "search_worst_baseline")),
         1.5},
        {"search_worst_short_ratio",
         Ratio(Timing(timings, "search_worst_short"), Timing(timings, "search_worst_baseline")),
         1.5},
        {"search_worst_inner_ratio",
         Ratio(Timing(timings, "search_worst_inner"), Timing(timings, "search_worst_baseline")),
         10},
    });
}
