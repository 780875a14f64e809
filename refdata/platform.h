#pragma once

// The calls into the operating system that the data file needs, each system's in a file of its
// own (platform_posix.cpp, platform_windows.cpp). The file itself is DataFile (datafile.h),
// whose members are defined there too.

#include <string>
#include <string_view>

namespace dravel::platform {

// The bytes that separate a path's directories: "/" on POSIX, "\" and "/" on Windows.
extern const std::string_view PathSeparators;

// The full path of the running program's executable file, symlinks resolved; on Windows as
// UTF-8, the form every path takes there (DataFile opens it by its wide characters). Throws
// Failure.
std::string ExecutablePath();

} // namespace dravel::platform
