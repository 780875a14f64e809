#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace dravel {

// A run of bytes for the large arrays a reload fills. Small runs come from malloc; large ones
// are pages of their own, advised to use huge pages where the system offers them, so that
// growing one moves page tables instead of copying bytes and freeing one returns the memory to
// the system at once. Allocation failures throw std::bad_alloc.
class Storage {
public:
    Storage() = default;
    ~Storage() { Release(); }
    Storage(Storage &&other) noexcept { *this = std::move(other); }
    Storage &operator=(Storage &&other) noexcept
    {
        if (this != &other) {
            Release();
            data_ = std::exchange(other.data_, nullptr);
            capacity_ = std::exchange(other.capacity_, 0);
            mapped_ = std::exchange(other.mapped_, false);
        }
        return *this;
    }
    Storage(const Storage &) = delete;
    Storage &operator=(const Storage &) = delete;

    char *Data() const { return data_; }
    std::size_t Capacity() const { return capacity_; }
    // Whether the run is pages of its own: then the bytes a Resize adds read as zeros.
    bool Mapped() const { return mapped_; }

    // Makes room for capacity bytes, keeping the first bytes up to the smaller of the two sizes.
    void Resize(std::size_t capacity);
    // Replaces the run with one of capacity bytes whose start lies on a huge-page boundary, so
    // that a block read in one go takes as few page faults as the system allows.
    void AllocateAligned(std::size_t capacity);
    void Release() noexcept;
    // Gives the memory of the bytes from `from` to `to` back to the system where it can do so
    // whole (huge pages of a large run), the bytes then reading as zeros; returns the end of
    // what went back, or from when nothing did. Bytes that go on being read must lie outside.
    std::size_t Discard(std::size_t from, std::size_t to) noexcept;

private:
    char *data_ = nullptr;
    std::size_t capacity_ = 0;
    bool mapped_ = false;
};

// The bytes of a data file as one load read them, at FileImageGap past the start of a Storage
// shared by those who keep them: the tree's long texts, and the raw line list, whose block it
// is. The bytes before the gap are free for a text to start with, such as the root's prefix.
inline constexpr std::size_t FileImageGap = 64;

// A growable array of trivially copyable values in a Storage.
template <typename T> class PodArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodArray() = default;
    PodArray(PodArray &&other) noexcept
        : storage_(std::move(other.storage_)), size_(std::exchange(other.size_, 0))
    {
    }
    PodArray &operator=(PodArray &&other) noexcept
    {
        storage_ = std::move(other.storage_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    const T *Data() const { return reinterpret_cast<const T *>(storage_.Data()); }
    T *Data() { return reinterpret_cast<T *>(storage_.Data()); }
    const T &operator[](std::size_t i) const { return Data()[i]; }
    T &operator[](std::size_t i) { return Data()[i]; }

    void PushBack(const T &value)
    {
        if (size_ == Capacity())
            Grow(size_ + 1);
        std::memcpy(storage_.Data() + size_ * sizeof(T), &value, sizeof(T));
        ++size_;
    }
    // Appends count values from values.
    void Append(const T *values, std::size_t count)
    {
        if (count > Capacity() - size_)
            Grow(size_ + count);
        if (count)
            std::memcpy(storage_.Data() + size_ * sizeof(T), values, count * sizeof(T));
        size_ += count;
    }
    void Reserve(std::size_t count)
    {
        if (count > Capacity())
            storage_.Resize(Bytes(count));
    }
    // Makes room for extra more values, growing by half at least, so that appending them
    // cannot fail.
    void MakeRoom(std::size_t extra)
    {
        if (extra > Capacity() - size_)
            Grow(size_ + extra);
    }
    // Gives back the room past the values.
    void ShrinkToFit()
    {
        if (Capacity() - size_ > 0)
            storage_.Resize(size_ * sizeof(T));
    }
    // Gives the memory past the values back to the system where it can; the room stays.
    void DiscardPast() noexcept { storage_.Discard(size_ * sizeof(T), storage_.Capacity()); }
    // Drops the values from count on.
    void Truncate(std::size_t count)
    {
        if (count < size_)
            size_ = count;
    }
    void Clear() noexcept
    {
        storage_.Release();
        size_ = 0;
    }

private:
    std::size_t Capacity() const { return storage_.Capacity() / sizeof(T); }
    static std::size_t Bytes(std::size_t count)
    {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        return count * sizeof(T);
    }
    void Grow(std::size_t needed)
    {
        std::size_t capacity = Capacity() < 64 ? 64 : Capacity() + Capacity() / 2;
        if (capacity < needed)
            capacity = needed;
        storage_.Resize(Bytes(capacity));
    }

    Storage storage_;
    std::size_t size_ = 0;
};

} // namespace dravel
