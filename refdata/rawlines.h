#pragma once

#include "storage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dravel {

class ByteSource;

// How the raw line list records where each line lies in its block: 32-bit offset and length
// while every offset and length fits, 64-bit ones for a file larger than that.
enum class LineEntryWidth { Compact, Wide };

// The entry width for a block of size bytes.
LineEntryWidth LineEntryWidthFor(std::uint64_t size);

// Every line of the data file in file order, cut by the whole-file rules: CR LF, CR alone and
// LF alone each end a line (LF CR and CR CR are two line ends), a line end at the very end adds
// no empty line, a NUL byte ends the text, and Ctrl+Z is an ordinary byte. The lines lie in one
// block that holds the file as read, up to the end of the text; the list keeps an offset and a
// length for each.
class RawLines {
public:
    void Clear();

    std::size_t Count() const
    {
        return width_ == LineEntryWidth::Compact ? compact_.Size() : wide_.Size();
    }
    std::string_view At(std::size_t index) const
    {
        if (width_ == LineEntryWidth::Compact) {
            const CompactEntry &e = compact_[index];
            return {block_.Data() + e.offset, e.length};
        }
        const WideEntry &e = wide_[index];
        return {block_.Data() + e.offset, static_cast<std::size_t>(e.length)};
    }
    // Whether the text the lines were cut from (up to the first NUL) is valid UTF-8 throughout;
    // decided by the same pass that cuts the lines.
    bool IsUtf8() const { return utf8_; }
    // Whether a NUL ended the text before the end of the bytes.
    bool StoppedAtNul() const { return stoppedAtNul_; }

private:
    friend void ReadRawLines(RawLines &lines, ByteSource &source, std::size_t size,
                             std::optional<LineEntryWidth> width);

    struct CompactEntry {
        std::uint32_t offset;
        std::uint32_t length;
    };
    struct WideEntry {
        std::uint64_t offset;
        std::uint64_t length;
    };

    // Cuts the first size bytes of block_ into lines.
    void Split(std::size_t size, LineEntryWidth width);
    template <typename Entry> void SplitInto(PodArray<Entry> &entries, std::size_t size);

    Storage block_;
    LineEntryWidth width_ = LineEntryWidth::Compact;
    PodArray<CompactEntry> compact_;
    PodArray<WideEntry> wide_;
    bool utf8_ = true;
    bool stoppedAtNul_ = false;
};

// Empties lines, then fills them with up to size bytes read from source (fewer when it ends
// sooner) and closes source. The entries are as wide as the bytes read call for, or width when
// that is given and wide enough. Throws the source's Failure when a read or the close fails.
void ReadRawLines(RawLines &lines, ByteSource &source, std::size_t size,
                  std::optional<LineEntryWidth> width = std::nullopt);

// Empties lines, then fills them from the file at path. Throws Failure "Cannot open file <path>"
// when the file cannot be opened (the list stays empty), and the file error's message when a
// read fails part-way.
void ReloadRawLines(RawLines &lines, const std::string &path);

} // namespace dravel
