/*
 * Checks where the data file is looked for and which message each way of failing to open or read
 * it gives. Most failures are real ones, built in a temporary directory; OpenFailure turns the
 * outcome of an open into a string that can be compared. Two cases run in a child process, because
 * a lowered descriptor limit or a dropped root identity would spoil the tests that follow, and
 * they pass the text back for the parent to check.
 */
#include "refdata/datafile.h"
#include "refdata/failure.h"
#include "refdata/linereader.h"
#include "refdata/loader.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"

#include "testutil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dravel;
namespace fs = std::filesystem;

namespace {

// Only Failure is caught, so any other exception fails the test. The DataFile is gone again before
// the result is returned.
std::string OpenFailure(const std::string &path)
{
    try {
        DataFile file(path);
    } catch (const Failure &f) {
        return f.what();
    }
    return "(opened)";
}

TEST(DataFilePath, IsTheExecutablesDirectoryWithTheFileName)
{
    struct Case {
        std::string_view exe;
        std::string_view expected;
    };
    // Only the last path component is replaced: "/a b/c.d/prog" keeps its blank and its dotted
    // directory, and "/dravel" must not lose the root slash.
    constexpr Case cases[] = {
        {"/usr/lib/dravel/dravel", "/usr/lib/dravel/dravel.dat"},
        {"/dravel", "/dravel.dat"},
        {"/a b/c.d/prog", "/a b/c.d/dravel.dat"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DataFilePathFor(c.exe), c.expected);
}

TEST(DataFilePath, FollowsSymlinksToTheRealProgram)
{
    // data_path_probe prints the data file path it computes for itself.
    const fs::path probe = fs::canonical(fs::path(PROBE_PATH));
    test::TempDir dir;
    const fs::path link = dir.path() / "bin" / "dravel";
    fs::create_directories(link.parent_path());
    // The link lies in bin, so a path taken from the link itself would end in bin/dravel.dat
    // instead of lying beside the probe.
    fs::create_symlink(probe, link);
    FILE *out = popen(link.c_str(), "r");
    ASSERT_NE(out, nullptr);
    char buffer[4096] = {};
    const std::size_t n = fread(buffer, 1, sizeof buffer - 1, out);
    pclose(out);
    EXPECT_EQ(std::string(buffer, n), (probe.parent_path() / "dravel.dat").string());
}

TEST(DataFileErrors, MessagesOfRealFailures)
{
    test::TempDir dir;
    const std::string plain = dir.write("plain", "x");
    fs::create_directory(dir.path() / "dir");
    // These opens must come before a directory named dravel.dat is made below. A missing file and
    // a missing directory both give ENOENT, yet their messages differ.
    EXPECT_EQ(OpenFailure(dir.file("dravel.dat")), "File not found");
    EXPECT_EQ(OpenFailure(dir.file("missing/dravel.dat")), "Invalid filename");
    EXPECT_EQ(OpenFailure(plain + "/dravel.dat"), "Invalid filename"); // ENOTDIR

    // A directory opens on Linux but fails to read.
    fs::create_directory(dir.path() / "dravel.dat");
    ReferenceTree tree;
    try {
        LoadTree(tree, dir.file("dravel.dat"));
        FAIL() << "loaded a directory";
    } catch (const Failure &f) {
        EXPECT_EQ(std::string(f.what()), "I/O error " + std::to_string(EISDIR));
    }
    EXPECT_TRUE(tree.Empty());
}

TEST(DataFileErrors, ExclusiveLockOfAWriterKeepsReadersOut)
{
    test::TempDir dir;
    const std::string path = dir.write("dravel.dat", "h\r\n");
    const int writer = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    // flock locks belong to the open file description, so this one conflicts with the reader's own
    // open even within one process. Closing the descriptor releases it.
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    EXPECT_EQ(OpenFailure(path), "I/O error " + std::to_string(EWOULDBLOCK));
    ::close(writer);
    EXPECT_EQ(OpenFailure(path), "(opened)");
}

TEST(DataFileErrors, TooManyOpenFiles)
{
    test::TempDir dir;
    const std::string path = dir.write("dravel.dat", "h\r\n");
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Lower the limit in a child and use up every descriptor it allows.
        const rlimit limit{32, 32};
        setrlimit(RLIMIT_NOFILE, &limit);
        while (::open("/dev/null", O_RDONLY) >= 0) {
        }
        const std::string message = OpenFailure(path);
        // The write end was opened before the descriptors ran out, so it still works. _exit keeps
        // the child from returning into the test runner.
        if (write(pipeFds[1], message.data(), message.size()) < 0)
            _exit(2);
        _exit(0);
    }
    // With its own write end open, the parent would wait forever in read if the child died without
    // writing.
    close(pipeFds[1]);
    char buffer[256] = {};
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "Too many open files");
}

TEST(DataFileErrors, NoReadPermission)
{
    test::TempDir dir;
    const std::string path = dir.write("dravel.dat", "h\r\n");
    // The other user must be able to pass through the directory, so that the refusal comes from
    // the mode of the file itself.
    fs::permissions(dir.path(), fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(path, fs::perms::none);
    // Root reads any file, so as root the readers run as nobody in a child.
    const std::string messages = test::RunInChild([&] {
        if (geteuid() == 0 && setuid(65534) != 0)
            return std::string("(no setuid)");
        RawLines lines;
        // Both readers are tried, as each words the same refusal differently.
        std::string out = OpenFailure(path) + "; ";
        try {
            ReloadRawLines(lines, path);
            out += "(read)";
        } catch (const Failure &f) {
            out += f.what();
        }
        return out;
    });
    EXPECT_EQ(messages, "File access denied; Cannot open file " + path);
}

TEST(DataFileErrors, ErrorNumberMapping)
{
    test::TempDir dir;
    const std::string existingDir = dir.file("dravel.dat"); // its directory exists
    struct Case {
        int error;
        std::string expected;
    };
    const Case cases[] = {
        {ENOENT, "File not found"},    {ENOTDIR, "Invalid filename"},
        {EMFILE, "Too many open files"}, {ENFILE, "Too many open files"},
        {EACCES, "File access denied"}, {EPERM, "File access denied"},
        {EIO, "I/O error 5"},          {EISDIR, "I/O error 21"},
    };
    // Error numbers without a wording of their own show as the plain number.
    for (const auto &c : cases)
        EXPECT_EQ(FileErrorMessage(c.error, existingDir), c.expected) << c.error;
    EXPECT_EQ(FileErrorMessage(ENOENT, dir.file("gone/dravel.dat")), "Invalid filename");
}

} // namespace
