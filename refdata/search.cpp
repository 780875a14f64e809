#include "search.h"

#include "rawlines.h"
#include "reftree.h"

#include <array>
#include <cstring>
#include <string>

namespace dravel {

namespace {

constexpr std::array<unsigned char, 256> MakeFoldTable()
{
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] =
            static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return table;
}

constexpr auto Fold = MakeFoldTable();

unsigned char FoldByte(char c)
{
    return Fold[static_cast<unsigned char>(c)];
}

bool ContainsFolded(std::string_view haystack, const std::string &foldedNeedle)
{
    const std::size_t m = foldedNeedle.size();
    if (haystack.size() < m)
        return false;
    const unsigned char first = static_cast<unsigned char>(foldedNeedle[0]);
    const std::size_t last = haystack.size() - m;
    for (std::size_t i = 0; i <= last; ++i) {
        if (FoldByte(haystack[i]) != first)
            continue;
        std::size_t k = 1;
        while (k < m && FoldByte(haystack[i + k]) == static_cast<unsigned char>(foldedNeedle[k]))
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

} // namespace

int FindNode(const ReferenceTree &tree, std::string_view needle, int start)
{
    if (needle.empty() || start < 0)
        return ReferenceTree::NoNode;
    std::string folded(needle);
    for (char &c : folded)
        c = static_cast<char>(FoldByte(c));
    for (int i = start; i >= 0 && i < tree.Count(); i = tree.Next(i))
        if (ContainsFolded(tree.Text(i), folded))
            return i;
    return ReferenceTree::NoNode;
}

// NamePart(line) == name, written out with memchr: calling NamePart for every line of a large
// file makes this lookup some 17 % slower.
std::optional<std::size_t> FindLineByName(const RawLines &lines, std::string_view name)
{
    const std::size_t count = lines.Count();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view line = lines.At(i);
        const void *paren = line.empty() ? nullptr : std::memchr(line.data(), '(', line.size());
        if (!paren) {
            if (name.empty()) // a line without "(" has an empty name part
                return i;
            continue;
        }
        const auto length =
            static_cast<std::size_t>(static_cast<const char *>(paren) - line.data());
        if (length == name.size() && std::memcmp(line.data(), name.data(), length) == 0)
            return i;
    }
    return std::nullopt;
}

} // namespace dravel
