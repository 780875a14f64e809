/*
 * Runs the three field extractors over a table of lines, then over text with NUL bytes, and checks
 * character removal separately.
 */
#include "refdata/textparts.h"

#include <gtest/gtest.h>

using namespace dravel;
using namespace std::string_literals;

namespace {

// One input line and the three parts expected from it; an empty expected part covers both a
// missing separator and nothing beside it.
struct PartsCase {
    std::string_view line;
    std::string_view name;
    std::string_view usage;
    std::string_view description;
};

// Separators are looked up independently and nothing is trimmed.
constexpr PartsCase PartsCases[] = {
    {"strlen(const char *s)|Length of s.", "strlen", "strlen(const char *s)", "Length of s."},
    {"noparen|desc", "", "noparen", "desc"},
    {"nobar(int x)", "nobar", "", "nobar(int x)"},
    {"ends(x)|", "ends", "ends(x)", ""},
    {"(x)|starts with paren", "", "(x)", "starts with paren"},
    {"a|b(c)|d", "a|b", "a", "b(c)|d"},
    {" spaced (x) | text ", " spaced ", " spaced (x) ", " text "},
    {"", "", "", ""},
    {".Category", "", "", ".Category"},
    {"EOF", "", "", "EOF"},
    {"\xC4\xFF(\x80)|\x9D\xE9", "\xC4\xFF", "\xC4\xFF(\x80)", "\x9D\xE9"},
};

TEST(TextParts, ExtractsFieldsBySeparator)
{
    for (const auto &c : PartsCases) {
        SCOPED_TRACE(std::string(c.line));
        EXPECT_EQ(NamePart(c.line), c.name);
        EXPECT_EQ(UsagePart(c.line), c.usage);
        EXPECT_EQ(DescriptionPart(c.line), c.description);
    }
}

TEST(TextParts, KeepsEmbeddedNulBytes)
{
    // The s suffix keeps all 10 bytes of the literal, where a conversion from a plain char pointer
    // would stop after "a". The expected views give their length of 3 for the same reason. The
    // string is a named variable because the returned parts point into it.
    const std::string line = "a\0b(x)|d\0e"s;
    EXPECT_EQ(NamePart(line), std::string_view("a\0b", 3));
    EXPECT_EQ(DescriptionPart(line), std::string_view("d\0e", 3));
}

TEST(TextParts, RemoveAllDeletesEveryOccurrence)
{
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    // Dots at the start, at the end and side by side: ".a.b..c." loses five and leaves "abc".
    constexpr Case cases[] = {
        {".String handling", "String handling"},
        {".a.b..c.", "abc"},
        {"...", ""},
        {"", ""},
        {"no dots", "no dots"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RemoveAll('.', c.text), c.expected) << c.text;
}

} // namespace
