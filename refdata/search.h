#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace dravel {

class RawLines;
class ReferenceTree;

// The first node at pre-order index start or later whose text contains needle, the bytes "A" to
// "Z" compared as "a" to "z" and every other byte exactly; NoNode when none does, when needle is
// empty or when start is past the last node.
int FindNode(const ReferenceTree &tree, std::string_view needle, int start);

// The index of the first line whose name part (the text before its first "(") equals name byte
// for byte.
std::optional<std::size_t> FindLineByName(const RawLines &lines, std::string_view name);

} // namespace dravel
