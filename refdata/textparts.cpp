/*
 * Cuts a line at its first separator and returns views into the caller's bytes, which must outlive
 * them; only RemoveAll builds a new string.
 */
#include "textparts.h"

#include <algorithm>

namespace dravel {

std::string_view NamePart(std::string_view line)
{
    const auto pos = line.find('(');
    return pos == std::string_view::npos ? std::string_view() : line.substr(0, pos);
}

std::string_view UsagePart(std::string_view line)
{
    const auto pos = line.find('|');
    return pos == std::string_view::npos ? std::string_view() : line.substr(0, pos);
}

std::string_view DescriptionPart(std::string_view line)
{
    const auto pos = line.find('|');
    // For "ends(x)|" pos + 1 equals the size, which substr accepts and answers with an empty view.
    return pos == std::string_view::npos ? line : line.substr(pos + 1);
}

std::string RemoveAll(char pattern, std::string_view text)
{
    std::string result;
    // Removal never lengthens the text, so one reservation is enough.
    result.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(result),
                 [pattern](char c) { return c != pattern; });
    return result;
}

} // namespace dravel
