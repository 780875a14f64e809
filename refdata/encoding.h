#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace dravel {

// Whether bytes are valid UTF-8 throughout: no overlong forms, no surrogates, nothing past
// U+10FFFF and no sequence cut short by the end.
bool IsValidUtf8(std::string_view bytes);

// Checks the UTF-8 sequences that start in [from, stop), reading their continuation bytes up
// to end at most, and moves from to where the last of them ends (stop or a little past it).
// Returns false when one is not valid UTF-8. from must be the start of a sequence.
bool SkipUtf8(const char *&from, const char *stop, const char *end);

// Windows-1252, the encoding of a data file that is not UTF-8: the code point a byte stands for.
// The five bytes the encoding leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the code
// points of the same value, so every byte shows as one character and none is dropped.
inline char16_t Windows1252CodePoint(unsigned char byte)
{
    // 0x80 to 0x9F; every other byte is the code point of its own value.
    constexpr std::array<char16_t, 32> high = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    return byte >= 0x80 && byte <= 0x9F ? high[byte - 0x80] : char16_t{byte};
}

// The byte that stands for codePoint in Windows-1252 as read above, or nothing when none does.
std::optional<unsigned char> Windows1252Byte(char32_t codePoint);

} // namespace dravel
