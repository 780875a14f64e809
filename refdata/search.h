#pragma once

#include <string_view>

namespace dravel {

class ReferenceTree;

// The first node at pre-order index start or later whose text contains needle, the bytes "A" to
// "Z" compared as "a" to "z" and every other byte exactly; NoNode when none does, when needle is
// empty or when start is past the last node.
int FindNode(const ReferenceTree &tree, std::string_view needle, int start);

} // namespace dravel
