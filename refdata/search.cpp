#include "search.h"

#include "bytescan.h"
#include "reftree.h"

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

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
// it is.
std::size_t FindFirstByte(std::string_view text, std::size_t from, unsigned char first)
{
    const bool letter = first >= 'a' && first <= 'z';
    const char *p = text.data();
    std::size_t i = from;
    for (; i + ByteBlock::Size <= text.size(); i += ByteBlock::Size) {
        const std::uint64_t hits =
            ByteBlock(p + i).EqualWith(letter ? 0x20 : 0, static_cast<char>(first));
        if (hits != 0)
            return i + static_cast<std::size_t>(std::countr_zero(hits));
    }
    for (; i < text.size(); ++i)
        if (FoldByte(p[i]) == first)
            return i;
    return text.size();
}

// Where the naive trials hand over to the linear matcher, and the matcher's own trials to the
// walk: once the work done (one unit for each trial and for each byte compared) passes one unit
// for each byte scanned, with some slack for the first trials. Ordinary texts stay far below it;
// texts made of the search text's pieces reach it within a few bytes, whatever its length.
constexpr bool TooMuchWork(std::size_t work, std::size_t scanned, std::size_t m)
{
    return work > scanned + 4 * m + 16;
}

// Where folded, the search text (two bytes or more), occurs in a run of bytes, in linear time.
// The positions whose first and last bytes both fit are found 64 at a time and tried with
// the rest; should that work pass the bytes passed (texts made of the search text's pieces),
// Knuth, Morris and Pratt's walk, which compares each byte at most twice, takes over.
class LinearMatcher {
public:
    LinearMatcher(std::string_view folded, std::size_t &compared)
        : folded_(folded), compared_(compared)
    {
    }

    // Whether folded occurs in text[from, to).
    bool Occurs(std::string_view text, std::size_t from, std::size_t to)
    {
        const std::size_t m = folded_.size();
        if (to - from < m)
            return false;
        const char *p = text.data();
        const std::size_t lastStart = to - m;
        std::size_t work = 0;
        const auto tryAt = [&](std::size_t at) {
            std::size_t k = 1;
            while (k < m && FoldByte(p[at + k]) == static_cast<unsigned char>(folded_[k]))
                ++k;
            const std::size_t compared = k < m ? k : m - 1;
            compared_ += compared;
            work += 1 + compared;
            return k == m;
        };
        std::size_t i = from;
        const auto caseBit = [](char byte) { return byte >= 'a' && byte <= 'z' ? 0x20 : 0; };
        const char first = folded_.front();
        const char last = folded_.back();
        for (; i + ByteBlock::Size <= lastStart + 1; i += ByteBlock::Size) {
            std::uint64_t hits = ByteBlock(p + i).EqualWith(caseBit(first), first) &
                                 ByteBlock(p + i + m - 1).EqualWith(caseBit(last), last);
            for (; hits != 0; hits &= hits - 1) {
                const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(hits));
                if (tryAt(at))
                    return true;
                // Every start up to at has been tried.
                if (TooMuchWork(work, at + 1 - from, m))
                    return Walk(text, at + 1, to);
            }
        }
        for (; i <= lastStart; ++i) {
            if (FoldByte(p[i]) != static_cast<unsigned char>(folded_.front()) ||
                FoldByte(p[i + m - 1]) != static_cast<unsigned char>(folded_.back()))
                continue;
            if (tryAt(i))
                return true;
            if (TooMuchWork(work, i + 1 - from, m))
                return Walk(text, i + 1, to);
        }
        return false;
    }

private:
    // Knuth, Morris and Pratt's walk over text[from, to).
    bool Walk(std::string_view text, std::size_t from, std::size_t to)
    {
        const std::size_t m = folded_.size();
        if (to - from < m)
            return false;
        if (fallbacks_.empty())
            Prepare();
        const auto *needle = reinterpret_cast<const unsigned char *>(folded_.data());
        std::size_t matched = 0;
        std::size_t compared = 0;
        for (std::size_t i = from; i < to; ++i) {
            const unsigned char c = FoldByte(text[i]);
            while (matched > 0 && needle[matched] != c) {
                matched = fallbacks_[matched - 1];
                ++compared;
            }
            ++compared;
            if (needle[matched] == c && ++matched == m) {
                compared_ += compared;
                return true;
            }
        }
        compared_ += compared;
        return false;
    }

    // fallbacks_[k]: the length of the longest proper prefix of folded_[0, k] that is also its
    // suffix.
    void Prepare()
    {
        const std::size_t m = folded_.size();
        fallbacks_.assign(m, 0);
        std::size_t k = 0;
        for (std::size_t i = 1; i < m; ++i) {
            while (k > 0 && folded_[i] != folded_[k])
                k = fallbacks_[k - 1];
            if (folded_[i] == folded_[k])
                ++k;
            fallbacks_[i] = k;
        }
    }

    std::string_view folded_;
    std::size_t &compared_;
    std::vector<std::size_t> fallbacks_;
};

