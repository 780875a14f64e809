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

bool SequentialReader::ReadLine(std::string &line)
{
    line.clear();
    if (ended_)
        return false;
    bool delivered = false;
    for (;;) {
        if (pos_ == end_ && !Fill()) {
            ended_ = true;
            return delivered;
        }
        if (pos_ == stop_) {
            ended_ = true; // Ctrl+Z: nothing from here on is ever delivered
            return delivered;
        }
        const char *start = buffer_.get() + pos_;
        const auto *cr = static_cast<const char *>(std::memchr(start, CR, stop_ - pos_));
        if (!cr) {
            line.append(start, stop_ - pos_);
            pos_ = stop_;
            delivered = true;
            continue;
        }
        line.append(start, static_cast<std::size_t>(cr - start));
        pos_ += static_cast<std::size_t>(cr - start) + 1;
        if (pos_ == end_ && !Fill()) {
            ended_ = true;
            return true;
        }
        if (pos_ < stop_ && buffer_[pos_] == LF)
            ++pos_;
        return true;
    }
}

} // namespace dravel
