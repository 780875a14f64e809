#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace dravel::test {

// A store of its own in a temporary directory, for the settings' tests.

// Points the user's configuration directory (XDG_CONFIG_HOME) at a fresh directory, so the
// store is <dir>/Pennick/Dravel.conf.
class SettingsDir : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ::setenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit().constData(), 1);
    }

    std::filesystem::path StoreDir() const
    {
        return std::filesystem::path(dir_.path().toStdString()) / "Pennick";
    }
    std::filesystem::path ConfPath() const { return StoreDir() / "Dravel.conf"; }

    void WriteConf(std::string_view text) const
    {
        std::filesystem::create_directories(StoreDir());
        std::ofstream out(ConfPath(), std::ios::binary | std::ios::trunc);
        out << text;
    }

    std::string ReadConf() const
    {
        std::ifstream in(ConfPath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The file's first line, then its other lines in sorted order: the order of the lines a save
    // adds is the store's to choose.
    std::vector<std::string> SortedConf() const
    {
        std::istringstream in(ReadConf());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                lines.push_back(line);
        if (!lines.empty())
            std::sort(lines.begin() + 1, lines.end());
        return lines;
    }

    QTemporaryDir dir_;
};

// Makes a directory unwritable while it lives: nothing can be created in it or renamed into it.
// Taking away its write permission does for every user but root (or one who only seems root, as
// under fakeroot); where a file can still be made there, the immutable flag, which stops root
// too, is set instead where the file system has one.
class UnwritableDir {
public:
    explicit UnwritableDir(const std::filesystem::path &path) : path_(path)
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && ::chmod(path.c_str(), st.st_mode & 0555) == 0) {
            mode_ = st.st_mode & 07777;
            if (CannotCreate())
                return;
        }
        fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd_ >= 0 && ioctl(fd_, FS_IOC_GETFLAGS, &flags_) == 0) {
            const int immutable = flags_ | FS_IMMUTABLE_FL;
            flagged_ = ioctl(fd_, FS_IOC_SETFLAGS, &immutable) == 0;
        }
    }
    ~UnwritableDir()
    {
        if (flagged_)
            ioctl(fd_, FS_IOC_SETFLAGS, &flags_);
        if (fd_ >= 0)
            ::close(fd_);
        if (mode_)
            ::chmod(path_.c_str(), *mode_);
    }
    UnwritableDir(const UnwritableDir &) = delete;
    UnwritableDir &operator=(const UnwritableDir &) = delete;

    bool IsSet() const { return flagged_ || (mode_ && CannotCreate()); }

private:
    // Whether making a file in the directory fails (one that is made is removed again).
    bool CannotCreate() const
    {
        const std::filesystem::path probe = path_ / ".unwritable-probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return true;
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }

    std::filesystem::path path_;
    int fd_ = -1;
    int flags_ = 0;
    bool flagged_ = false;
    std::optional<mode_t> mode_;
};

template <class Case>
class StoreCase : public SettingsDir, public testing::WithParamInterface<Case> {
};

} // namespace dravel::test
