#include "refdata/linereader.h"
#include "refdata/rawlines.h"

#include "failuremessage.h"
#include "memorysource.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    {"Ctrl+Z mid-line", "ab\x1a" "cd\r\nef", {"ab"}, {"ab\x1a" "cd", "ef"}},
    {"Ctrl+Z at a line start", "a\r\n\x1a" "b", {"a"}, {"a", "\x1a" "b"}},
    {"NUL", "a\0b\r\nc"s, {"a\0b"s, "c"}, {"a"}},
    {"NUL first", "\0a\r\n"s, {"\0a"s}, {}},
    {"high bytes", "\x80\xC4\xFF\r\n\x9D", {"\x80\xC4\xFF", "\x9D"}, {"\x80\xC4\xFF", "\x9D"}},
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

TEST(RawLines, SplitsTheWholeFile)
{
    for (const auto &c : ReaderCases) {
        SCOPED_TRACE(c.what);
        RawLines lines;
        lines.Assign(c.bytes);
        Lines got;
        for (std::size_t i = 0; i < lines.Count(); ++i)
            got.emplace_back(lines.At(i));
        EXPECT_EQ(got, c.whole);
    }
}

TEST(RawLines, ReloadReadsTheFileAndReplacesTheList)
{
    test::TempDir dir;
    const std::string path = dir.write("dravel.dat", "h\r\n.C\r\nf(x)|d\r\nEOF\r\ntrailing\r\n");
    RawLines lines;
    lines.Assign("old\r\nlines\r\nhere");
    ReloadRawLines(lines, path);
    ASSERT_EQ(lines.Count(), 5u);
    EXPECT_EQ(lines.At(0), "h");
    EXPECT_EQ(lines.At(4), "trailing");
}

TEST(RawLines, OpenFailureNamesTheFileAndLeavesTheListEmpty)
{
    test::TempDir dir;
    const std::string path = dir.file("dravel.dat");
    RawLines lines;
    lines.Assign("old\r\n");
    EXPECT_EQ(test::FailureMessage([&] { ReloadRawLines(lines, path); }), "Cannot open file " + path);
    EXPECT_EQ(lines.Count(), 0u);
}

} // namespace
