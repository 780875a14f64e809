#pragma once

#include <string>
#include <string_view>

namespace dravel {

// Field extractors for one line of the data file. Separators are found independently of each
// other and nothing is trimmed: every byte belongs to its part.

// The text before the first "("; empty when the line holds none.
std::string_view NamePart(std::string_view line);
// The text before the first "|"; empty when the line holds none.
std::string_view UsagePart(std::string_view line);
// The text after the first "|"; the whole line when it holds none.
std::string_view DescriptionPart(std::string_view line);
// The text with every occurrence of the one-character pattern deleted.
std::string RemoveAll(char pattern, std::string_view text);

} // namespace dravel
