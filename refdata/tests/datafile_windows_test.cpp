// The data file layer on Windows: share modes, Windows' own error numbers and paths.
//
// The POSIX tests' counterparts: a writer holding the file (there an exclusive lock, here a
// sharing violation), a directory given as the file (here access denied), the program's own
// path (there through a symlink, which needs privileges on Windows; here through a long path).
// Two POSIX tests have none. Descriptor exhaustion: Windows sets a process no handle limit that
// a test could lower, so "Too many open files" cannot be provoked. A FIFO, a socket or a device
// named dravel.dat: Windows' file system cannot hold one beside the program.
#include "base/failure.h"
#include "refdata/datafile.h"
#include "refdata/linereader.h"
#include "refdata/loader.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"

#include "datafile_testutil.h"
#include "failuremessage.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace dravel;
using test::OpenFailure;
namespace fs = std::filesystem;

namespace {

// A handle that another program could hold on the file, closed at the end of its scope.
class Holder {
public:
    Holder(const std::string &path, DWORD access, DWORD share)
        : handle_(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)),
          error_(GetLastError())
    {
    }
    ~Holder()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    DWORD Error() const { return error_; }

private:
    HANDLE handle_;
    DWORD error_;
};

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

TEST(DataFilePath, BothSlashesSeparateDirectories)
{
    struct Case {
        std::string_view exe;
        std::string_view expected;
    };
    constexpr Case cases[] = {
        {"C:\\Program Files\\Dravel\\dravel.exe", "C:\\Program Files\\Dravel\\dravel.dat"},
        {"C:\\dravel.exe", "C:\\dravel.dat"},
        {"C:/tools/dravel.exe", "C:/tools/dravel.dat"},
        {"C:\\a/b\\dravel.exe", "C:\\a/b\\dravel.dat"},
        {"C:/a\\b/dravel.exe", "C:/a\\b/dravel.dat"},
        {"\\\\server\\share\\dravel.exe", "\\\\server\\share\\dravel.dat"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DataFilePathFor(c.exe), c.expected);
}

// The probe, copied into a directory of a short path and one of a path close to MAX_PATH, prints
// the data file path it computes for itself.
TEST(DataFilePath, IsBesideTheProgramHoweverLongItsPath)
{
    test::TempDir dir;
    fs::path deep = fs::absolute(dir.path());
    while (deep.string().size() < MAX_PATH - 60)
        deep /= std::string(20, 'd');
    for (const fs::path &where : {fs::absolute(dir.path()), deep}) {
        SCOPED_TRACE(where.string());
        fs::create_directories(where);
        const fs::path probe = where / "probe.exe";
        fs::copy_file(fs::path(PROBE_PATH), probe);
        FILE *out = _popen(("\"" + probe.string() + "\"").c_str(), "rb");
        ASSERT_NE(out, nullptr);
        char buffer[4096] = {};
        const std::size_t n = fread(buffer, 1, sizeof buffer - 1, out);
        _pclose(out);
        EXPECT_EQ(std::string(buffer, n), (where / "dravel.dat").string());
    }
}

// Runs the probe at where, a path that may hold any character, and returns what it prints.
std::string ProbeOutput(const fs::path &where)
{
    const fs::path probe = where / "probe.exe";
    fs::copy_file(fs::path(PROBE_PATH), probe);
    FILE *out = _wpopen((L"\"" + probe.wstring() + L"\"").c_str(), L"rb");
    if (!out)
        return "(not started)";
    char buffer[4096] = {};
    const std::size_t n = fread(buffer, 1, sizeof buffer - 1, out);
    _pclose(out);
    return std::string(buffer, n);
}

std::string Utf8(const fs::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Folders named outside the ANSI code page: the program finds the file beside itself, and both
// readers open it. Its path reaches Dravel as UTF-8.
TEST(DataFilePath, IsBesideTheProgramInAFolderOfAnyName)
{
    for (const wchar_t *name :
         {L"\u0414\u0440\u0430\u0432\u0435\u043b", L"\u8f9e\u66f8", L"caf\u00e9 \U0001F4D6"}) {
        test::TempDir dir;
        const fs::path where = fs::absolute(dir.path()) / name;
        SCOPED_TRACE(Utf8(where));
        fs::create_directory(where);
        const std::string path = ProbeOutput(where);
        EXPECT_EQ(path, Utf8(where / "dravel.dat"));
        std::ofstream(where / "dravel.dat", std::ios::binary) << "h\r\n.C\r\nf(x)|d\r\n";
        ReferenceTree tree;
        LoadTree(tree, path);
        EXPECT_EQ(tree.Count(), 3);
        RawLines lines;
        ReloadRawLines(lines, path);
        EXPECT_EQ(lines.Count(), 3u);
    }
}

// A path that is not UTF-8 names no file: the open fails as Windows fails an invalid name.
TEST(DataFileErrors, APathThatIsNotUtf8IsAnInvalidName)
{
    test::TempDir dir;
    const std::string path = fs::absolute(dir.path()).string() + "\\caf\xe9.dat";
    EXPECT_EQ(OpenFailure(path), "I/O error 123");
    RawLines lines;
    EXPECT_EQ(test::FailureMessage([&] { ReloadRawLines(lines, path); }),
              "Cannot open file " + path);
}

TEST(DataFileErrors, ADirectoryIsAccessDenied)
{
    test::TempDir dir;
    fs::create_directory(dir.path() / "dravel.dat");
    EXPECT_EQ(OpenFailure(dir.file("dravel.dat")), "File access denied");
}

// A writer holding the file keeps both readers out with a sharing violation, whatever it shares.
TEST(DataFileErrors, AWriterHoldingTheFileKeepsReadersOut)
{
    test::TempDir dir;
    const std::string path = dir.write("dravel.dat", "h\r\n.C\r\nf(x)|d\r\n");
    {
        const Holder writer(path, GENERIC_WRITE, ShareAll);
        ASSERT_TRUE(writer.IsOpen()) << writer.Error();
        ReferenceTree tree;
        EXPECT_EQ(test::FailureMessage([&] { LoadTree(tree, path); }), "I/O error 32")
            << "the tree reader";
        RawLines lines;
        EXPECT_EQ(test::FailureMessage([&] { ReloadRawLines(lines, path); }),
                  "Cannot open file " + path)
            << "the whole-file splitter";
    }
    EXPECT_EQ(OpenFailure(path), "(opened)");
}

// While a reader has the file open, other readers get in and writers do not.
TEST(DataFileErrors, AnOpenReaderSharesWithReadersOnly)
{
    test::TempDir dir;
    const std::string path = dir.write("dravel.dat", "h\r\n");
    DataFile reader(path);
    EXPECT_EQ(OpenFailure(path), "(opened)");
    EXPECT_TRUE(Holder(path, GENERIC_READ, ShareAll).IsOpen());
    const Holder writer(path, GENERIC_WRITE, ShareAll);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(writer.Error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    reader.Close();
    EXPECT_TRUE(Holder(path, GENERIC_WRITE, ShareAll).IsOpen());
}

} // namespace
