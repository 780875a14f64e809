#include "refdata/loader.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"

#include "failuremessage.h"
#include "memorysource.h"
#include "readercases.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace dravel;
using dravel::test::Lines;
using dravel::test::ReaderCases;

namespace {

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

// The whole-file rules, one byte at a time.
Lines PlainSplit(std::string_view bytes)
{
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    Lines lines;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && text[j] != '\r' && text[j] != '\n')
            ++j;
        lines.emplace_back(text.substr(i, j - i));
        if (j < text.size() && text[j] == '\r')
            ++j;
        if (j < text.size() && text[j] == '\n')
            ++j;
        i = j;
    }
    return lines;
}

std::string Repeat(std::string_view piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Files of many lines, whose groups of 64 lines take each of their forms and change from one to
// another at every place: every line is where the rules put it, by index and walked in order,
// read whole or in small pieces, in either width; and what records the lines stays a small part
// of the file, whatever its lines are like.
TEST(RawLines, GroupsOfEveryShapeGiveEveryLine)
{
    const std::string lineOf100 = std::string(98, 'v') + "\r\n";
    const struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"LF alone", Repeat("\n", 1000)},
        {"CR alone", Repeat("\r", 1000)},
        {"CR LF", Repeat("\r\n", 1000)},
        {"LF CR", Repeat("\n\r", 1000)},
        {"empty lines, mixed line ends", Repeat("\r\n\n\r\r", 300)},
        {"one-byte lines", Repeat("x\n", 1000)},
        {"long lines", Repeat(lineOf100, 300)},
        {"long lines without a last line end", Repeat(lineOf100, 300) + "end"},
        {"runs of each", Repeat("\n", 130) + Repeat(lineOf100, 70) + Repeat("ab\r", 200) +
                             Repeat("\r\n", 64) + "x" + Repeat("\n", 700) + Repeat(lineOf100, 65)},
        {"a NUL ends it", Repeat("x\r\n", 200) + std::string(1, '\0') + Repeat("y\n", 100)},
        {"a NUL after a run of line ends", Repeat("\n", 200) + std::string(1, '\0') + "z"},
    };
    for (const auto &c : cases) {
        const Lines expected = PlainSplit(c.bytes);
        for (const auto width : {LineEntryWidth::Compact, LineEntryWidth::Wide}) {
            for (const std::size_t piece : {std::size_t(7), std::size_t(1) << 20}) {
                SCOPED_TRACE(std::string(c.what) +
                             (width == LineEntryWidth::Wide ? " wide" : " compact") +
                             ", pieces of " + std::to_string(piece));
                test::MemorySource source(c.bytes, test::MemorySource::Pieces(piece));
                RawLines lines;
                ReadRawLines(lines, source, c.bytes.size(), width);
                ASSERT_EQ(lines.Count(), expected.size());
                Lines walked;
                lines.FindFirst([&](std::string_view line) {
                    walked.emplace_back(line);
                    return false;
                });
                EXPECT_EQ(walked, expected);
                for (std::size_t i = 0; i < expected.size(); ++i)
                    if (lines.At(i) != expected[i])
                        FAIL() << "line " << i << " is \"" << lines.At(i) << "\"";
                // A compact start for each line of 16 bytes or more, or a group's start (with its
                // tag) for every 64 bytes of other lines.
                EXPECT_LE(lines.RecordBytes(),
                          (width == LineEntryWidth::Wide ? 2 : 1) * (c.bytes.size() / 4 + 16));
            }
        }
    }
}

// A file made of line ends, reloaded: the tree has it as its header line, and the raw lines
// hold nothing but empty lines, whose memory goes back as they are read; every line is still
// there.
TEST(RawLines, FileOfLineEndsKeepsItsLines)
{
    test::TempDir dir;
    constexpr std::size_t Size = std::size_t(24) << 20;
    const std::string path = dir.write("dravel.dat", std::string(Size, '\n'));
    ReferenceTree tree;
    LoadTree(tree, path);
    ASSERT_EQ(tree.Count(), 1);
    EXPECT_EQ(tree.Text(0), "Dravel File v" + std::string(Size, '\n'));
    RawLines lines;
    ReloadRawLines(lines, path);
    ASSERT_EQ(lines.Count(), Size);
    for (const std::size_t i : {std::size_t(0), Size / 2, Size - 1})
        EXPECT_EQ(lines.At(i), "") << i;
    std::size_t walked = 0;
    EXPECT_FALSE(lines.FindFirst([&](std::string_view line) {
        ++walked;
        return !line.empty();
    }));
    EXPECT_EQ(walked, Size);
    EXPECT_LE(lines.RecordBytes(), Size / 8);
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
