/*
 * Turns stored texts into 32-bit integers and flags. The prefix decides between hexadecimal and
 * decimal, and each parser must use up the whole text or give nothing. A flag is read as an
 * integer first, so it accepts the same spellings.
 */
#include "storedvalue.h"

namespace dravel {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

namespace {

int DecimalDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

std::optional<std::int32_t> ParseHex(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    // Unsigned, so that a digit may be shifted into the top bit.
    std::uint32_t value = 0;
    int significant = 0;
    for (const char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        // Applies only until the first other digit: "$0000000010" has two significant digits and
        // gives 16, while "$100000000" has nine and is refused.
        if (value == 0 && digit == 0)
            continue; // leading zeros don't count towards the eight digits
        if (++significant > 8)
            return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ParseDecimal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // Magnitudes are collected up to 2^31, the largest a negative number may reach.
    constexpr std::int64_t limit = std::int64_t{1} << 31;
    // Wider than the result. The limit is checked after each digit, so the next multiplication
    // cannot overflow.
    std::int64_t magnitude = 0;
    for (const char c : text) {
        const int digit = DecimalDigit(c);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    if (negative)
        return static_cast<std::int32_t>(-magnitude);
    // 2147483648 fits only with a minus sign, as the lowest 32-bit value.
    if (magnitude == limit)
        return std::nullopt;
    return static_cast<std::int32_t>(magnitude);
}

} // namespace

std::optional<std::int32_t> ParseStoredInteger(std::string_view text)
{
    // A registry string is a C string: whatever its data holds after the NUL is not part of it.
    text = text.substr(0, text.find('\0'));
    while (text.starts_with(' '))
        text.remove_prefix(1);
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X'))
        return ParseHex(text.substr(1));
    if (text.starts_with("0x") || text.starts_with("0X"))
        return ParseHex(text.substr(2));
    return ParseDecimal(text);
}

bool ParseStoredFlag(std::string_view text, bool fallback)
{
    return ParseStoredInteger(text).value_or(fallback ? 1 : 0) != 0;
}

} // namespace dravel
