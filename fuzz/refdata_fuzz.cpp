// Feeds arbitrary bytes through both readers of the data file, the tree loader, the details
// lookup and the search, and checks the whole-file splitter, in both entry widths, its encoding
// check and the display encoding chosen from both readers against a plain byte-by-byte reading
// of the same rules.
#include "refdata/details.h"
#include "refdata/encoding.h"
#include "refdata/linereader.h"
#include "refdata/loader.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"
#include "refdata/search.h"

#include "memorysource.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Whether text holds needle, the letters A to Z matching either case, one byte at a time.
bool PlainContains(std::string_view text, std::string_view needle)
{
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && fold(text[i + k]) == fold(needle[k]))
            ++k;
        if (k == needle.size())
            return true;
    }
    return false;
}

// The whole-file rules, one byte at a time.
std::vector<std::string_view> PlainSplit(std::string_view bytes)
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    // Small, varying pieces put line ends across buffer boundaries.
    dravel::test::MemorySource source(std::string(bytes), [size](std::size_t position) {
        return 1 + (position * 7 + size) % 13;
    });
    dravel::ReferenceTree tree;
    dravel::LoadTree(tree, source);

    dravel::RawLines lines;
    lines.Assign(bytes);
    dravel::RawLines wide;
    wide.Assign(bytes, dravel::LineEntryWidth::Wide);
    const std::vector<std::string_view> expected = PlainSplit(bytes);
    if (lines.Count() != expected.size() || wide.Count() != expected.size())
        __builtin_trap();
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (lines.At(i) != expected[i] || wide.At(i) != expected[i])
            __builtin_trap();
    const bool utf8 = dravel::IsValidUtf8(bytes.substr(0, bytes.find('\0')));
    if (lines.IsUtf8() != utf8 || wide.IsUtf8() != utf8)
        __builtin_trap();
    // The display encoding: UTF-8 when every text that can be shown is, each raw line and each
    // node's text, which the tree's reader may have read past a NUL.
    bool shownUtf8 = true;
    for (const std::string_view line : expected)
        shownUtf8 = shownUtf8 && dravel::IsValidUtf8(line);
    for (int i = 0; i < tree.Count(); ++i)
        shownUtf8 = shownUtf8 && dravel::IsValidUtf8(tree.Text(i));
    if (dravel::ShownTextsAreUtf8(tree, lines) != shownUtf8 ||
        dravel::ShownTextsAreUtf8(tree, wide) != shownUtf8)
        __builtin_trap();
    for (int i = 0; i < tree.Count(); ++i) {
        if (const auto details = dravel::DetailsOf(tree, lines, i)) {
            const auto line = dravel::FindLineByName(lines, tree.Text(i));
            if (details->lineFound != line.has_value() ||
                (line && !lines.At(*line).starts_with(details->usage)))
                __builtin_trap();
        }
        if (tree.Parent(i) != dravel::ReferenceTree::NoNode &&
            tree.Child(tree.Parent(i), tree.Row(i)) != i)
            __builtin_trap();
    }
    // The search against a plain walk over the nodes, from a few starting points, with needles
    // of one to four bytes taken from the input.
    for (std::size_t length = 1; length <= 4 && length <= bytes.size(); ++length) {
        const std::string_view needle = bytes.substr(bytes.size() - length);
        for (const int start : {0, tree.Count() / 2, tree.Count() - 1}) {
            int expectedNode = dravel::ReferenceTree::NoNode;
            for (int i = std::max(start, 0); i < tree.Count(); ++i)
                if (PlainContains(tree.Text(i), needle)) {
                    expectedNode = i;
                    break;
                }
            if (dravel::FindNode(tree, needle, start) != expectedNode)
                __builtin_trap();
        }
    }
    return 0;
}
