#pragma once

#include "bytesource.h"
#include "storage.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace dravel {

// Takes the parts of a line too long to be gathered in memory twice, as they are read, each
// with its offset in the file.
class LinePieces {
public:
    virtual void Piece(std::string_view piece, std::uint64_t at) = 0;

protected:
    ~LinePieces() = default;
};

// Cuts bytes into lines the way the tree is built from them: CR or CR LF ends a line (a LF on
// its own is an ordinary byte), a Ctrl+Z byte ends the file, every other byte (NUL included)
// belongs to the line, and a last line without a line end is delivered as it is. The file is
// streamed through one buffer; a line that lies whole in it is handed out in place, and only a
// line that spans two reads is put together in a second buffer, kept from line to line, which
// grows without copying what it holds once it is large.
class SequentialReader {
public:
    explicit SequentialReader(ByteSource &source);

    // Points line at the next line and returns true; the bytes stay valid until the next call.
    // Once the end of the file (or a Ctrl+Z) has been reached, every further call gives an
    // empty line and returns false.
    bool ReadLine(std::string_view &line) { return ReadLineInBuffer(line) || ReadLineSlow(line); }
    // The same, but a line that spans two reads is not gathered: its parts go to pieces as they
    // are read, pieced is set and line is empty. Any other line is handed out as above.
    bool ReadLine(std::string_view &line, LinePieces &pieces, bool &pieced)
    {
        pieced = false;
        return ReadLineInBuffer(line) || ReadLineSlow(line, &pieces, pieced);
    }
    // The same, with the line copied into line.
    bool ReadLine(std::string &line);

private:
    // Most lines lie whole in the buffer, and so does the byte after their CR: such a line is
    // handed out at once.
    bool ReadLineInBuffer(std::string_view &line)
    {
        if (ended_ || afterCr_ || pos_ >= stop_)
            return false;
        const std::size_t cr = NextCr(pos_);
        if (cr >= stop_ || cr + 1 >= end_)
            return false;
        line = {buffer_.get() + pos_, cr - pos_};
        pos_ = cr + 1;
        if (pos_ < stop_ && buffer_[pos_] == '\n')
            ++pos_;
        return true;
    }
    bool ReadLineSlow(std::string_view &line)
    {
        bool pieced = false;
        return ReadLineSlow(line, nullptr, pieced);
    }
    bool ReadLineSlow(std::string_view &line, LinePieces *pieces, bool &pieced);
    std::string_view Spilled() const { return {spill_.Data(), spill_.Size()}; }
    bool Fill();
    // The position of the first CR at from or later and before stop_, or stop_ when there is
    // none.
    std::size_t NextCr(std::size_t from) const
    {
        std::size_t word = from / 64;
        std::uint64_t bits = crs_[word] & (~std::uint64_t(0) << (from % 64));
        while (!bits) {
            // The words from the first Ctrl+Z on are not marked.
            if (++word * 64 >= stop_)
                return stop_;
            bits = crs_[word];
        }
        const std::size_t at = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
        return at < stop_ ? at : stop_;
    }

    ByteSource &source_;
    std::unique_ptr<char[]> buffer_;
    std::unique_ptr<std::uint64_t[]> crs_; // one bit for each CR in the buffer
    PodArray<char> spill_;                 // a line that spans reads
    std::uint64_t base_ = 0;               // the offset in the file of the buffer's first byte
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::size_t stop_ = 0; // position of the first Ctrl+Z in the buffer, or end_
    bool ended_ = false;
    bool afterCr_ = false; // the last line ended in a CR: a LF right after it belongs to it
};

} // namespace dravel
