#include "refdata/encoding.h"
#include "refdata/linereader.h"
#include "refdata/rawlines.h"

#include "failuremessage.h"
#include "memorysource.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace dravel;
using namespace std::string_literals;
using Lines = std::vector<std::string>;

namespace {

struct ReaderCase {
    const char *what;
    std::string bytes;
    Lines sequential; // lines before the reader reports the end
    Lines whole;      // lines of the whole-file splitter
};

const ReaderCase ReaderCases[] = {
    {"CR LF", "a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
    {"CR alone", "a\rb\r", {"a", "b"}, {"a", "b"}},
    {"LF alone", "a\nb\n", {"a\nb\n"}, {"a", "b"}},
    {"LF CR", "a\n\rb", {"a\n", "b"}, {"a", "", "b"}},
    {"CR CR", "a\r\rb", {"a", "", "b"}, {"a", "", "b"}},
    {"no final line end", "a\r\nEOF", {"a", "EOF"}, {"a", "EOF"}},
    {"empty file", "", {}, {}},
    {"only a line end", "\r\n", {""}, {""}},
    {"Ctrl+Z mid-line",
     "ab\x1a"
     "cd\r\nef",
     {"ab"},
     {"ab\x1a"
      "cd",
      "ef"}},
    {"Ctrl+Z at a line start",
     "a\r\n\x1a"
     "b",
     {"a"},
     {"a", "\x1a"
           "b"}},
    {"NUL", "a\0b\r\nc"s, {"a\0b"s, "c"}, {"a"}},
    {"NUL first", "\0a\r\n"s, {"\0a"s}, {}},
    {"a verb past a NUL",
     "h\r\nf(x)|d\0z\r\ncaf\xE9(x)|y\r\nEOF\r\n"s,
     {"h", "f(x)|d\0z"s, "caf\xE9(x)|y", "EOF"},
     {"h", "f(x)|d"}},
    {"high bytes", "\x80\xC4\xFF\r\n\x9D", {"\x80\xC4\xFF", "\x9D"}, {"\x80\xC4\xFF", "\x9D"}},
    {"other control bytes are ordinary",
     "a\tb\x0B\x0C\x01\r\n",
     {"a\tb\x0B\x0C\x01"},
     {"a\tb\x0B\x0C\x01"}},
    {"line ends on both sides of a 64-byte block edge",
     std::string(63, 'a') + "\r\n" + std::string(62, 'b') + "\n\r" + "c",
     {std::string(63, 'a'), std::string(62, 'b') + "\n", "c"},
     {std::string(63, 'a'), std::string(62, 'b'), "", "c"}},
    {"NUL past the first block",
     std::string(70, 'a') + "\r\nb"s + '\0' + "c\r\nd",
     {std::string(70, 'a'), "b"s + '\0' + "c", "d"},
     {std::string(70, 'a'), "b"}},
    {"Ctrl+Z past the first block",
     std::string(100, 'a') + "\r\nb\x1a"
                             "c",
     {std::string(100, 'a'), "b"},
     {std::string(100, 'a'), "b\x1a"
                             "c"}},
};

TEST(SequentialReader, CutsLinesAtCrAndStopsAtCtrlZ)
{
    for (const auto &c : ReaderCases) {
        for (std::size_t piece : {1, 2, 3, 4096}) {
            SCOPED_TRACE(std::string(c.what) + " piece " + std::to_string(piece));
            test::MemorySource source(c.bytes, test::MemorySource::Pieces(piece));
            SequentialReader reader(source);
            Lines got;
            std::string line;
            while (reader.ReadLine(line))
                got.push_back(line);
            EXPECT_EQ(got, c.sequential);
            // Past the end every read gives an empty line, without a failure.
            for (int i = 0; i < 3; ++i) {
                line = "stale";
                EXPECT_FALSE(reader.ReadLine(line));
                EXPECT_EQ(line, "");
            }
        }
    }
}

TEST(SequentialReader, LineLongerThanItsBufferAndCrLfAcrossReads)
{
    // Reads of 64 KiB: the first line fills more than one, and the CR LF after the second line
    // falls on the border between two reads.
    const std::string first(70'000, 'x');
    const std::string second(2 * 65'536 - first.size() - 2 - 1, 'y');
    test::MemorySource source(first + "\r\n" + second + "\r\nz",
                              test::MemorySource::Pieces(65'536));
    SequentialReader reader(source);
    Lines got;
    std::string line;
    while (reader.ReadLine(line))
        got.push_back(line);
    EXPECT_EQ(got, (Lines{first, second, "z"}));
}

TEST(RawLines, SplitsTheWholeFileWithEitherEntryWidth)
{
    for (const auto width : {LineEntryWidth::Compact, LineEntryWidth::Wide}) {
        for (const auto &c : ReaderCases) {
            SCOPED_TRACE(std::string(c.what) +
                         (width == LineEntryWidth::Wide ? " wide" : " compact"));
            const RawLines lines = test::LinesOf(c.bytes, width);
            Lines got;
            for (std::size_t i = 0; i < lines.Count(); ++i)
                got.emplace_back(lines.At(i));
            EXPECT_EQ(got, c.whole);
        }
    }
}

TEST(RawLines, CompactEntriesOnlyWhileOffsetAndLengthFitIn32Bits)
{
    const struct {
        std::uint64_t size;
        LineEntryWidth width;
    } cases[] = {
        {0, LineEntryWidth::Compact},
        {UINT32_MAX, LineEntryWidth::Compact},
        {std::uint64_t(UINT32_MAX) + 1, LineEntryWidth::Wide},
        {std::uint64_t(1) << 40, LineEntryWidth::Wide},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LineEntryWidthFor(c.size), c.width) << c.size;
}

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

TEST(RawLines, ReloadReadsTheFileAndReplacesTheList)
{
    test::TempDir dir;
    const std::string path = dir.write("dravel.dat", "h\r\n.C\r\nf(x)|d\r\nEOF\r\ntrailing\r\n");
    RawLines lines = test::LinesOf("old\r\nlines\r\nhere");
    ReloadRawLines(lines, path);
    ASSERT_EQ(lines.Count(), 5u);
    EXPECT_EQ(lines.At(0), "h");
    EXPECT_EQ(lines.At(4), "trailing");
}

TEST(RawLines, OpenFailureNamesTheFileAndLeavesTheListEmpty)
{
    test::TempDir dir;
    const std::string path = dir.file("dravel.dat");
    RawLines lines = test::LinesOf("old\r\n");
    EXPECT_EQ(test::FailureMessage([&] { ReloadRawLines(lines, path); }),
              "Cannot open file " + path);
    EXPECT_EQ(lines.Count(), 0u);
}

} // namespace
