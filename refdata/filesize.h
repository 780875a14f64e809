#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>

namespace dravel {

// A file's size, or an offset into a file, as a number of bytes held in memory. A size that
// the address space cannot hold (more than 4 GiB on a 32-bit system) fails the way memory
// running out does, with std::bad_alloc, as a size the memory cannot hold fails on a 64-bit
// system; it never becomes a smaller number. No file has a negative size; one counts as empty.
// Bytes is std::size_t but for the tests, which try the narrower type of a 32-bit system.
template <typename Bytes = std::size_t, typename FileSize> Bytes BytesInMemory(FileSize size)
{
    static_assert(std::is_unsigned_v<Bytes> && std::is_integral_v<FileSize>);
    if constexpr (std::is_signed_v<FileSize>) {
        if (size < 0)
            return 0;
    }
    if (static_cast<std::uintmax_t>(size) > std::numeric_limits<Bytes>::max())
        throw std::bad_alloc();
    return static_cast<Bytes>(size);
}

} // namespace dravel
