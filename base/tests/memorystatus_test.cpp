/*
 * Checks the memory texts and the parser against fixed tables, then takes one real reading from
 * the machine running the test. Real figures vary, so that last test asks only for relations that
 * hold on any machine.
 */
#include "base/memorystatus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

using namespace dravel;
using namespace std::string_view_literals;

namespace {

TEST(MemoryStatusText, Megabytes)
{
    // 999,999 and 1,000,000 show that the remainder is dropped, not rounded. The values from
    // 4,294,967,295 upwards show that nothing is cut to 32 bits.
    const struct {
        std::uint64_t bytes;
        const char *text;
    } cases[] = {
        {0, "0 MB"},
        {999'999, "0 MB"},
        {1'000'000, "1 MB"},
        {536'870'912, "536 MB"},
        {4'294'967'295, "4294 MB"},
        {25'769'803'776, "25769 MB"},
        {1'099'511'627'776, "1099511 MB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MegabytesText(c.bytes), c.text) << c.bytes;
}

TEST(MemoryStatusText, Load)
{
    EXPECT_EQ(LoadText(0), "0 %");
    EXPECT_EQ(LoadText(37), "37 %");
    EXPECT_EQ(LoadText(100), "100 %");
}

TEST(MemoryStatus, ParsesMeminfo)
{
    // The parser multiplies the file's kB figures by 1024, so the expected values are written in
    // the same unit.
    constexpr std::uint64_t KiB = 1024;
    // The text is a string_view because one case contains a NUL: its sv suffix keeps the full
    // length, where a plain literal would end at that byte. In the case too large for 64 bits the
    // total becomes 0, and the 5 kB available are then cut down to that total.
    const struct {
        const char *what;
        std::string_view meminfo;
        MemoryStatus status;
    } cases[] = {
        {"typical",
         "MemTotal:       16000000 kB\n"
         "MemFree:          900000 kB\n"
         "MemAvailable:    4000001 kB\n"
         "Buffers:          120000 kB\n"
         "SwapTotal:       2097148 kB\n"
         "SwapFree:        2097148 kB\n",
         {16'000'000 * KiB, 4'000'001 * KiB, 74}}, // 74.99999 %, truncated
        {"more than 4 GB, all in use",
         "MemAvailable:          0 kB\n"
         "MemTotal:     1073741824 kB\n",
         {1'073'741'824 * KiB, 0, 100}},
        {"old kernel without MemAvailable",
         "MemTotal:        1000000 kB\n"
         "MemFree:          250000 kB\n"
         "Buffers:           10000 kB\n",
         {1'000'000 * KiB, 250'000 * KiB, 75}},
        {"available above total",
         "MemTotal: 1000 kB\nMemAvailable: 5000 kB\n",
         {1000 * KiB, 1000 * KiB, 0}},
        {"CR LF, no unit, a plus sign",
         "MemTotal:\t+2000\r\nMemAvailable: 500 kB\r\n",
         {2000 * KiB, 500 * KiB, 75}},
        {"a figure ends at a NUL",
         "MemTotal: 2000 \0junk kB\nMemAvailable: 1000\n"sv,
         {2000 * KiB, 1000 * KiB, 50}},
        {"a figure too large for 64 bits is zero",
         "MemTotal: 18446744073709551616 kB\nMemAvailable: 5 kB\n",
         {0, 0, 0}},
        {"a negative figure is zero",
         "MemTotal: 1000 kB\nMemAvailable: -5 kB\n",
         {1000 * KiB, 0, 100}},
        {"empty", "", {0, 0, 0}},
        {"garbage", "MemTotal: lots\nnonsense\n", {0, 0, 0}},
    };
    for (const auto &c : cases) {
        // Adds the case's name to any failure below, as the figures alone would not tell which
        // text was parsed.
        SCOPED_TRACE(c.what);
        const MemoryStatus status = ParseMemoryStatus(c.meminfo);
        EXPECT_EQ(status.total, c.status.total);
        EXPECT_EQ(status.available, c.status.available);
        EXPECT_EQ(status.load, c.status.load);
    }
}

TEST(MemoryStatus, ReadsThisMachinesMemory)
{
#if !defined(__linux__) && !defined(_WIN32)
    // Leaves the test at once on systems where neither source is expected.
    GTEST_SKIP() << "the memory status comes from /proc/meminfo or GlobalMemoryStatusEx";
#endif
    const MemoryStatus status = ReadMemoryStatus();
    EXPECT_GT(status.total, 0u);
    // The parser enforces this by its clamp.
    EXPECT_LE(status.available, status.total);
    EXPECT_LE(status.load, 100u);
    // As the box shows them: whole megabytes (MegabytesText's table has the rule), the total not
    // zero on any machine.
    const std::string total = TotalPhysicalMemoryText();
    // Stops here on a malformed text, before it is converted to a number.
    ASSERT_TRUE(total.ends_with(" MB")) << total;
    // stoull reads up to the space, so "16000 MB" gives 16000.
    EXPECT_GT(std::stoull(total), 0u) << total;
    EXPECT_TRUE(FreePhysicalMemoryText().ends_with(" MB"));
    EXPECT_TRUE(MemoryLoadText().ends_with(" %"));
}

} // namespace
