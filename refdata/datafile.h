#pragma once

#include "bytesource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dravel {

// The data file's name, kept beside the program's executable.
inline constexpr std::string_view DataFileName = "dravel.dat";

// The directory of executablePath with its trailing separator, followed by "dravel.dat".
// On Windows both "\" and "/" separate directories.
std::string DataFilePathFor(std::string_view executablePath);

// The data file beside the running program. The executable's path is that of the real file
// (symlinks resolved), so a symlink in a bin/ directory still finds the data beside the program.
std::string DataFilePath();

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
    // The file's size at this moment, in bytes. Throws std::bad_alloc for a size the address
    // space cannot hold, which no block in memory could take in.
    std::size_t Size() const;

private:
    std::intptr_t handle_ = -1; // a descriptor on POSIX, a HANDLE on Windows
    std::string path_;
};

} // namespace dravel
