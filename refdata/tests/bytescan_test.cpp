#include "refdata/bytescan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace dravel;

namespace {

// Each question against a byte-by-byte answer, for a block that holds every byte value once
// (so each lane and each of the four sixteen-byte parts meets bytes of every kind), read at an
// odd address.
TEST(ByteBlock, AnswersLikeAPlainLoop)
{
    std::string bytes(1 + 4 * ByteBlock::Size, '\0');
    for (std::size_t i = 0; i < 4 * ByteBlock::Size; ++i)
        bytes[1 + i] = static_cast<char>((i * 37) % 256); // 37 is coprime with 256
    for (std::size_t start = 1; start < bytes.size(); start += ByteBlock::Size) {
        const char *p = bytes.data() + start;
        const ByteBlock block(p);
        const auto expect = [&](auto test) {
            std::uint64_t mask = 0;
            for (std::size_t i = 0; i < ByteBlock::Size; ++i)
                mask |= std::uint64_t(test(static_cast<unsigned char>(p[i]))) << i;
            return mask;
        };
        for (const char c : {'\r', '\x1a', 'a', '\x80', '\xff', '\0'}) {
            const auto b = static_cast<unsigned char>(c);
            EXPECT_EQ(block.Equal(c), expect([b](unsigned char x) { return x == b; })) << int(b);
            EXPECT_EQ(block.Contains(c), block.Equal(c) != 0) << int(b);
            EXPECT_EQ(block.EqualWith(0x20, c),
                      expect([b](unsigned char x) { return (x | 0x20) == b; }))
                << int(b);
            EXPECT_EQ(block.AtMost(b), expect([b](unsigned char x) { return x <= b; })) << int(b);
        }
        EXPECT_EQ(block.High(), expect([](unsigned char x) { return x >= 0x80; }));
    }
    const std::string ascii(ByteBlock::Size, 'x');
    EXPECT_EQ(ByteBlock(ascii.data()).High(), 0u);
    EXPECT_FALSE(ByteBlock(ascii.data()).Contains('\r'));
}

} // namespace
