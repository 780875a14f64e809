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
// The bytes past a chunk that cutting it may look at: the LF after a CR, the rest of a UTF-8
// sequence.
constexpr std::size_t Lookahead = 4;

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

bool EndsLine(char c)
{
    return c == '\r' || c == '\n';
}

// The first CR or LF in [p, end), or end.
const char *FindLineEnd(const char *p, const char *end)
{
    for (; end - p >= static_cast<std::ptrdiff_t>(ChunkSize); p += ChunkSize)
        for (std::uint64_t controls = ByteBlock(p).AtMost('\r'); controls; controls &= controls - 1)
            if (EndsLine(p[LowestBit(controls)]))
                return p + LowestBit(controls);
    while (p < end && !EndsLine(*p))
        ++p;
    return p;
}

} // namespace

LineEntryWidth LineEntryWidthFor(std::uint64_t size)
{
    // A compact entry holds an offset of at most size.
    return size <= UINT32_MAX ? LineEntryWidth::Compact : LineEntryWidth::Wide;
}

// Cuts the bytes of a raw line list's block into lines as they arrive, 64 bytes at a time:
// finds every line end and the first NUL and checks the bytes for UTF-8 in one pass (a chunk of
// ASCII costs a few vector instructions, and only chunks with high bytes are looked at byte by
// byte), records the lines in groups, and gives back the memory of long runs of empty lines as
// soon as they are cut.
template <typename Offset> class LineCutter {
public:
    using Group = RawLines::Group<Offset>;

    // kept: the runs of the file's bytes that others read in the block, in order, whose memory
    // never goes back.
    LineCutter(RawLines &lines, RawLines::Record<Offset> &record, std::size_t size,
               const std::vector<std::pair<std::size_t, std::size_t>> &kept)
        : lines_(lines), record_(record), kept_(kept)
    {
        // About one group for every 64 lines of 64 bytes; more as they come.
        record_.groups.Reserve(size / (64 * RawLines::GroupLines) + 4);
    }

    // Cuts the bytes of the block up to avail: all but the last few, which wait for the bytes
    // after them; with last, all of them, and the list is complete.
    void Cut(std::size_t avail, bool last)
    {
        const char *const begin = lines_.Bytes();
        const char *const end = begin + avail;
        char tail[ChunkSize];
        while (!nulAt_) {
            const char *const p = begin + pos_;
            const auto left = static_cast<std::size_t>(end - p);
            if (left == 0 || (!last && left < ChunkSize + Lookahead))
                break;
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
                    nulAt_ = static_cast<std::size_t>(q - begin);
                    limit = static_cast<std::size_t>(q - p);
                    break;
                }
                const auto at = static_cast<std::size_t>(q - begin);
                if (!EndsLine(c) || at < lineStart_)
                    continue; // another control byte, or the LF of a CR LF pair stepped over
                std::size_t next = at + 1;
                if (c == '\r' && next < avail && begin[next] == '\n')
                    ++next;
                AddLine(lineStart_, at, next);
                lineStart_ = next;
            }
            if (utf8_ && masks.high) {
                const std::uint64_t inText =
                    limit == ChunkSize ? ~std::uint64_t(0) : (std::uint64_t(1) << limit) - 1;
                if (masks.high & inText) {
                    const char *from = begin + std::max(checked_, pos_);
                    utf8_ = SkipUtf8(from, p + limit, nulAt_ ? begin + *nulAt_ : end);
                    checked_ = static_cast<std::size_t>(from - begin);
                }
            }
            pos_ += valid;
        }
        if (last) {
            const std::size_t textEnd = nulAt_ ? *nulAt_ : avail;
            if (lineStart_ < textEnd)
                AddLine(lineStart_, textEnd, textEnd);
            if (filled_ > 0)
                CloseGroup(textEnd);
            record_.groups.ShrinkToFit();
            record_.starts.ShrinkToFit();
            lines_.textSize_ = textEnd;
            lines_.utf8_ = utf8_;
            lines_.stoppedAtNul_ = nulAt_.has_value();
        }
        GiveBackEmptyRun();
    }

