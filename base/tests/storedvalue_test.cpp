#include "base/storedvalue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

using namespace dravel;
using namespace std::string_view_literals;

namespace {

struct ParseCase {
    std::string_view text;
    std::optional<std::int32_t> value;
};

const ParseCase ParseCases[] = {
    // decimal, with an optional sign
    {"640", 640},
    {"0", 0},
    {"-0", 0},
    {"007", 7},
    {"+5", 5},
    {"-4", -4},
    {"2147483647", INT32_MAX},
    {"-2147483648", INT32_MIN},
    {"000000000000000000012", 12},
    // leading blanks: spaces only
    {" 640", 640},
    {"   -4", -4},
    {"\t12", std::nullopt},
    {" \t12", std::nullopt},
    {"\r\n7", std::nullopt},
    {"\x01\x1f 7", std::nullopt},
    // the text ends at its first NUL
    {"640\0abc"sv, 640},
    {" 640\0 "sv, 640},
    {"640\0"sv, 640},
    {"\0"
     "640"sv,
     std::nullopt},
    {"640 \0"sv, std::nullopt},
    {"$28\0"
     "0"sv,
     40},
    // hexadecimal: every introducer, any case of digits
    {"$280", 640},
    {"0x280", 640},
    {"0X280", 640},
    {"x280", 640},
    {"X280", 640},
    {"$aBcD", 0xABCD},
    {" $10", 16},
    {"0x0", 0},
    // up to eight significant hex digits, spelling a 32-bit pattern
    {"$FFFFFFFF", -1},
    {"$80000000", INT32_MIN},
    {"$7FFFFFFF", INT32_MAX},
    {"$0000000FF", 255},
    {"0x000000000000", 0},
    {"$100000000", std::nullopt},
    {"$123456789", std::nullopt},
    // decimal out of range
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"99999999999", std::nullopt},
    {"-99999999999999999999", std::nullopt},
    // nothing or only blanks
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"$", std::nullopt},
    {"0x", std::nullopt},
    {"x", std::nullopt},
    // hexadecimal takes no sign, inside or out
    {"$-1", std::nullopt},
    {"-$1", std::nullopt},
    {"+0x10", std::nullopt},
    // anything left over
    {"640 ", std::nullopt},
    {"640\t", std::nullopt},
    {"640abc", std::nullopt},
    {"abc", std::nullopt},
    {"- 5", std::nullopt},
    {"1 2", std::nullopt},
    {"1.5", std::nullopt},
    {"1e3", std::nullopt},
    {"$12G", std::nullopt},
    {"00x5", std::nullopt},
    {"0x$5", std::nullopt},
    // a no-break space is not a blank, an Arabic-Indic one is not a digit
    {"\xc2\xa0"
     "5",
     std::nullopt},
    {"\xd9\xa1", std::nullopt},
};

TEST(StoredInteger, ConvertsByDravelsRules)
{
    for (const ParseCase &c : ParseCases) {
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
        EXPECT_EQ(ParseStoredInteger(c.text), c.value);
    }
}

TEST(StoredFlag, AnyWholeNumberButZeroIsTrue)
{
    struct FlagCase {
        std::string_view text;
        bool fallback;
        bool value;
    };
    const FlagCase cases[] = {
        {"1", false, true},  {"2", false, true},    {"-1", false, true},   {"$10", false, true},
        {" 1", false, true}, {"0", true, false},    {"0", false, false},   {"-0", true, false},
        {"$0", true, false}, {"yes", false, false}, {"yes", true, true},   {"", false, false},
        {"", true, true},    {"1 ", false, false},  {"\t1", false, false}, {"1\0x"sv, false, true},
    };
    for (const FlagCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\", fallback " << c.fallback);
        EXPECT_EQ(ParseStoredFlag(c.text, c.fallback), c.value);
    }
}

} // namespace
