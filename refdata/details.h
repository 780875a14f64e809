#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dravel {

class RawLines;
class ReferenceTree;

// What the window shows for a selected verb. The caption names the verb's own category; the
// fields come from the first raw line whose name part is the verb's text, which may be a line
// of another category (the lookup goes by name alone).
struct Details {
    std::string caption;
    // Whether a raw line has the verb's name; when none has, the fields keep what they show.
    bool lineFound = false;
    std::string_view usage;
    std::string_view description;
};

// The details of node, a verb; nothing for the root, a category or NoNode, which leave the
// caption and the fields as they are.
std::optional<Details> DetailsOf(const ReferenceTree &tree, const RawLines &lines, int node);

// The index of the first line whose name part (the text before its first "(") equals name byte
// for byte.
std::optional<std::size_t> FindLineByName(const RawLines &lines, std::string_view name);

} // namespace dravel
