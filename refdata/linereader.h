#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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
// belongs to the line, and a last line without a line end is delivered as it is.
class SequentialReader {
public:
    explicit SequentialReader(ByteSource &source);

    // Puts the next line into line and returns true. Once the end of the file (or a Ctrl+Z)
    // has been reached, every further call gives an empty line and returns false.
    bool ReadLine(std::string &line);

private:
    bool Fill();

    ByteSource &source_;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::size_t stop_ = 0; // position of the first Ctrl+Z in the buffer, or end_
    bool ended_ = false;
};

} // namespace dravel