// Texts lying back to back: the tree's pool, whose nodes' texts end at TextEnd(node).
struct PoolTexts {
    const ReferenceTree &tree;
    std::size_t TextEnd(int node) const { return tree.TextEnd(node); }
    int NodeAtText(std::size_t offset) const { return tree.NodeAtText(offset); }
};

// One text alone, node's, kept outside the pool.
struct OneText {
    int node;
    std::size_t size;
    std::size_t TextEnd(int) const { return size; }
    int NodeAtText(std::size_t) const { return node; }
};

// The first node from start on whose text in texts holds folded (two bytes or more: m), or
// NoNode. texts runs from node start's text on, to the end of the last text searched.
template <typename Layout>
int FindInTexts(std::string_view texts, const Layout &layout, int start, std::size_t from,
                std::string_view folded, LinearMatcher &matcher, std::size_t &compared)
{
    const auto first = static_cast<unsigned char>(folded[0]);
    const std::size_t m = folded.size();

    // The texts lie back to back in pre-order, so the nodes from start on are one run of bytes:
    // the first match in it that lies within one node's text is in the node wanted. Each
    // position whose byte is the search text's first is tried with the rest, within its node;
    // a node where that work passes what TooMuchWork allows (a long run of the search text's
    // first letter, say) is searched by the linear matcher instead, so a search never takes more
    // than linear time, whatever the search text's length.
    int node = start;
    std::size_t nodeEnd = layout.TextEnd(node);
    std::size_t nodeFrom = from; // where this node's search began
    std::size_t work = 0;        // trials and bytes compared in this node so far
    std::size_t pos = nodeFrom;
    while (pos + m <= texts.size()) {
        const std::size_t at = FindFirstByte(texts, pos, first);
        if (at + m > texts.size())
            break;
        if (at >= nodeEnd) {
            // The node whose text holds the byte at: a few steps on, or looked up.
            int steps = 0;
            do
                nodeEnd = layout.TextEnd(++node);
            while (at >= nodeEnd && ++steps < 8);
            if (at >= nodeEnd) {
                node = layout.NodeAtText(at);
                nodeEnd = layout.TextEnd(node);
            }
            nodeFrom = at;
            work = 0;
        }
        if (at + m > nodeEnd) {
            // No match can start in this node from here on: it would run into the next text.
            pos = nodeEnd;
            continue;
        }
        std::size_t k = 1;
        while (k < m && FoldByte(texts[at + k]) == static_cast<unsigned char>(folded[k]))
            ++k;
        const std::size_t comparedHere = k < m ? k : m - 1;
        compared += comparedHere;
        if (k == m)
            return node;
        work += 1 + comparedHere;
        pos = at + 1;
        if (TooMuchWork(work, pos - nodeFrom, m)) {
            if (matcher.Occurs(texts, pos, nodeEnd))
                return node;
            pos = nodeEnd;
        }
    }
    return ReferenceTree::NoNode;
}

int FindNodeCounting(const ReferenceTree &tree, std::string_view needle, int start,
                     std::size_t &compared)
{
    if (needle.empty() || start < 0 || start >= tree.Count())
        return ReferenceTree::NoNode;
    std::string folded(needle);
    for (char &c : folded)
        c = static_cast<char>(FoldByte(c));
    LinearMatcher matcher(folded, compared);

    // The texts in the pool, in runs between the long texts, each of which is searched alone
    // in its turn.
    const std::string_view pool = tree.Texts();
    for (int node = start; node < tree.Count();) {
        const int next = tree.NextLongText(node);
        if (next > node) {
            const std::string_view run = pool.substr(0, tree.TextEnd(next - 1));
            const int found = FindInTexts(run, PoolTexts{tree}, node, tree.TextBegin(node), folded,
                                          matcher, compared);
            if (found != ReferenceTree::NoNode)
                return found;
        }
        if (next == tree.Count())
            break;
        const std::string_view text = tree.Text(next);
        if (FindInTexts(text, OneText{next, text.size()}, next, 0, folded, matcher, compared) !=
            ReferenceTree::NoNode)
            return next;
        node = next + 1;
    }
    return ReferenceTree::NoNode;
}

} // namespace

int FindNode(const ReferenceTree &tree, std::string_view needle, int start)
{
    return FindNode(tree, needle, start, nullptr);
}

int FindNode(const ReferenceTree &tree, std::string_view needle, int start, SearchCost *cost)
{
    std::size_t compared = 0;
    const int found = FindNodeCounting(tree, needle, start, compared);
    if (cost)
        cost->comparedBytes = compared;
    return found;
}

} // namespace dravel