private:
    // The group's lines whose starts are kept: long enough that the starts take a quarter of
    // their bytes at most.
    static constexpr std::size_t KeptSpan = 4 * sizeof(Offset) * RawLines::GroupLines;

    // A line that starts at start and ends at end, the next one starting at next.
    void AddLine(std::size_t start, std::size_t end, std::size_t next)
    {
        starts_[filled_] = static_cast<Offset>(start);
        const std::size_t step = next - start;
        if (filled_ == 0) {
            empty_ = true;
            step_ = step;
        }
        empty_ = empty_ && end == start && step == step_;
        if (++filled_ == RawLines::GroupLines)
            CloseGroup(next);
    }

    // Records the group of lines cut since the last one; the line after them starts at next.
    void CloseGroup(std::size_t next)
    {
        const std::size_t first = starts_[0];
        std::uint32_t tag = RawLines::ShortLines;
        const std::size_t keptGroups = record_.starts.Size() / RawLines::GroupLines;
        if (empty_ && (step_ == 1 || step_ == 2)) {
            tag = step_ == 1 ? RawLines::EmptyByOne : RawLines::EmptyByTwo;
        } else if (next - first >= KeptSpan && keptGroups <= RawLines::MostStarts) {
            tag = static_cast<std::uint32_t>(keptGroups);
            record_.starts.Append(starts_, filled_);
        }
        record_.groups.PushBack(Group{static_cast<Offset>(first), tag});
        lines_.count_ += filled_;
        filled_ = 0;
        if (tag == RawLines::EmptyByOne || tag == RawLines::EmptyByTwo) {
            if (!runFrom_)
                runFrom_ = first;
            runTo_ = next;
        } else {
            GiveBackEmptyRun();
            runFrom_.reset();
        }
    }

    // The bytes of a run of empty lines are read no more: their memory goes back.
    void GiveBackEmptyRun()
    {
        if (runFrom_ && runTo_ > *runFrom_)
            runFrom_ = std::max(*runFrom_, DiscardOutsideKept(*runFrom_, runTo_));
    }

    // Gives back the memory of the bytes from `from` to `to` but for the kept runs; returns the
    // end of what is done with, given back or kept.
    std::size_t DiscardOutsideKept(std::size_t from, std::size_t to)
    {
        auto it = std::upper_bound(kept_.begin(), kept_.end(), from,
                                   [](std::size_t at, const auto &run) { return at < run.second; });
        std::size_t p = from;
        while (p < to) {
            if (it != kept_.end() && it->first <= p) {
                p = std::min(to, it->second);
                ++it;
                continue;
            }
            const std::size_t stop = it != kept_.end() ? std::min(to, it->first) : to;
            const std::size_t back =
                lines_.block_->Discard(FileImageGap + p, FileImageGap + stop) - FileImageGap;
            if (back < stop)
                return std::max(p, back);
            p = stop;
        }
        return p;
    }

    RawLines &lines_;
    RawLines::Record<Offset> &record_;
    const std::vector<std::pair<std::size_t, std::size_t>> &kept_;
    std::size_t pos_ = 0;       // the next chunk to cut
    std::size_t lineStart_ = 0; // where the line being cut starts
    std::size_t checked_ = 0;   // the UTF-8 sequences before this are valid
    bool utf8_ = true;
    std::optional<std::size_t> nulAt_;
    // The group being cut.
    Offset starts_[RawLines::GroupLines];
    std::size_t filled_ = 0;
    bool empty_ = true;    // its lines are all empty ...
    std::size_t step_ = 0; // ... and each starts this many bytes after the one before
    // The run of groups of empty lines last cut, the part of it not yet given back.
    std::optional<std::size_t> runFrom_;
    std::size_t runTo_ = 0;
};

void RawLines::Clear()
{
    compact_.Clear();
    wide_.Clear();
    block_.reset();
    textSize_ = 0;
    count_ = 0;
    width_ = LineEntryWidth::Compact;
    utf8_ = true;
    stoppedAtNul_ = false;
}

std::size_t RawLines::RecordBytes() const
{
    return compact_.groups.Size() * sizeof(Group<std::uint32_t>) +
           compact_.starts.Size() * sizeof(std::uint32_t) +
           wide_.groups.Size() * sizeof(Group<std::uint64_t>) +
           wide_.starts.Size() * sizeof(std::uint64_t);
}

