#include "refdata/filesize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <optional>

using namespace dravel;

namespace {

TEST(BytesInMemory, ASizeTheAddressSpaceCannotHoldIsOutOfMemory)
{
    // A 32-bit system's std::size_t, tried on any system as std::uint32_t. No bytes: the
    // failure of memory running out.
    const struct {
        std::int64_t size;
        std::optional<std::uint32_t> bytes;
    } cases[] = {
        {0, 0},
        {-1, 0},
        {15, 15},
        {UINT32_MAX, UINT32_MAX},
        {std::int64_t{UINT32_MAX} + 1, std::nullopt},
        {std::int64_t{16} << 30, std::nullopt},
        {INT64_MAX, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        if (c.bytes)
            EXPECT_EQ(BytesInMemory<std::uint32_t>(c.size), *c.bytes);
        else
            EXPECT_THROW(BytesInMemory<std::uint32_t>(c.size), std::bad_alloc);
    }
}

} // namespace
