#include "linereader.h"

#include "bytescan.h"

#include <bit>
#include <cstring>

namespace dravel {

namespace {

constexpr std::size_t ChunkSize = 64 * 1024;
constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char CtrlZ = '\x1a';

} // namespace

namespace {

constexpr std::size_t Block = ByteBlock::Size;

// The CR bytes of the 64 bytes at p, one bit each, and their Ctrl+Z bytes.
void MarkBlock(const char *p, std::uint64_t &crs, std::uint64_t &ctrlZs)
{
    const ByteBlock block(p);
    crs = block.Equal(CR);
    ctrlZs = block.Contains(CtrlZ) ? block.Equal(CtrlZ) : 0;
}

} // namespace

SequentialReader::SequentialReader(ByteSource &source)
    : source_(source), buffer_(std::make_unique_for_overwrite<char[]>(ChunkSize + Block)),
      crs_(std::make_unique_for_overwrite<std::uint64_t[]>(ChunkSize / Block + 1))
{
}

// Reads the next piece of the file and marks its CR bytes and its first Ctrl+Z in one pass,
// so that finding each line's end takes a look at a word or two.
bool SequentialReader::Fill()
{
    pos_ = 0;
    base_ += end_;
    end_ = source_.Read(buffer_.get(), ChunkSize);
    // The bytes past the end are no CR and no Ctrl+Z.
    std::memset(buffer_.get() + end_, 0, Block);
    stop_ = end_;
    for (std::size_t i = 0; i * Block < end_; ++i) {
        std::uint64_t ctrlZs = 0;
        MarkBlock(buffer_.get() + i * Block, crs_[i], ctrlZs);
        if (ctrlZs) {
            stop_ = i * Block + static_cast<std::size_t>(std::countr_zero(ctrlZs));
            break;
        }
    }
    return end_ > 0;
}

bool SequentialReader::ReadLineSlow(std::string_view &line, LinePieces *pieces, bool &pieced)
{
    line = {};
    if (ended_)
        return false;
    if (afterCr_) {
        // The LF of a CR LF pair may only arrive with the next read, which the line before could
        // not wait for: its bytes were still in the buffer.
        afterCr_ = false;
        if (pos_ == end_ && !Fill()) {
            ended_ = true;
            return false;
        }
        if (pos_ < stop_ && buffer_[pos_] == LF)
            ++pos_;
    }
    bool delivered = false;
    bool spilled = false;
    // The line so far, gathered or handed on.
    const auto spill = [&](std::string_view part) {
        if (pieces)
            pieces->Piece(part, base_ + static_cast<std::size_t>(part.data() - buffer_.get()));
        else
            spill_.Append(part.data(), part.size());
    };
    const auto spilledLine = [&] {
        pieced = pieces != nullptr;
        return pieces ? std::string_view() : Spilled();
    };
    for (;;) {
        if (pos_ == end_) {
            if (!delivered) {
                if (!Fill()) {
                    ended_ = true;
                    return false;
                }
            } else {
                // The line runs on past the buffer: keep its bytes so far before reading on.
                if (!spilled) {
                    spill_.Truncate(0);
                    spill(line);
                    spilled = true;
                }
                if (!Fill()) {
                    ended_ = true;
                    line = spilledLine();
                    return true;
                }
            }
        }
        if (pos_ == stop_) {
            ended_ = true; // Ctrl+Z: nothing from here on is ever delivered
            if (spilled)
                line = spilledLine();
            return delivered;
        }
        const char *start = buffer_.get() + pos_;
        const std::size_t crAt = NextCr(pos_);
        const char *cr = crAt < stop_ ? buffer_.get() + crAt : nullptr;
        const char *const lineEnd = cr ? cr : buffer_.get() + stop_;
        const std::string_view piece(start, static_cast<std::size_t>(lineEnd - start));
        pos_ += piece.size();
        delivered = true;
        if (spilled)
            spill(piece);
        else
            line = piece;
        if (cr) {
            ++pos_;
            if (pos_ < end_) {
                if (pos_ < stop_ && buffer_[pos_] == LF)
                    ++pos_;
            } else {
                afterCr_ = true;
            }
            if (spilled)
                line = spilledLine();
            return true;
        }
    }
}

bool SequentialReader::ReadLine(std::string &line)
{
    std::string_view view;
    const bool read = ReadLine(view);
    line.assign(view.data(), view.size());
    return read;
}

} // namespace dravel
