#include "storage.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace dravel {

namespace {

#if defined(__linux__)
// Runs of at least this size get pages of their own.
constexpr std::size_t MapThreshold = std::size_t(1) << 20;
constexpr std::size_t PageSize = 4096;
constexpr std::size_t HugePageSize = std::size_t(2) << 20;

std::size_t RoundToPages(std::size_t bytes)
{
    if (bytes > static_cast<std::size_t>(-1) - (PageSize - 1))
        throw std::bad_alloc();
    return (bytes + PageSize - 1) & ~(PageSize - 1);
}

std::size_t RoundToHugePages(std::size_t bytes)
{
    if (bytes > static_cast<std::size_t>(-1) - (HugePageSize - 1))
        throw std::bad_alloc();
    return (bytes + HugePageSize - 1) & ~(HugePageSize - 1);
}

// Where the kernel does not offer transparent huge pages the advice fails, and ordinary
// pages serve just as well.
void AdviseHugePages(void *start, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    (void)::madvise(start, bytes, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

// bytes (a whole number of pages) of fresh memory; a run of a huge page or more starts on a
// huge-page boundary, so that the system can back all of it with huge pages.
char *MapPages(std::size_t bytes)
{
    const std::size_t slack = bytes >= HugePageSize ? HugePageSize : 0;
    if (bytes > static_cast<std::size_t>(-1) - slack)
        throw std::bad_alloc();
    void *p =
        ::mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    auto start = reinterpret_cast<std::uintptr_t>(p);
    if (slack) {
        // Give back the ends around the aligned run.
        const std::uintptr_t aligned = (start + HugePageSize - 1) & ~(HugePageSize - 1);
        const std::size_t head = aligned - start;
        if (head)
            ::munmap(p, head);
        if (slack - head)
            ::munmap(reinterpret_cast<void *>(aligned + bytes), slack - head);
        start = aligned;
    }
    AdviseHugePages(reinterpret_cast<void *>(start), bytes);
    return reinterpret_cast<char *>(start);
}
#endif

} // namespace

void Storage::Release() noexcept
{
#if defined(__linux__)
    if (mapped_)
        ::munmap(data_, capacity_);
    else
#endif
        std::free(data_);
    data_ = nullptr;
    capacity_ = 0;
    mapped_ = false;
}

void Storage::Resize(std::size_t capacity)
{
    if (capacity == 0) {
        Release();
        return;
    }
#if defined(__linux__)
    if (capacity >= MapThreshold) {
        std::size_t bytes = RoundToPages(capacity);
        // Whole huge pages, or the last would be faulted in small pages and stay small.
        const bool shrinking = mapped_ && bytes <= capacity_;
        if (!shrinking)
            bytes = RoundToHugePages(bytes < 2 * HugePageSize ? 2 * HugePageSize : bytes);
        if (shrinking) {
            if (::mremap(data_, capacity_, bytes, 0) == MAP_FAILED)
                throw std::bad_alloc();
        } else if (mapped_) {
            // Move the pages to an aligned run of their own: moved to wherever the system puts
            // them, huge pages would be split up.
            char *p = MapPages(bytes);
            if (::mremap(data_, capacity_, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, p) == MAP_FAILED) {
                ::munmap(p, bytes);
                throw std::bad_alloc();
            }
            data_ = p;
            AdviseHugePages(p, bytes);
        } else {
            char *p = MapPages(bytes);
            // An empty run has no bytes to keep, and no address memcpy may be given.
            if (data_)
                std::memcpy(p, data_, capacity_ < bytes ? capacity_ : bytes);
            std::free(data_);
            data_ = p;
        }
        capacity_ = bytes;
        mapped_ = true;
        return;
    }
    if (mapped_) {
        auto *p = static_cast<char *>(std::malloc(capacity));
        if (!p)
            throw std::bad_alloc();
        std::memcpy(p, data_, capacity);
        ::munmap(data_, capacity_);
        data_ = p;
        capacity_ = capacity;
        mapped_ = false;
        return;
    }
#endif
    void *p = std::realloc(data_, capacity);
    if (!p)
        throw std::bad_alloc();
    data_ = static_cast<char *>(p);
    capacity_ = capacity;
}

std::size_t Storage::Discard(std::size_t from, std::size_t to) noexcept
{
#if defined(__linux__) && defined(MADV_DONTNEED)
    // A mapped run of a huge page or more starts on a huge-page boundary (MapPages); whole huge
    // pages go back without splitting any.
    if (!mapped_ || capacity_ < HugePageSize || to > capacity_ || from >= to)
        return from;
    const std::size_t first = (from + HugePageSize - 1) & ~(HugePageSize - 1);
    const std::size_t last = to & ~(HugePageSize - 1);
    if (first >= last)
        return from;
    if (::madvise(data_ + first, last - first, MADV_DONTNEED) != 0)
        return from;
    return last;
#else
    (void)to;
    return from;
#endif
}

void Storage::AllocateAligned(std::size_t capacity)
{
    Release();
#if defined(__linux__)
    if (capacity >= HugePageSize) {
        const std::size_t bytes = RoundToPages(capacity);
        data_ = MapPages(bytes);
        capacity_ = bytes;
        mapped_ = true;
        return;
    }
#endif
    Resize(capacity);
}

} // namespace dravel
