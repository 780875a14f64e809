#pragma once

#include "storage.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace dravel {

// Where the sequential reader gets its bytes from: the data file, or a stand-in in tests.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to size bytes into buffer; 0 at the end. Throws Failure when the read fails.
    virtual std::size_t Read(char *buffer, std::size_t size) = 0;
    // Throws Failure when closing fails.
    virtual void Close() = 0;
};

// An existing file opened for reading. Other readers may share it, writers may not: on POSIX a
// writer holding an exclusive lock on it makes the open fail, on Windows any program that has
// it open for writing does, and while it is open nobody can open it for writing. Only a regular
// file is opened; a FIFO, socket or device is refused without blocking. The file is closed by
// Close() or, on a path that is already failing, by the destructor. Its members are defined by
// the platform layer (platform_posix.cpp, platform_windows.cpp).
class DataFile final : public ByteSource {
public:
    // Throws Failure when the file cannot be opened: with openFailure when that is given, else
    // with the message for the error (File not found, Invalid filename, ...).
    explicit DataFile(std::string path, const std::string &openFailure = {});
    ~DataFile() override;
    DataFile(const DataFile &) = delete;
    DataFile &operator=(const DataFile &) = delete;

    std::size_t Read(char *buffer, std::size_t size) override;
    void Close() override;
    // The file's size at this moment, in bytes.
    std::size_t Size() const;

private:
    std::intptr_t handle_ = -1; // a descriptor on POSIX, a HANDLE on Windows
    std::string path_;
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
    bool ReadLine(std::string_view &line)
    {
        // Most lines lie whole in the buffer, and so does the byte after their CR.
        if (!ended_ && !afterCr_ && pos_ < stop_) {
            const std::size_t cr = NextCr(pos_);
            if (cr < stop_ && cr + 1 < end_) {
                line = {buffer_.get() + pos_, cr - pos_};
                pos_ = cr + 1;
                if (pos_ < stop_ && buffer_[pos_] == '\n')
                    ++pos_;
                return true;
            }
        }
        return ReadLineSlow(line);
    }
    // The same, with the line copied into line.
    bool ReadLine(std::string &line);

private:
    bool ReadLineSlow(std::string_view &line);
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
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::size_t stop_ = 0; // position of the first Ctrl+Z in the buffer, or end_
    bool ended_ = false;
    bool afterCr_ = false; // the last line ended in a CR: a LF right after it belongs to it
};

} // namespace dravel
