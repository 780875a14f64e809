/*
 * Runs ReplaceFile on real files in a temporary directory made for each test, then looks at the
 * content, mode, owner and directory listing it leaves. Successful calls cover a new file, an
 * existing one and symbolic links; failing calls must throw a message with the path and the
 * system's reason. Two parts depend on the user: ownership is tested only as root, and a denied
 * directory only as someone else, so one run never covers both.
 */
#include "mkdata/outputfile.h"

#include "failuremessage.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace dravel::mkdata {
namespace {

namespace fs = std::filesystem;

std::string Contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Only the given names in the directory: no temporary file left over.
std::vector<std::string> Names(const fs::path &dir)
{
    // The order of a directory listing is unspecified, so the names are sorted before they are
    // compared.
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReplaceFile, WritesAWholeNewFileOrReplacesTheOldKeepingItsMode)
{
    test::TempDir dir;
    const std::string path = dir.file("dravel.dat");
    // The mode of a new file depends on the umask: 0666 without the bits of 022 is the 0644
    // expected below. The umask belongs to the whole process, so it is put back right after the
    // call.
    const mode_t mask = ::umask(022);
    ReplaceFile(path, "new\r\n");
    ::umask(mask);
    EXPECT_EQ(Contents(path), "new\r\n");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask drops the file type bits from st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(status.st_mode & 07777, 0644u);

    // 0640 differs from the 0644 of a new file, so a replacement that fell back to the default
    // mode would show.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ReplaceFile(path, "newer\r\n");
    EXPECT_EQ(Contents(path), "newer\r\n");
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"dravel.dat"});

    // Run by root (sudo), the replaced file keeps its owner and group.
    if (::geteuid() == 0) {
        // The two ids differ, so an owner and group that were swapped would be noticed.
        ASSERT_EQ(::chown(path.c_str(), 12345, 23456), 0);
        ReplaceFile(path, "root's\r\n");
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, 12345u);
        EXPECT_EQ(status.st_gid, 23456u);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
    }
}

TEST(ReplaceFile, ALinkStaysAndTheFileItNamesIsReplaced)
{
    test::TempDir dir;
    fs::create_directory(dir.path() / "etc");
    dir.write("etc/dravel.dat", "old");
    fs::create_symlink(dir.path() / "etc/dravel.dat", dir.path() / "link.dat");
    ReplaceFile(dir.file("link.dat"), "new");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.dat"));
    EXPECT_EQ(Contents(dir.file("etc/dravel.dat")), "new");
    // A link to a file not there yet makes it.
    fs::create_symlink("etc/later.dat", dir.path() / "later.dat");
    // The link's target is relative, so it must be resolved from the directory of the link, not
    // from the one the test runs in.
    ReplaceFile(dir.file("later.dat"), "made");
    EXPECT_EQ(Contents(dir.file("etc/later.dat")), "made");
}

TEST(ReplaceFile, AFailureLeavesTheOldFileAndNoOther)
{
    test::TempDir dir;
    const std::string missing = dir.file("missing/dravel.dat");
    EXPECT_EQ(test::FailureMessage([&] { ReplaceFile(missing, "x"); }),
              "cannot write " + missing + ": No such file or directory");
    fs::create_directory(dir.path() / "taken.dat");
    EXPECT_EQ(test::FailureMessage([&] { ReplaceFile(dir.file("taken.dat"), "x"); }),
              "cannot write " + dir.file("taken.dat") + ": Is a directory");
    // Root is not held back by directory permissions, so the call would succeed there.
    if (::geteuid() != 0) {
        fs::create_directory(dir.path() / "locked");
        dir.write("locked/dravel.dat", "old");
        ::chmod(dir.file("locked").c_str(), 0555);
        // The message is kept and checked later, so that the directory is writable again before
        // any check runs. Mode 0555 bars new entries in the directory, while the old file's own
        // mode is left alone.
        const auto message =
            test::FailureMessage([&] { ReplaceFile(dir.file("locked/dravel.dat"), "new"); });
        ::chmod(dir.file("locked").c_str(), 0755);
        EXPECT_EQ(message, "cannot write " + dir.file("locked/dravel.dat") + ": Permission denied");
        EXPECT_EQ(Contents(dir.file("locked/dravel.dat")), "old");
        EXPECT_EQ(Names(dir.path() / "locked"), std::vector<std::string>{"dravel.dat"});
    }
}

} // namespace
} // namespace dravel::mkdata
