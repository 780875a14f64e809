#pragma once

// What both data fuzz targets check of one data file: both readers of the data file, the tree
// loader, the details lookup and the search, with the whole-file splitter, in both entry widths,
// its encoding check and the display encoding chosen from both readers against a plain
// byte-by-byte reading of the same rules.
#include "refdata/details.h"
#include "refdata/encoding.h"
#include "refdata/linereader.h"
#include "refdata/loader.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"
#include "refdata/search.h"
#include "refdata/textparts.h"

#include "memorysource.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace dravel::fuzz {

inline char FoldByte(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// The whole-file rules, one byte at a time.
inline std::vector<std::string_view> PlainSplit(std::string_view bytes)
{
    const std::size_t nul = bytes.find('\0');
    const std::string_view text = bytes.substr(0, nul);
    std::vector<std::string_view> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && text[j] != '\r' && text[j] != '\n')
            ++j;
        lines.push_back(text.substr(i, j - i));
        if (j < text.size() && text[j] == '\r')
            ++j;
        if (j < text.size() && text[j] == '\n')
            ++j;
        i = j;
    }
    return lines;
}

// The first node at from or later whose text in texts (every node's text, folded, back to back;
// node's ending at ends[node]) holds folded (not empty), walking each text with Knuth, Morris
// and Pratt's walk; NoNode when none does.
inline int FirstNodeHolding(const ReferenceTree &tree, std::string_view texts,
                            const std::vector<std::size_t> &ends, std::string_view folded,
                            const std::vector<std::size_t> &fallback, int from)
{
    const std::size_t m = folded.size();
    for (int node = std::max(from, 0); node < tree.Count(); ++node) {
        std::size_t matched = 0;
        const auto n = static_cast<std::size_t>(node);
        for (std::size_t i = n == 0 ? 0 : ends[n - 1]; i < ends[n]; ++i) {
            while (matched > 0 && folded[matched] != texts[i])
                matched = fallback[matched - 1];
            if (folded[matched] == texts[i] && ++matched == m)
                return node;
        }
    }
    return ReferenceTree::NoNode;
}

// fallback[k]: the longest proper prefix of folded[0, k] that is also its suffix.
inline std::vector<std::size_t> Fallbacks(std::string_view folded)
{
    std::vector<std::size_t> fallback(folded.size(), 0);
    for (std::size_t i = 1, k = 0; i < folded.size(); ++i) {
        while (k > 0 && folded[i] != folded[k])
            k = fallback[k - 1];
        if (folded[i] == folded[k])
            ++k;
        fallback[i] = k;
    }
    return fallback;
}

