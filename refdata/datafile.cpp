#include "datafile.h"

#include "failure.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace dravel {

std::string DataFilePathFor(std::string_view executablePath)
{
    const auto slash = executablePath.rfind('/');
    std::string path(slash == std::string_view::npos ? std::string_view()
                                                     : executablePath.substr(0, slash + 1));
    path += DataFileName;
    return path;
}

std::string DataFilePath()
{
    std::unique_ptr<char, decltype(&std::free)> real(realpath("/proc/self/exe", nullptr),
                                                     &std::free);
    if (!real)
        throw Failure(FileErrorMessage(errno, "/proc/self/exe"));
    return DataFilePathFor(real.get());
}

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

} // namespace

std::string FileErrorMessage(int error, const std::string &path)
{
    switch (error) {
    case ENOENT:
        return ParentDirectoryExists(path) ? "File not found" : "Invalid filename";
    case ENOTDIR:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
        return "File access denied";
    default:
        return "I/O error " + std::to_string(error);
    }
}

} // namespace dravel
