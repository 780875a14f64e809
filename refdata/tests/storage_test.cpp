/*
 * Takes a PodArray through growth, shrinking and a move, and checks that a Storage block keeps
 * bytes written at sample offsets.
 */
#include "refdata/storage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace dravel;

namespace {

TEST(PodArray, KeepsItsValuesWhileGrowingFromSmallToLargeAndBack)
{
    // Past a few megabytes the array moves from malloc to pages of its own and grows there.
    constexpr std::uint32_t Count = 3'000'000;
    PodArray<std::uint32_t> values;
    // Each value depends on its index, so an element lost or shifted during a reallocation shows
    // up; the largest, 2,999,999 * 7 = 20,999,993, fits in 32 bits.
    for (std::uint32_t i = 0; i < Count; ++i)
        values.PushBack(i * 7);
    const std::uint32_t more[] = {1, 2, 3};
    values.Append(more, 3);
    values.ShrinkToFit();
    ASSERT_EQ(values.Size(), Count + 3);
    for (std::uint32_t i = 0; i < Count; ++i)
        if (values[i] != i * 7)
            FAIL() << "value " << i << " is " << values[i];
    EXPECT_EQ(values[Count + 2], 3u);

    values.Truncate(10);
    values.ShrinkToFit(); // back to malloc
    ASSERT_EQ(values.Size(), 10u);
    EXPECT_EQ(values[9], 63u);

    PodArray<std::uint32_t> moved(std::move(values));
    EXPECT_EQ(moved.Size(), 10u);
    // The moved-from array has to report a size of zero.
    EXPECT_EQ(values.Size(), 0u);
    moved.Clear();
    EXPECT_TRUE(moved.Empty());
}

TEST(Storage, AlignedBlockHoldsWhatIsWrittenToIt)
{
    for (const std::size_t size : {std::size_t(0), std::size_t(100), std::size_t(5) << 20}) {
        Storage block;
        block.AllocateAligned(size);
        ASSERT_GE(block.Capacity(), size);
        // A step just under 4096 touches every 4 KiB page of the large block, and neighbouring
        // samples differ (0, then 4093, whose low byte is 0xFD). Size 0 writes nothing.
        for (std::size_t i = 0; i < size; i += 4093)
            block.Data()[i] = static_cast<char>(i);
        for (std::size_t i = 0; i < size; i += 4093)
            ASSERT_EQ(block.Data()[i], static_cast<char>(i));
    }
}

} // namespace
