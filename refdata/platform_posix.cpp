// The platform layer on POSIX systems.
#include "platform.h"

#include "datafile.h"
#include "filesize.h"

#include "base/failure.h"
#include "base/fileerror.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The build asks for 64-bit file offsets (CMake's _FILE_OFFSET_BITS=64): on a 32-bit system
// without them, opening a file of 2 GiB or more fails with EOVERFLOW and its size is cut short.
static_assert(sizeof(off_t) == 8, "Dravel is built with 64-bit file offsets");

namespace dravel {

namespace {

// ENOENT says "file not found" and "directory not found" alike; tell them apart by whether
// the directory that should hold the file is there.
bool ParentDirectoryExists(const std::string &path)
{
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".")
                            : slash == 0               ? std::string("/")
                                                       : path.substr(0, slash);
    struct stat st {};
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FileErrorMessage(int error, const std::string &path)
{
    return PosixFileErrorMessage(error, error != ENOENT || ParentDirectoryExists(path));
}

// Why a file that is not a regular one is refused. A directory gives the error that reading it
// would give; a FIFO, a socket or a device is not a file Dravel may read at all, and reading
// one could block or never end.
int NotARegularFileError(mode_t mode)
{
    return S_ISDIR(mode) ? EISDIR : EACCES;
}

// Opens path for reading, shared with other readers; a program that holds it locked for
// writing keeps us out. The open never blocks: O_NONBLOCK keeps a FIFO without a writer from
// stopping it, and whatever turns out not to be a regular file is closed again before it is
// read. Throws openFailure, or the error's own message when that is empty.
int OpenShared(const std::string &path, const std::string &openFailure)
{
    const auto fail = [&](int fd, int error) {
        if (fd >= 0)
            ::close(fd);
        throw Failure(openFailure.empty() ? FileErrorMessage(error, path) : openFailure);
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        fail(fd, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(fd, errno);
    if (!S_ISREG(st.st_mode))
        fail(fd, NotARegularFileError(st.st_mode));
    // Reads of a regular file never block anyway; clear the flag so they behave as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        fail(fd, errno);
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        fail(fd, errno);
    return fd;
}

int Descriptor(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

} // namespace

const std::string_view platform::PathSeparators = "/";

std::string platform::ExecutablePath()
{
    std::unique_ptr<char, decltype(&std::free)> real(realpath("/proc/self/exe", nullptr),
                                                     &std::free);
    if (!real)
        throw Failure(FileErrorMessage(errno, "/proc/self/exe"));
    return real.get();
}

DataFile::DataFile(std::string path, const std::string &openFailure)
    : handle_(OpenShared(path, openFailure)), path_(std::move(path))
{
}

DataFile::~DataFile()
{
    if (handle_ >= 0)
        ::close(Descriptor(handle_));
}

std::size_t DataFile::Read(char *buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(Descriptor(handle_), buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw Failure(FileErrorMessage(errno, path_));
    }
}

void DataFile::Close()
{
    const int fd = Descriptor(handle_);
    handle_ = -1;
    if (fd >= 0 && ::close(fd) != 0)
        throw Failure(FileErrorMessage(errno, path_));
}

std::size_t DataFile::Size() const
{
    struct stat st {};
    if (::fstat(Descriptor(handle_), &st) != 0)
        throw Failure(FileErrorMessage(errno, path_));
    return BytesInMemory(st.st_size);
}

} // namespace dravel
