#include "refdata/encoding.h"
#include "refdata/rawlines.h"

#include "memorysource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

using namespace dravel;
using namespace std::string_literals;

namespace {

TEST(Encoding, WholeTextIsUtf8OrNot)
{
    const struct {
        std::string bytes;
        bool utf8; // of the text up to its first NUL, where the splitter stops
    } cases[] = {
        {"plain ASCII\r\n", true},
        {"", true},
        {"plain \xC3\x84 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {"\xC3", false}, // cut short by the end
        {"\xE2\x82", false},
        {"\xC0\x80", false},         // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\x80", false},             // a continuation byte first
        {"\xE4pfel", false},
        {"\xC3\x84\r\n\xE4\r\n", false}, // one 1252 byte on a later line
        {"ok\0\xFF"s, true},             // after a NUL nothing counts
        {"\xC3\0\x84"s, false},          // a NUL cuts the sequence short
    };
    for (const auto &c : cases) {
        // Every position of the text against the 64-byte blocks the splitter looks at.
        for (std::size_t shift = 0; shift <= 70; ++shift) {
            const std::string bytes = std::string(shift, 'a') + c.bytes;
            SCOPED_TRACE(testing::PrintToString(bytes));
            const RawLines lines = test::LinesOf(bytes);
            EXPECT_EQ(lines.IsUtf8(), c.utf8);
            EXPECT_EQ(IsValidUtf8(bytes.substr(0, bytes.find('\0'))), c.utf8);
            EXPECT_EQ(lines.StoppedAtNul(), bytes.find('\0') != std::string::npos);
        }
    }
}

// A file that is not UTF-8 reads as Windows-1252: each byte one character, the five undefined
// bytes their own code points, and every character that has a byte encodes back to it.
TEST(Encoding, Windows1252BothWays)
{
    const struct {
        unsigned char byte;
        char16_t codePoint;
    } cases[] = {
        {0x00, 0x0000}, {'A', u'A'},    {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081},
        {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x99, 0x2122},
        {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xC4, 0x00C4}, {0xFF, 0x00FF},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Windows1252CodePoint(c.byte), c.codePoint) << int(c.byte);
        EXPECT_EQ(Windows1252Byte(c.codePoint), c.byte) << int(c.byte);
    }
    for (unsigned byte = 0; byte <= 0xFF; ++byte) // one to one, so nothing is lost
        EXPECT_EQ(Windows1252Byte(Windows1252CodePoint(static_cast<unsigned char>(byte))), byte);
    // Characters Windows-1252 has no byte for: past U+00FF, a C1 control it maps elsewhere, a
    // surrogate, a code point beyond U+FFFF.
    for (const char32_t none : {0x0100u, 0x4E2Du, 0x0080u, 0x009Fu, 0xD83Du, 0x1F600u})
        EXPECT_EQ(Windows1252Byte(none), std::nullopt) << std::uint32_t(none);
}

} // namespace
