#include "outputfile.h"

#include "base/failure.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dravel::mkdata {

namespace {

// Writes all of bytes to fd; false (errno set) when it cannot.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// The file a symbolic link at path leads to, so that the link stays; path itself otherwise.
std::string Target(const std::string &path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved))
        return resolved;
    // A link to a file that is not there yet: the file it names.
    std::string link(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length <= 0)
        return path;
    link.resize(static_cast<size_t>(length));
    if (link.front() == '/')
        return link;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
}

} // namespace

void ReplaceFile(const std::string &path, std::string_view bytes)
{
    const auto fail = [&](int error) {
        throw Failure("cannot write " + path + ": " + std::strerror(error));
    };
    const std::string target = Target(path);
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string temporary =
        (slash == std::string::npos ? std::string() : dir) + ".dravel-mkdata-XXXXXX";

    // An existing file keeps its permissions and, where this process may give them, its owner
    // and group (root replacing a user's file); a new one gets what the umask leaves of
    // rw-rw-rw-.
    mode_t mode;
    struct stat status {};
    const bool existed = ::stat(target.c_str(), &status) == 0;
    if (existed) {
        if (S_ISDIR(status.st_mode))
            fail(EISDIR);
        mode = status.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        fail(errno);
    if (!WriteAll(fd, bytes) || ::fchmod(fd, mode) != 0 ||
        (existed && ::geteuid() == 0 && ::fchown(fd, status.st_uid, status.st_gid) != 0) ||
        ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        fail(error);
    }
    if (::close(fd) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail(error);
    }
}

void WriteStandardOutput(std::string_view bytes)
{
    if (!WriteAll(STDOUT_FILENO, bytes))
        throw Failure(std::string("cannot write the standard output: ") + std::strerror(errno));
}

} // namespace dravel::mkdata
