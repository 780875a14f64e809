#include "rawlines.h"

#include "base/failure.h"
#include "bytescan.h"
#include "datafile.h"
#include "encoding.h"
#include "linereader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace dravel {

namespace {

constexpr std::size_t ChunkSize = ByteBlock::Size;
// How much of the file one read takes at most.
constexpr std::size_t ReadPiece = std::size_t(8) << 20;

// For the 64 bytes at p, one bit per byte: which are control bytes up to CR (NUL, LF and CR
// among them, the bytes that end lines and the text), and which have their high bit set (the
// bytes that make a text more than ASCII). One comparison finds all the control bytes at once;
// the few that are neither NUL, LF nor CR are sorted out by the caller.
struct ChunkMasks {
    std::uint64_t controls;
    std::uint64_t high;
};

[[gnu::always_inline]] inline ChunkMasks MasksOf(const char *p)
{
    const ByteBlock block(p);
    return {block.AtMost('\r'), block.High()};
}

int LowestBit(std::uint64_t mask)
{
    return std::countr_zero(mask);
}

} // namespace

LineEntryWidth LineEntryWidthFor(std::uint64_t size)
{
    // A compact entry holds an offset below size and a length of at most size.
    return size <= UINT32_MAX ? LineEntryWidth::Compact : LineEntryWidth::Wide;
}

void RawLines::Clear()
{
    compact_.Clear();
    wide_.Clear();
    block_.Release();
    width_ = LineEntryWidth::Compact;
    utf8_ = true;
    stoppedAtNul_ = false;
}

void RawLines::Split(std::size_t size, LineEntryWidth width)
{
    width_ = width;
    if (width == LineEntryWidth::Compact)
        SplitInto(compact_, size);
    else
        SplitInto(wide_, size);
}

// One pass over the block, 64 bytes at a time, finds every line end and the first NUL and
// checks the bytes for UTF-8 as it goes: a chunk of ASCII costs a few vector instructions, and
// only chunks with high bytes are looked at byte by byte.
template <typename Entry> void RawLines::SplitInto(PodArray<Entry> &entries, std::size_t size)
{
    const char *const begin = block_.Data();
    const char *const end = begin + size;
    entries.Reserve(size / 64 + 16);

    const char *lineStart = begin;
    const char *checked = begin; // the UTF-8 sequences before this are valid
    bool utf8 = true;
    const char *textEnd = end;
    const auto cut = [&](const char *stop) {
        entries.PushBack({static_cast<decltype(Entry::offset)>(lineStart - begin),
                          static_cast<decltype(Entry::length)>(stop - lineStart)});
    };

    char tail[ChunkSize];
    for (const char *p = begin; p < end; p += ChunkSize) {
        const std::size_t left = static_cast<std::size_t>(end - p);
        const std::size_t valid = left < ChunkSize ? left : ChunkSize;
        ChunkMasks masks;
        if (valid == ChunkSize) {
            masks = MasksOf(p);
        } else {
            // The last few bytes, padded with a byte that is none of the ones looked for.
            std::memset(tail, 'x', ChunkSize);
            std::memcpy(tail, p, valid);
            masks = MasksOf(tail);
        }
        std::size_t limit = valid;
        const std::uint64_t inChunk =
            valid == ChunkSize ? ~std::uint64_t(0) : (std::uint64_t(1) << valid) - 1;
        for (std::uint64_t controls = masks.controls & inChunk; controls;
             controls &= controls - 1) {
            const char *q = p + LowestBit(controls);
            const char c = *q;
            if (c == '\0') {
                textEnd = q;
                limit = static_cast<std::size_t>(q - p);
                break;
            }
            if ((c != '\r' && c != '\n') || q < lineStart)
                continue; // another control byte, or the LF of a CR LF pair already stepped over
            cut(q);
            lineStart = q + 1;
            if (c == '\r' && lineStart < end && *lineStart == '\n')
                ++lineStart;
        }
        if (utf8 && masks.high) {
            const std::uint64_t inText =
                limit == ChunkSize ? ~std::uint64_t(0) : (std::uint64_t(1) << limit) - 1;
            if (masks.high & inText) {
                const char *from = checked > p ? checked : p;
                utf8 = SkipUtf8(from, p + limit, textEnd);
                checked = from;
            }
        }
        if (textEnd != end)
            break;
    }
    if (lineStart < textEnd)
        cut(textEnd);
    entries.ShrinkToFit();
    utf8_ = utf8;
    stoppedAtNul_ = textEnd != end;
}

void ReadRawLines(RawLines &lines, ByteSource &source, std::size_t size,
                  std::optional<LineEntryWidth> width)
{
    lines.Clear();
    // The text ends at the first NUL, so the reading stops at the piece that holds one: what
    // follows it (a sparse file's hole, say) is never read, and the block's pages past the text
    // go back to the system.
    lines.block_.AllocateAligned(size);
    std::size_t got = 0;
    while (got < size) {
        char *const piece = lines.block_.Data() + got;
        const std::size_t n = source.Read(piece, std::min(size - got, ReadPiece));
        if (n == 0)
            break;
        got += n;
        if (const void *nul = std::memchr(piece, '\0', n)) {
            // The NUL stays, for the cutting to see where the text ends.
            got =
                static_cast<std::size_t>(static_cast<const char *>(nul) - lines.block_.Data()) + 1;
            break;
        }
    }
    source.Close();
    if (lines.block_.Capacity() - got >= ReadPiece)
        lines.block_.Resize(got);
    // Compact entries cannot hold the offsets of a larger block, whatever width was asked for.
    const LineEntryWidth fits = LineEntryWidthFor(got);
    lines.Split(got, fits == LineEntryWidth::Wide ? fits : width.value_or(fits));
}

void ReloadRawLines(RawLines &lines, const std::string &path)
{
    lines.Clear();
    DataFile file(path, "Cannot open file " + path);
    // Read as many bytes as the file held at opening; a file that shrinks meanwhile gives less.
    ReadRawLines(lines, file, file.Size());
}

} // namespace dravel
