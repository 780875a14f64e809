/*
 * Maps error numbers from the C library and from Windows to one small set of messages, so a failed
 * file operation reads the same on either system. A number without a wording of its own stays
 * visible in the text.
 */
#include "fileerror.h"

#include <cerrno>

namespace dravel {

std::string PosixFileErrorMessage(int error, bool directoryExists)
{
    switch (error) {
    case ENOENT:
        return directoryExists ? "File not found" : "Invalid filename";
    case ENOTDIR:
        return "Invalid filename";
    // The limit of the process and that of the whole system read the same to the user.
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

std::string WindowsFileErrorMessage(unsigned long error)
{
    // ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_TOO_MANY_OPEN_FILES, ERROR_ACCESS_DENIED:
    // numbers rather than <windows.h>, so the mapping builds and is tested everywhere.
    switch (error) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    default:
        return "I/O error " + std::to_string(error);
    }
}

} // namespace dravel
