#pragma once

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

} // namespace dravel