std::string_view RawLines::LineBetween(const char *p, std::size_t start, std::size_t next)
{
    // The line ends before the line end that next follows: a LF, a CR or a CR LF pair (a line
    // holds neither byte), or none at the end of the text.
    std::size_t end = next;
    if (end > start && p[end - 1] == '\n')
        --end;
    if (end > start && p[end - 1] == '\r')
        --end;
    return {p + start, end - start};
}

std::string_view RawLines::LineFrom(const char *p, std::size_t start) const
{
    const char *const end = FindLineEnd(p + start, p + textSize_);
    return {p + start, static_cast<std::size_t>(end - (p + start))};
}

std::size_t RawLines::StartAfter(const char *p, std::string_view line) const
{
    auto next = static_cast<std::size_t>(line.data() + line.size() - p);
    if (next < textSize_ && p[next++] == '\r' && next < textSize_ && p[next] == '\n')
        ++next;
    return next;
}

template <typename Offset>
std::size_t RawLines::LinesOfGroupIn(const Record<Offset> &record, std::size_t g,
                                     std::string_view *lines) const
{
    const std::size_t n = std::min(GroupLines, count_ - g * GroupLines);
    const Group<Offset> &group = record.groups[g];
    const std::size_t first = group.first;
    const char *const p = Bytes();
    if (group.tag == EmptyByOne || group.tag == EmptyByTwo) {
        const std::size_t step = group.tag == EmptyByOne ? 1 : 2;
        for (std::size_t k = 0; k < n; ++k)
            lines[k] = {p + first + k * step, 0};
    } else if (group.tag == ShortLines) {
        std::size_t start = first;
        for (std::size_t k = 0; k < n; ++k) {
            lines[k] = LineFrom(p, start);
            if (k + 1 < n)
                start = StartAfter(p, lines[k]);
        }
    } else {
        const Offset *starts = record.starts.Data() + std::size_t(group.tag) * GroupLines;
        const std::size_t after =
            g + 1 < record.groups.Size() ? std::size_t(record.groups[g + 1].first) : textSize_;
        for (std::size_t k = 0; k < n; ++k)
            lines[k] = LineBetween(p, starts[k], k + 1 < n ? std::size_t(starts[k + 1]) : after);
    }
    return n;
}

std::size_t RawLines::LinesOfGroup(std::size_t g, std::string_view *lines) const
{
    return width_ == LineEntryWidth::Compact ? LinesOfGroupIn(compact_, g, lines)
                                             : LinesOfGroupIn(wide_, g, lines);
}

std::string_view RawLines::At(std::size_t index) const
{
    const std::size_t g = index / GroupLines;
    const std::size_t k = index % GroupLines;
    const char *const p = Bytes();
    const auto at = [&](const auto &record) -> std::string_view {
        const auto &group = record.groups[g];
        const std::size_t first = group.first;
        if (group.tag == EmptyByOne || group.tag == EmptyByTwo)
            return {p + first + k * (group.tag == EmptyByOne ? 1 : 2), 0};
        if (group.tag == ShortLines) {
            std::size_t start = first;
            for (std::size_t i = 0; i < k; ++i)
                start = StartAfter(p, LineFrom(p, start));
            return LineFrom(p, start);
        }
        const auto *starts = record.starts.Data() + std::size_t(group.tag) * GroupLines;
        const std::size_t n = std::min(GroupLines, count_ - g * GroupLines);
        const std::size_t after = k + 1 < n ? std::size_t(starts[k + 1])
                                  : g + 1 < record.groups.Size()
                                      ? std::size_t(record.groups[g + 1].first)
                                      : textSize_;
        return LineBetween(p, starts[k], after);
    };
    return width_ == LineEntryWidth::Compact ? at(compact_) : at(wide_);
}

