#pragma once

#include "base/failure.h"
#include "refdata/linereader.h"
#include "refdata/rawlines.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace dravel::test {

// The faults a MemorySource injects.
struct SourceFaults {
    // Every read from this position on fails.
    std::size_t readFailsAt = std::numeric_limits<std::size_t>::max();
    bool closeFails = false;
};

// Bytes from memory in place of the data file, for the readers' tests and the fuzzer. It hands
// them out in pieces, so that line ends fall across the reader's buffer boundaries too, and
// injects faults on request: a read that fails with "I/O error 5" once a number of bytes have
// been handed out, a close that fails with "I/O error 9".
class MemorySource final : public ByteSource {
public:
    // The most bytes one read hands out, given how many have been handed out before it.
    using PieceSize = std::function<std::size_t(std::size_t position)>;
    static PieceSize Pieces(std::size_t size)
    {
        return [size](std::size_t) { return size; };
    }
    static PieceSize WholeReads() { return Pieces(std::numeric_limits<std::size_t>::max()); }

    explicit MemorySource(std::string bytes, PieceSize piece = Pieces(3), SourceFaults faults = {})
        : bytes_(std::move(bytes)), piece_(std::move(piece)), faults_(faults)
    {
    }

    std::size_t Read(char *buffer, std::size_t size) override
    {
        if (pos_ >= faults_.readFailsAt)
            throw Failure("I/O error 5");
        const std::size_t n =
            std::min({size, piece_(pos_), faults_.readFailsAt - pos_, bytes_.size() - pos_});
        std::memcpy(buffer, bytes_.data() + pos_, n);
        pos_ += n;
        return n;
    }

    void Close() override
    {
        if (faults_.closeFails)
            throw Failure("I/O error 9");
    }

private:
    std::string bytes_;
    PieceSize piece_;
    SourceFaults faults_;
    std::size_t pos_ = 0;
};

// The raw line list of a data file that holds bytes, read as from the file, with entries as wide
// as the bytes call for or width.
inline RawLines LinesOf(std::string_view bytes, std::optional<LineEntryWidth> width = std::nullopt)
{
    MemorySource source{std::string(bytes)};
    RawLines lines;
    ReadRawLines(lines, source, bytes.size(), width);
    return lines;
}

} // namespace dravel::test
