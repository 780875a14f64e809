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

char *MapPages(std::size_t bytes)
{
    void *p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    AdviseHugePages(p, bytes);
    return static_cast<char *>(p);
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
        const std::size_t bytes = RoundToPages(capacity);
        if (mapped_) {
            void *p = ::mremap(data_, capacity_, bytes, MREMAP_MAYMOVE);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            data_ = static_cast<char *>(p);
        } else {
            char *p = MapPages(bytes);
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

void Storage::AllocateAligned(std::size_t capacity)
{
    Release();
#if defined(__linux__)
    if (capacity >= HugePageSize) {
        // Map a huge page more than needed, then give back the ends around the aligned run.
        const std::size_t bytes = RoundToPages(capacity);
        if (bytes > static_cast<std::size_t>(-1) - HugePageSize)
            throw std::bad_alloc();
        void *p = ::mmap(nullptr, bytes + HugePageSize, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t aligned = (start + HugePageSize - 1) & ~(HugePageSize - 1);
        const std::size_t head = aligned - start;
        const std::size_t tail = HugePageSize - head;
        if (head)
            ::munmap(p, head);
        if (tail)
            ::munmap(reinterpret_cast<void *>(aligned + bytes), tail);
        data_ = reinterpret_cast<char *>(aligned);
        capacity_ = bytes;
        mapped_ = true;
        AdviseHugePages(data_, bytes);
        return;
    }
#endif
    Resize(capacity);
}

} // namespace dravel
