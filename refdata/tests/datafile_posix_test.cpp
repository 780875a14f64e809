// The data file layer on POSIX systems: descriptors, advisory locks and file types.
#include "base/failure.h"
#include "refdata/datafile.h"
#include "refdata/linereader.h"
#include "refdata/loader.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"

#include "datafile_testutil.h"
#include "failuremessage.h"
#include "memorysource.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dravel;
using test::OpenFailure;
namespace fs = std::filesystem;

namespace {

// Ends the whole test program when a test outlives its time, so an open or a read that blocks
// fails the test instead of hanging the suite.
class Deadline {
public:
    explicit Deadline(unsigned seconds) { alarm(seconds); }
    ~Deadline() { alarm(0); }
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;
};

TEST(DataFilePath, ABackslashIsAnOrdinaryByte)
{
    EXPECT_EQ(DataFilePathFor("/opt/a\\b/prog"), "/opt/a\\b/dravel.dat");
    EXPECT_EQ(DataFilePathFor("a\\prog"), "dravel.dat");
}

TEST(DataFilePath, FollowsSymlinksToTheRealProgram)
{
    // data_path_probe prints the data file path it computes for itself.
    const fs::path probe = fs::canonical(fs::path(PROBE_PATH));
    test::TempDir dir;
    const fs::path link = dir.path() / "bin" / "dravel";
    fs::create_directories(link.parent_path());
    fs::create_symlink(probe, link);
    FILE *out = popen(link.c_str(), "r");
    ASSERT_NE(out, nullptr);
    char buffer[4096] = {};
    const std::size_t n = fread(buffer, 1, sizeof buffer - 1, out);
    pclose(out);
    EXPECT_EQ(std::string(buffer, n), (probe.parent_path() / "dravel.dat").string());
}

// A file of 16 GiB (sparse, so it takes no disk) opens on every system, 32-bit ones too. Its size
// is whole where the address space can hold it; where it cannot, asking for it fails as memory
// running out does, and so does the whole-file splitter, rather than reading a part of the file.
TEST(DataFile, ASizeBeyondTheAddressSpaceIsOutOfMemory)
{
    test::TempDir dir;
    const std::string path = dir.write("dravel.dat", "h\r\n.C\r\n");
    constexpr std::uintmax_t Huge = std::uintmax_t{16} << 30;
    fs::resize_file(path, Huge);
    DataFile file(path);
    if (sizeof(std::size_t) >= sizeof(Huge)) {
        EXPECT_EQ(file.Size(), Huge);
    } else {
        EXPECT_THROW((void)file.Size(), std::bad_alloc);
        RawLines lines = test::LinesOf("old\r\n");
        EXPECT_THROW(ReloadRawLines(lines, path), std::bad_alloc);
        EXPECT_EQ(lines.Count(), 0u);
    }
}

TEST(DataFileErrors, ADirectoryIsRefusedWithTheErrorOfReadingIt)
{
    test::TempDir dir;
    fs::create_directory(dir.path() / "dravel.dat");
    ReferenceTree tree;
    EXPECT_EQ(test::FailureMessage([&] { LoadTree(tree, dir.file("dravel.dat")); }),
              "I/O error " + std::to_string(EISDIR));
    EXPECT_TRUE(tree.Empty());
}

TEST(DataFileErrors, ExclusiveLockOfAWriterKeepsReadersOut)
{
    test::TempDir dir;
    const std::string path = dir.write("dravel.dat", "h\r\n");
    const int writer = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    EXPECT_EQ(OpenFailure(path), "I/O error " + std::to_string(EWOULDBLOCK));
    ::flock(writer, LOCK_UN);

    // While a reader has it open, other readers get in and a writer's lock does not.
    DataFile reader(path);
    EXPECT_EQ(OpenFailure(path), "(opened)");
    EXPECT_NE(::flock(writer, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::close(writer);
}

TEST(DataFileErrors, NoReadPermission)
{
    test::TempDir dir;
    const std::string path = dir.write("dravel.dat", "h\r\n");
    fs::permissions(dir.path(), fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(path, fs::perms::none);
    // Root reads any file, so as root the readers run as nobody in a child.
    const std::string messages = test::RunInChild([&] {
        if (geteuid() == 0 && setuid(65534) != 0)
            return std::string("(no setuid)");
        RawLines lines;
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
        if (write(pipeFds[1], message.data(), message.size()) < 0)
            _exit(2);
        _exit(0);
    }
    close(pipeFds[1]);
    char buffer[256] = {};
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "Too many open files");
}

// dravel.dat may be anything the file system can name. What is not a regular file is refused
// at once, by both readers, without waiting for a writer or reading without end.
TEST(DataFileErrors, OnlyARegularFileIsRead)
{
    const Deadline deadline(10);
    test::TempDir dir;
    const std::string path = dir.file("dravel.dat");
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = dir.file("socket");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);

    struct Case {
        std::string target;
        std::string message;
    };
    // A socket cannot be opened at all (ENXIO); the rest open without blocking and are refused.
    const Case cases[] = {
        {fifo, "File access denied"},
        {"/dev/zero", "File access denied"},
        {socketPath, "I/O error " + std::to_string(ENXIO)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        fs::remove(path);
        fs::create_symlink(c.target, path);

        ReferenceTree tree;
        EXPECT_EQ(test::FailureMessage([&] { LoadTree(tree, path); }), c.message)
            << "the tree reader";
        EXPECT_TRUE(tree.Empty());

        RawLines lines = test::LinesOf("old\r\n");
        EXPECT_EQ(test::FailureMessage([&] { ReloadRawLines(lines, path); }),
                  "Cannot open file " + path)
            << "the whole-file splitter";
        EXPECT_EQ(lines.Count(), 0u);
    }
    ::close(sock);

    // A symlink to a regular file is read as usual.
    fs::remove(path);
    fs::create_symlink(dir.write("real", "h\r\n.C\r\nf(x)|d\r\n"), path);
    ReferenceTree tree;
    LoadTree(tree, path);
    EXPECT_EQ(tree.Count(), 3);
    DataFile file(path);
    EXPECT_EQ(file.Size(), 15u);
}

} // namespace
