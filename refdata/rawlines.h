#pragma once

#include "storage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dravel {

class ByteSource;

// How the raw line list records where its lines lie in its block: 32-bit offsets while every
// offset fits, 64-bit ones for a file larger than that.
enum class LineEntryWidth { Compact, Wide };

// The entry width for a block of size bytes.
LineEntryWidth LineEntryWidthFor(std::uint64_t size);

// A file image (see FileImageGap) that others keep bytes in, offered to a raw line list as its
// block: where those bytes lie in it, in order, which the reading compares with the file's
// instead of writing; and what makes a run of them free to be written, once the file's bytes
// there turn out to differ (the file changed since they were read).
struct SharedImage {
    std::shared_ptr<Storage> image;
    std::vector<std::pair<std::size_t, std::size_t>> kept;
    std::function<void(std::size_t from, std::size_t to)> release;
};

// Every line of the data file in file order, cut by the whole-file rules: CR LF, CR alone and
// LF alone each end a line (LF CR and CR CR are two line ends), a line end at the very end adds
// no empty line, a NUL byte ends the text, and Ctrl+Z is an ordinary byte. The lines lie in one
// block that holds the file as read, up to the end of the text.
//
// What the list costs besides the block stays a small part of it, whatever the lines: it
// records the lines in groups of 64. A group of lines of some length keeps where each of its
// lines starts; a group of short lines only where its first line starts, the others found by
// reading the few bytes up to them; and a group of empty lines whose line ends are all one byte
// (or all CR LF) only where it starts, and the block gives back the memory of long runs of
// them, which hold nothing but line ends.
class RawLines {
public:
    // The lines a group records together.
    static constexpr std::size_t GroupLines = 64;

    void Clear();

    std::size_t Count() const { return count_; }
    // The line at index, from 0 to Count() - 1: found in the bytes of a group of lines at most.
    std::string_view At(std::size_t index) const;
    // The index of the first line for which test(line) is true, walking the lines in order.
    template <typename Test> std::optional<std::size_t> FindFirst(Test test) const
    {
        std::string_view group[GroupLines];
        for (std::size_t g = 0; g * GroupLines < count_; ++g) {
            const std::size_t n = LinesOfGroup(g, group);
            for (std::size_t k = 0; k < n; ++k)
                if (test(group[k]))
                    return g * GroupLines + k;
        }
        return std::nullopt;
    }
    // Whether the text the lines were cut from (up to the first NUL) is valid UTF-8 throughout;
    // decided by the same pass that cuts the lines.
    bool IsUtf8() const { return utf8_; }
    // Whether a NUL ended the text before the end of the bytes.
    bool StoppedAtNul() const { return stoppedAtNul_; }
    // The bytes the record of the lines takes, besides the block.
    std::size_t RecordBytes() const;
    // The file image the lines lie in (empty while there are none), and the end of the bytes in
    // it that the lines are cut from: what the next load of the same file can compare with.
    const std::shared_ptr<Storage> &Image() const { return block_; }
    std::size_t ImageTextEnd() const { return FileImageGap + textSize_; }

private:
    friend void ReadRawLines(RawLines &lines, ByteSource &source, std::size_t size,
                             std::optional<LineEntryWidth> width, SharedImage *share);
    template <typename Offset> friend class LineCutter;

    // What a group's tag says besides the index of its starts.
    static constexpr std::uint32_t ShortLines = UINT32_MAX;     // found from the first one
    static constexpr std::uint32_t EmptyByOne = UINT32_MAX - 1; // empty, one-byte line ends
    static constexpr std::uint32_t EmptyByTwo = UINT32_MAX - 2; // empty, each ended by CR LF
    static constexpr std::uint32_t MostStarts = UINT32_MAX - 3;

    template <typename Offset> struct Group {
        Offset first;      // where the group's first line starts
        std::uint32_t tag; // ShortLines, EmptyByOne, EmptyByTwo or the group's place in starts
    };
    template <typename Offset> struct Record {
        PodArray<Group<Offset>> groups;
        PodArray<Offset> starts; // the starts of the groups that keep them, 64 a group
        void Clear()
        {
            groups.Clear();
            starts.Clear();
        }
    };

    // Fills lines with the lines of group g; returns how many it has.
    std::size_t LinesOfGroup(std::size_t g, std::string_view *lines) const;
    template <typename Offset>
    std::size_t LinesOfGroupIn(const Record<Offset> &record, std::size_t g,
                               std::string_view *lines) const;
    // The line that starts at start, whose successor starts at next (or which ends the text
    // there); p is Bytes(), fetched once for the lines a call reads.
    static std::string_view LineBetween(const char *p, std::size_t start, std::size_t next);
    // The line that starts at start, read up to its line end.
    std::string_view LineFrom(const char *p, std::size_t start) const;
    // Where the line after line, a line of the list, begins.
    std::size_t StartAfter(const char *p, std::string_view line) const;

    // The file's bytes, from FileImageGap on in block_.
    const char *Bytes() const { return block_ ? block_->Data() + FileImageGap : nullptr; }

    std::shared_ptr<Storage> block_;
    std::size_t textSize_ = 0; // the bytes of the block up to the end of the text
    std::size_t count_ = 0;
    LineEntryWidth width_ = LineEntryWidth::Compact;
    Record<std::uint32_t> compact_;
    Record<std::uint64_t> wide_;
    bool utf8_ = true;
    bool stoppedAtNul_ = false;
};

// Empties lines, then fills them with up to size bytes read from source (fewer when it ends
// sooner) and closes source. The entries are as wide as the bytes read call for, or width when
// that is given and wide enough. With share, the bytes are read into its image, which then
// holds the file's bytes wherever the lines reach, its kept bytes included. Throws the source's
// Failure when a read or the close fails.
void ReadRawLines(RawLines &lines, ByteSource &source, std::size_t size,
                  std::optional<LineEntryWidth> width = std::nullopt, SharedImage *share = nullptr);

// Empties lines, then fills them from the file at path, into share's image when that is given.
// Throws Failure "Cannot open file <path>" when the file cannot be opened (the list stays
// empty), and the file error's message when a read fails part-way.
void ReloadRawLines(RawLines &lines, const std::string &path, SharedImage *share = nullptr);

} // namespace dravel
