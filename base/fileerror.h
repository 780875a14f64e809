#pragma once

#include <string>

namespace dravel {

// The user-visible message for a failed open, read or close, from the C library's error number.
// ENOENT stands for a missing file and a missing directory alike: directoryExists says whether
// the directory that should hold the file is there.
std::string PosixFileErrorMessage(int error, bool directoryExists);

// The same from a Windows error number (GetLastError): 2 "File not found", 3 "Invalid
// filename", 4 "Too many open files", 5 "File access denied", any other "I/O error <number>".
std::string WindowsFileErrorMessage(unsigned long error);

} // namespace dravel
