#pragma once

#include <string>
#include <string_view>

namespace dravel::mkdata {

// Replaces the file at path with bytes, whole: they are written to a new file beside it, which
// then takes its name, so a reader sees the old file or the new one and a failure leaves the old
// one as it was. A symbolic link at path is followed: the file it names is replaced, the link
// stays. The new file keeps the old one's permissions (and, run by root, its owner), or gets
// those a new file gets. Throws
// Failure ("cannot write <path>: <reason>") and leaves nothing behind when it cannot.
void ReplaceFile(const std::string &path, std::string_view bytes);

// Writes bytes to the standard output. Throws Failure when they cannot all be written.
void WriteStandardOutput(std::string_view bytes);

} // namespace dravel::mkdata