// Loads bytes through every reader, handed out in pieces of piece(position) bytes, checks what
// they give and searches the tree for each needle from a few starting points.
inline void CheckDataFile(std::string_view bytes, test::MemorySource::PieceSize piece,
                          const std::vector<std::string_view> &needles)
{
    test::MemorySource source{std::string(bytes), piece};
    ReferenceTree tree;
    LoadTree(tree, source);

    // The raw lines read in the same pieces as the tree.
    const auto linesOf = [&](std::optional<LineEntryWidth> width) {
        test::MemorySource rawSource{std::string(bytes), piece};
        RawLines read;
        ReadRawLines(read, rawSource, bytes.size(), width);
        return read;
    };
    const RawLines lines = linesOf(std::nullopt);
    const RawLines wide = linesOf(LineEntryWidth::Wide);
    const std::vector<std::string_view> expected = PlainSplit(bytes);
    if (lines.Count() != expected.size() || wide.Count() != expected.size())
        __builtin_trap();
    // Every node's text back to back, node's ending at ends[node].
    std::string texts;
    std::vector<std::size_t> ends;
    for (int i = 0; i < tree.Count(); ++i) {
        texts += tree.Text(i);
        ends.push_back(texts.size());
    }
    // The raw lines read into the tree's file image, as a reload reads them: the same lines,
    // and the tree's texts as they were.
    {
        test::MemorySource rawSource{std::string(bytes), piece};
        SharedImage image = ImageOf(tree);
        RawLines shared;
        ReadRawLines(shared, rawSource, bytes.size(), std::nullopt, &image);
        std::size_t i = 0;
        shared.FindFirst([&](std::string_view line) {
            if (i >= expected.size() || line != expected[i++])
                __builtin_trap();
            return false;
        });
        if (i != expected.size())
            __builtin_trap();
        for (int node = 0; node < tree.Count(); ++node) {
            const auto n = static_cast<std::size_t>(node);
            const std::size_t begin = n == 0 ? 0 : ends[n - 1];
            if (tree.Text(node) != std::string_view(texts).substr(begin, ends[n] - begin))
                __builtin_trap();
        }
    }
    // Every line walked in order; by index, a spread of them (each may read the bytes of a group
    // of short lines): all of a small file, the first and last lines of every 16th group and
    // every 997th line of a large one.
    for (const RawLines *list : {&lines, &wide}) {
        std::size_t i = 0;
        list->FindFirst([&](std::string_view line) {
            if (line != expected[i++])
                __builtin_trap();
            return false;
        });
        for (std::size_t j = 0; j < expected.size(); ++j) {
            const std::size_t k = j % RawLines::GroupLines;
            const bool groupEnd = k == 0 || k == RawLines::GroupLines - 1;
            if ((expected.size() <= 4096 || (groupEnd && j / RawLines::GroupLines % 16 == 0) ||
                 j % 997 == 0) &&
                list->At(j) != expected[j])
                __builtin_trap();
        }
    }
    const bool utf8 = IsValidUtf8(bytes.substr(0, bytes.find('\0')));
    if (lines.IsUtf8() != utf8 || wide.IsUtf8() != utf8)
        __builtin_trap();
    // The display encoding: UTF-8 when every text that can be shown is, each raw line and each
    // node's text, which the tree's reader may have read past a NUL.
    bool shownUtf8 = true;
    for (const std::string_view line : expected)
        shownUtf8 = shownUtf8 && IsValidUtf8(line);
    for (int i = 0; i < tree.Count(); ++i)
        shownUtf8 = shownUtf8 && IsValidUtf8(tree.Text(i));
    if (ShownTextsAreUtf8(tree, lines) != shownUtf8 || ShownTextsAreUtf8(tree, wide) != shownUtf8)
        __builtin_trap();
    // The details of each verb against the first raw line of its name, found for every name in
    // one pass. Each lookup walks the raw lines up to its match (all of them when there is
    // none), so the lookups checked are held to a budget of a few times the bytes and lines:
    // the names whose lookup is cheap, and the costly ones while the budget lasts. Looking every
    // node up would take the tree's size times the file's.
    std::unordered_map<std::string_view, std::size_t> firstOfName;
    std::vector<std::size_t> walked(expected.size() + 1, 0); // cost of walking lines [0, i)
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string_view line = expected[i];
        const std::size_t paren = line.find('(');
        firstOfName.try_emplace(
            paren == std::string_view::npos ? std::string_view() : line.substr(0, paren), i);
        walked[i + 1] = walked[i] + 1 + std::min(line.size(), paren);
    }
    std::size_t budget = 4 * walked.back() + 4096;
    std::unordered_set<std::string_view> namesChecked;
    // Each node's place among its parent's children: every node of a tree of up to 65536, a
    // spread of a larger one (a lookup there may search the tree's records).
    const int placeStep = tree.Count() <= 65536 ? 1 : 61;
    for (int i = 0; i < tree.Count(); ++i) {
        if ((i % placeStep == 0 || i + 1 == tree.Count()) &&
            tree.Parent(i) != ReferenceTree::NoNode && tree.Child(tree.Parent(i), tree.Row(i)) != i)
            __builtin_trap();
        if (tree.Kind(i) != NodeKind::Verb || namesChecked.contains(tree.Text(i)))
            continue;
        const auto match = firstOfName.find(tree.Text(i));
        const std::size_t cost =
            match == firstOfName.end() ? walked.back() : walked[match->second + 1];
        if (cost > budget)
            continue;
        budget -= cost;
        namesChecked.insert(tree.Text(i));
        const std::optional<Details> details = DetailsOf(tree, lines, i);
        if (!details || details->lineFound != (match != firstOfName.end()))
            __builtin_trap();
        if (match == firstOfName.end())
            continue;
        // The fields are the very bytes of the first line of that name.
        const std::string_view line = lines.At(match->second);
        const std::string_view usage = UsagePart(line), description = DescriptionPart(line);
        if (details->usage.data() != usage.data() || details->usage.size() != usage.size() ||
            details->description.data() != description.data() ||
            details->description.size() != description.size())
            __builtin_trap();
    }
    // The search against a plain walk over the nodes, the letters A to Z folded in copies of
    // the texts and the needle, each text walked by Knuth, Morris and Pratt's walk, so that long
    // inputs cannot make the check itself slow. A later start whose node an earlier start's
    // answer lies past has that answer too, so the walks together pass each node about once.
    std::transform(texts.begin(), texts.end(), texts.begin(), FoldByte);
    for (const std::string_view needle : needles) {
        std::string folded(needle);
        std::transform(folded.begin(), folded.end(), folded.begin(), FoldByte);
        const std::vector<std::size_t> fallback = Fallbacks(folded);
        int previous = ReferenceTree::NoNode;
        bool walked = false;
        for (const int start : {0, tree.Count() / 2, tree.Count() - 1}) {
            int expectedNode = ReferenceTree::NoNode;
            if (!folded.empty()) {
                if (walked && (previous == ReferenceTree::NoNode || previous >= start))
                    expectedNode = previous;
                else
                    expectedNode = FirstNodeHolding(tree, texts, ends, folded, fallback, start);
            }
            previous = expectedNode;
            walked = true;
            if (FindNode(tree, needle, start) != expectedNode)
                __builtin_trap();
        }
    }
}

} // namespace dravel::fuzz
