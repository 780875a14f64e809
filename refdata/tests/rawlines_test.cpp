#include "refdata/rawlines.h"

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
