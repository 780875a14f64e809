#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dravel {

// Converts a stored text to a 32-bit signed integer, or nothing when the text is not one.
//
// The text ends at its first NUL byte. Leading spaces are skipped (only the space: a tab or any
// other control byte before the digits makes the text no number). What follows is either an
// optional "+" or "-" and decimal digits, or a hexadecimal number introduced by "$", "x", "X",
// "0x" or "0X" with no sign; nothing else may follow the digits, not even a space. A decimal
// number must lie within the 32-bit signed range; a hexadecimal one may have up to eight
// significant digits and is taken as the 32-bit pattern it spells, so "$FFFFFFFF" is -1.
std::optional<std::int32_t> ParseStoredInteger(std::string_view text);

// Reads a stored flag: true when the text is a whole number other than zero, false when it is
// zero; a text that is no whole number (a word such as "yes", an empty text) gives fallback.
bool ParseStoredFlag(std::string_view text, bool fallback);

// The value of a hexadecimal digit (either case), or -1 for any other byte.
int HexDigit(char c);

} // namespace dravel
