#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace dravel::test {

// A fresh directory under the system's temporary directory, only its owner may enter, removed
// with everything in it. Throws std::runtime_error when no directory can be made.
class TempDir {
public:
    // create_directory fails on a name that is taken, so a fresh name is tried until one is
    // new; Windows has no mkdtemp.
    explicit TempDir(std::string_view prefix = "dravel-test")
    {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = base / (std::string(prefix) + "-" + std::to_string(random()));
            if (std::filesystem::create_directory(path_)) {
                std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
                return;
            }
        }
        throw std::runtime_error("cannot make a temporary directory in " + base.string());
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return path_; }
    std::string file(std::string_view name) const { return (path_ / name).string(); }

    std::string write(std::string_view name, std::string_view bytes) const
    {
        const std::string p = file(name);
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

private:
    std::filesystem::path path_;
};

// How many files, or handles of any kind, the test program has open.
inline int OpenFileCount()
{
#ifdef _WIN32
    DWORD count = 0;
    if (!GetProcessHandleCount(GetCurrentProcess(), &count))
        std::abort();
    return static_cast<int>(count);
#else
    int n = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
#endif
}

#ifndef _WIN32
// Runs body in a forked copy of this process and returns the text body returned, followed by why
// the copy did not end well if it did not. The copy ends with _exit, so nothing of the parent's
// (settings, windows, temporary directories) is touched on its way out.
inline std::string RunInChild(const std::function<std::string()> &body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "(no pipe)";
    const pid_t child = fork();
    if (child < 0)
        return "(no fork)";
    if (child == 0) {
        close(fds[0]);
        const std::string out = body();
        const bool written =
            write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        _exit(written ? 0 : 2);
    }
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out += "(child ended with status " + std::to_string(status) + ")";
    return out;
}
#endif

} // namespace dravel::test
