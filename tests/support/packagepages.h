#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace dravel::mkdata::test {

// The output of a shell command, or nothing when it fails.
inline bool CommandOutput(const std::string &command, std::string &output)
{
    output.clear();
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char buffer[65536];
    while (const size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, got);
    return ::pclose(pipe) == 0;
}

// Makes dir a manual tree of the installed package's pages of sections 2 and 3 (their
// subsections included), each a link to the installed file, the package's links kept as they
// are. False when the package is not installed, or its pages are not (a system that leaves the
// manual pages out of every package).
inline bool MirrorPackagePages(const std::string &package, const std::filesystem::path &dir)
{
    namespace fs = std::filesystem;
    std::string list;
    if (!CommandOutput("dpkg-query -L " + package + " 2>/dev/null", list))
        return false;
    size_t start = 0;
    bool any = false;
    while (start < list.size()) {
        const size_t end = std::min(list.find('\n', start), list.size());
        const fs::path file = list.substr(start, end - start);
        start = end + 1;
        const std::string section = file.parent_path().filename().string();
        if (file.parent_path().parent_path() != "/usr/share/man" ||
            (section != "man2" && section != "man3"))
            continue;
        std::error_code error;
        const auto status = fs::symlink_status(file, error);
        if (error || fs::is_directory(status))
            continue;
        fs::create_directories(dir / section);
        if (fs::is_symlink(status)) {
            fs::create_symlink(fs::read_symlink(file), dir / section / file.filename());
        } else if (fs::is_regular_file(status)) {
            fs::create_symlink(file, dir / section / file.filename());
            any = true;
        }
    }
    return any;
}

} // namespace dravel::mkdata::test
