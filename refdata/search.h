#pragma once

#include <cstddef>
#include <string_view>

namespace dravel {

class ReferenceTree;

// The first node at pre-order index start or later whose text contains needle, the bytes "A" to
// "Z" compared as "a" to "z" and every other byte exactly; NoNode when none does, when needle is
// empty or when start is past the last node.
int FindNode(const ReferenceTree &tree, std::string_view needle, int start);

// What a search cost: the bytes of node texts compared one by one with the search text's (the
// 64-byte scans for its first and last bytes not counted). Linear in the bytes searched for
// every search text.
struct SearchCost {
    std::size_t comparedBytes = 0;
};

// FindNode, telling in cost what it took.
int FindNode(const ReferenceTree &tree, std::string_view needle, int start, SearchCost *cost);

} // namespace dravel
