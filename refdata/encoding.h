#pragma once

#include <string_view>

namespace dravel {

// Whether bytes are valid UTF-8 throughout: no overlong forms, no surrogates, nothing past
// U+10FFFF and no sequence cut short by the end.
bool IsValidUtf8(std::string_view bytes);

// Checks the UTF-8 sequences that start in [from, stop), reading their continuation bytes up
// to end at most, and moves from to where the last of them ends (stop or a little past it).
// Returns false when one is not valid UTF-8. from must be the start of a sequence.
bool SkipUtf8(const char *&from, const char *stop, const char *end);

} // namespace dravel