void ReadRawLines(RawLines &lines, ByteSource &source, std::size_t size,
                  std::optional<LineEntryWidth> width, SharedImage *share)
{
    lines.Clear();
    // A read that fails part-way leaves the list empty.
    struct ClearUnlessDone {
        RawLines &lines;
        bool done = false;
        ~ClearUnlessDone()
        {
            if (!done)
                lines.Clear();
        }
    } guard{lines};

    // Compact entries cannot hold the offsets of a larger block, whatever width was asked for.
    const LineEntryWidth fits = LineEntryWidthFor(size);
    lines.width_ = fits == LineEntryWidth::Wide ? fits : width.value_or(fits);
    if (size > static_cast<std::size_t>(-1) - FileImageGap)
        throw std::bad_alloc();
    // The runs of the file others keep in a shared image, by their offsets in the file.
    std::vector<std::pair<std::size_t, std::size_t>> kept;
    if (share && share->image) {
        lines.block_ = share->image;
        for (const auto &[from, to] : share->kept)
            if (to > FileImageGap)
                kept.emplace_back(std::max(from, FileImageGap) - FileImageGap, to - FileImageGap);
        if (lines.block_->Capacity() < FileImageGap + size)
            lines.block_->Resize(FileImageGap + size);
    } else {
        lines.block_ = std::make_shared<Storage>();
        lines.block_->AllocateAligned(FileImageGap + size);
    }
    // A piece of the file that meets kept bytes is read aside first: where the kept bytes are
    // the file's they stay as they are, and where they differ their keepers copy them out
    // before the file's bytes take their place.
    std::unique_ptr<char[]> aside;
    const auto place = [&](const char *from, std::size_t at, std::size_t n) {
        char *const to = lines.block_->Data() + FileImageGap;
        std::size_t p = at;
        auto it =
            std::upper_bound(kept.begin(), kept.end(), at, [](std::size_t offset, const auto &run) {
                return offset < run.second;
            });
        while (p < at + n) {
            while (it != kept.end() && it->second <= p)
                ++it;
            const std::size_t stop = it == kept.end() ? at + n : std::min(at + n, it->first);
            if (p < stop) {
                std::memcpy(to + p, from + (p - at), stop - p);
                p = stop;
                continue;
            }
            const std::size_t end = std::min(at + n, it->second);
            if (std::memcmp(to + p, from + (p - at), end - p) != 0) {
                if (share->release)
                    share->release(FileImageGap + p, FileImageGap + end);
                std::memcpy(to + p, from + (p - at), end - p);
                it = kept.erase(it);
            }
            p = end;
        }
    };
    const auto meetsKept = [&](std::size_t from, std::size_t to) {
        const auto it =
            std::upper_bound(kept.begin(), kept.end(), from,
                             [](std::size_t at, const auto &run) { return at < run.second; });
        return it != kept.end() && it->first < to;
    };
    // The text ends at the first NUL, so the reading stops at the piece that holds one: what
    // follows it (a sparse file's hole, say) is never read, and the block's pages past the text
    // go back to the system. Each piece is cut into lines as it arrives.
    const auto read = [&](auto &cutter) {
        std::size_t got = 0;
        while (got < size) {
            const std::size_t want = std::min(size - got, ReadPiece);
            std::size_t n = 0;
            if (meetsKept(got, got + want)) {
                if (!aside)
                    aside = std::make_unique_for_overwrite<char[]>(ReadPiece);
                n = source.Read(aside.get(), want);
                place(aside.get(), got, n);
            } else {
                n = source.Read(lines.block_->Data() + FileImageGap + got, want);
            }
            if (n == 0)
                break;
            const char *const piece = lines.Bytes() + got;
            got += n;
            if (const void *nul = std::memchr(piece, '\0', n)) {
                // The NUL stays, for the cutting to see where the text ends.
                got = static_cast<std::size_t>(static_cast<const char *>(nul) - lines.Bytes()) + 1;
                break;
            }
            cutter.Cut(got, false);
        }
        source.Close();
        cutter.Cut(got, true);
        return got;
    };
    std::size_t got = 0;
    if (lines.width_ == LineEntryWidth::Compact) {
        LineCutter<std::uint32_t> cutter(lines, lines.compact_, size, kept);
        got = read(cutter);
    } else {
        LineCutter<std::uint64_t> cutter(lines, lines.wide_, size, kept);
        got = read(cutter);
    }
    // The room past the bytes read goes back, but for bytes others keep there.
    const std::size_t used =
        std::max(FileImageGap + got, share && !share->kept.empty() ? share->kept.back().second : 0);
    if (lines.block_->Capacity() - used >= ReadPiece)
        lines.block_->Resize(used);
    guard.done = true;
}

void ReloadRawLines(RawLines &lines, const std::string &path, SharedImage *share)
{
    lines.Clear();
    DataFile file(path, "Cannot open file " + path);
    // Read as many bytes as the file held at opening; a file that shrinks meanwhile gives less.
    ReadRawLines(lines, file, file.Size(), std::nullopt, share);
}

} // namespace dravel
