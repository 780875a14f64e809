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

#include "memorysource.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

// Loads bytes through every reader, handed out in pieces of piece(position) bytes, checks what
// they give and searches the tree for each needle from a few starting points.
inline void CheckDataFile(std::string_view bytes, test::MemorySource::PieceSize piece,
                          const std::vector<std::string_view> &needles)
{
    test::MemorySource source{std::string(bytes), std::move(piece)};
    ReferenceTree tree;
    LoadTree(tree, source);

    const RawLines lines = test::LinesOf(bytes);
    const RawLines wide = test::LinesOf(bytes, LineEntryWidth::Wide);
    const std::vector<std::string_view> expected = PlainSplit(bytes);
    if (lines.Count() != expected.size() || wide.Count() != expected.size())
        __builtin_trap();
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (lines.At(i) != expected[i] || wide.At(i) != expected[i])
            __builtin_trap();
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
    // Each lookup walks the raw lines, so a large tree has a spread of its nodes looked up, not
    // every one: that would take the tree's size times the file's.
    const int lookupStep = tree.Count() <= 4096 ? 1 : tree.Count() / 64;
    for (int i = 0; i < tree.Count(); ++i) {
        const bool lookedUp = i % lookupStep == 0 || i == tree.Count() - 1;
        if (const auto details = lookedUp ? DetailsOf(tree, lines, i) : std::optional<Details>()) {
            const auto line = FindLineByName(lines, tree.Text(i));
            if (details->lineFound != line.has_value() ||
                (line && !lines.At(*line).starts_with(details->usage)))
                __builtin_trap();
        }
        if (tree.Parent(i) != ReferenceTree::NoNode && tree.Child(tree.Parent(i), tree.Row(i)) != i)
            __builtin_trap();
    }
    // The search against a plain walk over the nodes, the letters A to Z folded in copies of
    // the texts and the needle. Boyer-Moore takes linear time for the first match, so that
    // long inputs cannot make the check itself slow.
    std::string texts(tree.Texts());
    std::transform(texts.begin(), texts.end(), texts.begin(), FoldByte);
    for (const std::string_view needle : needles) {
        std::string folded(needle);
        std::transform(folded.begin(), folded.end(), folded.begin(), FoldByte);
        const std::boyer_moore_searcher searcher(folded.begin(), folded.end());
        for (const int start : {0, tree.Count() / 2, tree.Count() - 1}) {
            int expectedNode = ReferenceTree::NoNode;
            for (int i = std::max(start, 0); i < tree.Count() && !needle.empty(); ++i) {
                const auto begin = texts.begin() + static_cast<std::ptrdiff_t>(tree.TextBegin(i));
                const auto end = texts.begin() + static_cast<std::ptrdiff_t>(tree.TextEnd(i));
                if (std::search(begin, end, searcher) != end) {
                    expectedNode = i;
                    break;
                }
            }
            if (FindNode(tree, needle, start) != expectedNode)
                __builtin_trap();
        }
    }
}

} // namespace dravel::fuzz
