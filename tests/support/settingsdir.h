#pragma once

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace dravel::test {

// A store of its own in a temporary directory, for the settings' tests.

// Points QSettings' user scope at a fresh directory, so the store is <dir>/Pennick/Dravel.conf.
class SettingsDir : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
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

    // The file's first line, then its other lines in sorted order, since QSettings picks the
    // order of the keys.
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

// Makes a directory immutable while it lives: nothing can be created in it or renamed into it,
// not even by root, which file permissions would not stop.
class ImmutableDir {
public:
    explicit ImmutableDir(const std::filesystem::path &path)
        : fd_(open(path.c_str(), O_RDONLY | O_DIRECTORY))
    {
        if (fd_ >= 0 && ioctl(fd_, FS_IOC_GETFLAGS, &flags_) == 0) {
            const int immutable = flags_ | FS_IMMUTABLE_FL;
            set_ = ioctl(fd_, FS_IOC_SETFLAGS, &immutable) == 0;
        }
    }
    ~ImmutableDir()
    {
        if (set_)
            ioctl(fd_, FS_IOC_SETFLAGS, &flags_);
        if (fd_ >= 0)
            close(fd_);
    }
    ImmutableDir(const ImmutableDir &) = delete;
    ImmutableDir &operator=(const ImmutableDir &) = delete;

    bool IsSet() const { return set_; }

private:
    int fd_ = -1;
    int flags_ = 0;
    bool set_ = false;
};

template <class Case>
class StoreCase : public SettingsDir, public testing::WithParamInterface<Case> {
};

} // namespace dravel::test
