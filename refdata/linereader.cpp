#include "linereader.h"

#include "datafile.h"
#include "failure.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dravel {

namespace {

constexpr std::size_t ChunkSize = 64 * 1024;
constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char CtrlZ = '\x1a';

// Opens path for reading, shared with other readers; a program that holds it locked for
// writing keeps us out. Throws openFailure, or the error's own message when that is empty.
int OpenShared(const std::string &path, const std::string &openFailure)
{
    const auto fail = [&](int error) {
        throw Failure(openFailure.empty() ? FileErrorMessage(error, path) : openFailure);
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(errno);
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        fail(error);
    }
    return fd;
}

} // namespace

DataFile::DataFile(std::string path, const std::string &openFailure)
    : fd_(OpenShared(path, openFailure)), path_(std::move(path))
{
}

DataFile::~DataFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t DataFile::Read(char *buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw Failure(FileErrorMessage(errno, path_));
    }
}

void DataFile::Close()
{
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0)
        throw Failure(FileErrorMessage(errno, path_));
}

std::size_t DataFile::Size() const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        throw Failure(FileErrorMessage(errno, path_));
    return st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

SequentialReader::SequentialReader(ByteSource &source)
    : source_(source), buffer_(std::make_unique_for_overwrite<char[]>(ChunkSize))
{
}

bool SequentialReader::Fill()
{
    pos_ = 0;
    end_ = source_.Read(buffer_.get(), ChunkSize);
    const void *z = std::memchr(buffer_.get(), CtrlZ, end_);
    stop_ = z ? static_cast<std::size_t>(static_cast<const char *>(z) - buffer_.get()) : end_;
    return end_ > 0;
}

bool SequentialReader::ReadLine(std::string_view &line)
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
                    spill_.assign(line.data(), line.size());
                    spilled = true;
                }
                if (!Fill()) {
                    ended_ = true;
                    line = spill_;
                    return true;
                }
            }
        }
        if (pos_ == stop_) {
            ended_ = true; // Ctrl+Z: nothing from here on is ever delivered
            if (spilled)
                line = spill_;
            return delivered;
        }
        const char *start = buffer_.get() + pos_;
        const auto *cr = static_cast<const char *>(std::memchr(start, CR, stop_ - pos_));
        const char *const lineEnd = cr ? cr : buffer_.get() + stop_;
        const std::string_view piece(start, static_cast<std::size_t>(lineEnd - start));
        pos_ += piece.size();
        delivered = true;
        if (spilled)
            spill_.append(piece);
        else
            line = piece;
        if (cr) {
            ++pos_;
            afterCr_ = true;
            if (spilled)
                line = spill_;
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
