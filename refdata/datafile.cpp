/*
 * Builds the data file's path from that of the executable.
 */
#include "datafile.h"

#include "platform.h"

namespace dravel {

std::string DataFilePathFor(std::string_view executablePath)
{
    const auto separator = executablePath.find_last_of(platform::PathSeparators);
    // Without a separator the directory is empty, leaving the bare file name, relative to the
    // working directory.
    std::string path(separator == std::string_view::npos ? std::string_view()
                                                         : executablePath.substr(0, separator + 1));
    path += DataFileName;
    return path;
}

std::string DataFilePath()
{
    return DataFilePathFor(platform::ExecutablePath());
}

} // namespace dravel
