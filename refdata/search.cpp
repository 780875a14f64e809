#include "search.h"

#include "reftree.h"

#include <array>
#include <bit>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The first position at or after from in text whose byte folds to first (a folded byte), or
// text.size() when there is none. A lower-case letter is found in either case, any other byte as
// it is; sixteen bytes are compared at a time.
std::size_t FindFirstByte(std::string_view text, std::size_t from, unsigned char first)
{
    const bool letter = first >= 'a' && first <= 'z';
    const char *p = text.data();
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(first));
    const __m128i caseBit = _mm_set1_epi8(letter ? 0x20 : 0);
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, caseBit), wanted));
        if (hits != 0)
            return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(hits)));
    }
#endif
    for (; i < text.size(); ++i)
        if (FoldByte(p[i]) == first)
            return i;
    return text.size();
}

} // namespace

int FindNode(const ReferenceTree &tree, std::string_view needle, int start)
{
    if (needle.empty() || start < 0 || start >= tree.Count())
        return ReferenceTree::NoNode;
    std::string folded(needle);
    for (char &c : folded)
        c = static_cast<char>(FoldByte(c));
    const auto first = static_cast<unsigned char>(folded[0]);
    const std::size_t m = folded.size();

    // The texts lie back to back in pre-order, so the nodes from start on are one run of bytes:
    // the first match in it that lies within one node's text is in the node wanted.
    const std::string_view texts = tree.Texts();
    std::size_t pos = tree.TextBegin(start);
    while (pos + m <= texts.size()) {
        const std::size_t at = FindFirstByte(texts, pos, first);
        if (at + m > texts.size())
            break;
        std::size_t k = 1;
        while (k < m && FoldByte(texts[at + k]) == static_cast<unsigned char>(folded[k]))
            ++k;
        if (k < m) {
            pos = at + 1;
            continue;
        }
        const int node = tree.NodeAtText(at);
        if (at + m <= tree.TextEnd(node))
            return node;
        // The match runs on into the next node's text; so would any later one in this node.
        pos = tree.TextEnd(node);
    }
    return ReferenceTree::NoNode;
}

} // namespace dravel
