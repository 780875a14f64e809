#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dravel {

// The 64 bytes at one place, asked which of them are of a kind: each answer has one bit per
// byte, the first byte in the lowest bit. The three scans over the data (the line reader, the
// whole-file splitter and the search) share it; with SSE2 each question takes four vector
// comparisons, without it a loop.
class ByteBlock {
public:
    static constexpr std::size_t Size = 64;

    // Reads the 64 bytes at p, all of which must be readable.
    [[gnu::always_inline]] explicit ByteBlock(const char *p)
    {
#if defined(__SSE2__)
        for (int i = 0; i < 4; ++i)
            v_[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
#else
        p_ = p;
#endif
    }

    // The bytes equal to c.
    [[gnu::always_inline]] std::uint64_t Equal(char c) const
    {
#if defined(__SSE2__)
        const __m128i wanted = _mm_set1_epi8(c);
        return Mask([&](__m128i v) { return _mm_cmpeq_epi8(v, wanted); });
#else
        return Mask([c](unsigned char b) { return b == static_cast<unsigned char>(c); });
#endif
    }
    // Whether any byte equals c: quicker than Equal when the answer is mostly no.
    [[gnu::always_inline]] bool Contains(char c) const
    {
#if defined(__SSE2__)
        const __m128i wanted = _mm_set1_epi8(c);
        const __m128i any = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v_[0], wanted), _mm_cmpeq_epi8(v_[1], wanted)),
            _mm_or_si128(_mm_cmpeq_epi8(v_[2], wanted), _mm_cmpeq_epi8(v_[3], wanted)));
        return _mm_movemask_epi8(any) != 0;
#else
        return Equal(c) != 0;
#endif
    }
    // The bytes that equal c once the bits of set are set in them: with set 0x20 and a lower-case
    // letter c, that letter in either case.
    [[gnu::always_inline]] std::uint64_t EqualWith(char set, char c) const
    {
#if defined(__SSE2__)
        const __m128i bits = _mm_set1_epi8(set);
        const __m128i wanted = _mm_set1_epi8(c);
        return Mask([&](__m128i v) { return _mm_cmpeq_epi8(_mm_or_si128(v, bits), wanted); });
#else
        return Mask([set, c](unsigned char b) {
            return static_cast<unsigned char>(b | static_cast<unsigned char>(set)) ==
                   static_cast<unsigned char>(c);
        });
#endif
    }
    // The bytes whose value is at most c.
    [[gnu::always_inline]] std::uint64_t AtMost(unsigned char c) const
    {
#if defined(__SSE2__)
        const __m128i limit = _mm_set1_epi8(static_cast<char>(c));
        return Mask([&](__m128i v) { return _mm_cmpeq_epi8(_mm_min_epu8(v, limit), v); });
#else
        return Mask([c](unsigned char b) { return b <= c; });
#endif
    }
    // The bytes with their high bit set; none, quickly, in a block of ASCII.
    [[gnu::always_inline]] std::uint64_t High() const
    {
#if defined(__SSE2__)
        if (!_mm_movemask_epi8(
                _mm_or_si128(_mm_or_si128(v_[0], v_[1]), _mm_or_si128(v_[2], v_[3]))))
            return 0;
        return Mask([](__m128i v) { return v; });
#else
        return Mask([](unsigned char b) { return b >= 0x80; });
#endif
    }

private:
#if defined(__SSE2__)
    // The high bits of what test makes of each 16 bytes, put together.
    template <typename Test> [[gnu::always_inline]] std::uint64_t Mask(Test test) const
    {
        std::uint64_t mask = 0;
        for (int i = 0; i < 4; ++i)
            mask |= std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(test(v_[i]))))
                    << (16 * i);
        return mask;
    }
    __m128i v_[4];
#else
    template <typename Test> std::uint64_t Mask(Test test) const
    {
        std::uint64_t mask = 0;
        for (std::size_t i = 0; i < Size; ++i)
            mask |= std::uint64_t(test(static_cast<unsigned char>(p_[i]))) << i;
        return mask;
    }
    const char *p_;
#endif
};

} // namespace dravel
