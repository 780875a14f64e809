// What the data file layer does alike on every system; datafile_posix_test.cpp and
// datafile_windows_test.cpp hold what each system does in its own way.
#include "base/failure.h"
#include "refdata/datafile.h"
#include "refdata/linereader.h"

#include "datafile_testutil.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace dravel;
using test::OpenFailure;
namespace fs = std::filesystem;

namespace {

TEST(DataFilePath, IsTheExecutablesDirectoryWithTheFileName)
{
    struct Case {
        std::string_view exe;
        std::string_view expected;
    };
    // The directory part stays as given, dots and spaces included; prog has no slash, so the bare
    // file name comes back.
    constexpr Case cases[] = {
        {"/usr/lib/dravel/dravel", "/usr/lib/dravel/dravel.dat"},
        {"/dravel", "/dravel.dat"},
        {"/a b/c.d/prog", "/a b/c.d/dravel.dat"},
        {"prog", "dravel.dat"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DataFilePathFor(c.exe), c.expected);
}

TEST(DataFileErrors, MessagesOfAMissingFileOrDirectory)
{
    test::TempDir dir;
    const std::string plain = dir.write("plain", "x");
    // Only a missing last component is "File not found"; a missing directory and a plain file used
    // as one share a message.
    EXPECT_EQ(OpenFailure(dir.file("dravel.dat")), "File not found");
    EXPECT_EQ(OpenFailure(dir.file("missing/dravel.dat")), "Invalid filename");
    EXPECT_EQ(OpenFailure((fs::path(plain) / "dravel.dat").string()), "Invalid filename");
    EXPECT_EQ(OpenFailure(plain), "(opened)");
}

TEST(DataFile, ReadsAllBytesAndKnowsItsSize)
{
    test::TempDir dir;
    // Nine bytes written out plus the literal's terminating NUL make 10. The literal is split
    // because the e would continue the hex escape.
    const std::string bytes("h\r\n\0\x1a\xff"
                            "end",
                            10);
    DataFile file(dir.write("dravel.dat", bytes));
    EXPECT_EQ(file.Size(), bytes.size());
    // The final read, which returns 0, still asks for 3 bytes at offset 10, so the buffer must
    // hold 13; it has 14.
    std::string got(bytes.size() + 4, '?');
    std::size_t n = 0;
    while (const std::size_t step = file.Read(got.data() + n, 3))
        n += step;
    got.resize(n);
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(file.Read(got.data(), 1), 0u);
    EXPECT_NO_THROW(file.Close());
}

} // namespace
