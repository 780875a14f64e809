#include "refdata/linereader.h"

#include "memorysource.h"
#include "readercases.h"

#include <gtest/gtest.h>

#include <string>

using namespace dravel;
using dravel::test::Lines;
using dravel::test::ReaderCases;

namespace {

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

} // namespace
