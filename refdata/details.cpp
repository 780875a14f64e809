#include "details.h"

#include "rawlines.h"
#include "reftree.h"
#include "textparts.h"

#include "base/programfacts.h"

#include <cstring>

namespace dravel {

std::optional<Details> DetailsOf(const ReferenceTree &tree, const RawLines &lines, int node)
{
    if (node == ReferenceTree::NoNode || tree.Kind(node) != NodeKind::Verb)
        return std::nullopt;
    Details details;
    const std::string_view category = tree.Text(tree.Parent(node));
    details.caption.append(ApplicationName).append(" - [").append(category).append("]");
    if (const auto line = FindLineByName(lines, tree.Text(node))) {
        const std::string_view text = lines.At(*line);
        details.lineFound = true;
        details.usage = UsagePart(text);
        details.description = DescriptionPart(text);
    }
    return details;
}

// NamePart(line) == name, written out with memchr, so that the walk over a large file stays one
// tight loop.
std::optional<std::size_t> FindLineByName(const RawLines &lines, std::string_view name)
{
    return lines.FindFirst([name](std::string_view line) {
        const void *paren = line.empty() ? nullptr : std::memchr(line.data(), '(', line.size());
        if (!paren)
            return name.empty(); // a line without "(" has an empty name part
        const auto length =
            static_cast<std::size_t>(static_cast<const char *>(paren) - line.data());
        return length == name.size() && std::memcmp(line.data(), name.data(), length) == 0;
    });
}

} // namespace dravel
