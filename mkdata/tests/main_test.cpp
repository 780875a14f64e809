// The program dravel-mkdata as a user starts it: its options, its messages and exit codes, and
// the file it leaves.
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// What one run left behind. status is -1 when the shell did not exit normally, and out stays empty
// when the caller sent the standard output to a file of its own.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, so a comparison with "" passes for a missing
// file as well as for an empty one.
std::string Contents(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Runs the program with arguments (quoted for the shell already) and the given standard output.
Outcome Start(const dravel::test::TempDir &dir, const std::string &arguments,
              const std::string &stdoutFile = "")
{
    const std::string out = stdoutFile.empty() ? dir.file("stdout") : stdoutFile;
    // The arguments go in unquoted so that one string can carry several options. The paths stand
    // in single quotes, so none of them may hold a single quote.
    const std::string command = std::string("'") + MKDATA + "' " + arguments + " >'" + out +
                                "' 2>'" + dir.file("stderr") + "'";
    // system returns a wait status rather than the exit code: on Linux an exit with 2 comes back
    // as 512, from which WEXITSTATUS takes the 2.
    const int status = std::system(command.c_str());
    // A file named by the caller is not read back. For /dev/full this matters, as reading it gives
    // zero bytes without end.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            stdoutFile.empty() ? Contents(out) : std::string(), Contents(dir.file("stderr"))};
}

class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir.path() / "man/man3");
        // .BI joins its arguments without spaces while alternating fonts, so this last line reads
        // "int one(int x);".
        dir.write("man/man3/one.3", ".TH ONE 3\n.SH NAME\none \\- the first\n.SH SYNOPSIS\n"
                                    ".nf\n.B #include <one.h>\n.BI \"int one(int \" x );\n");
        dir.write("man/man3/broken.3", ".TH BROKEN 3\n.SH SYNOPSIS\n");
    }
    std::string Man() const { return "'" + dir.file("man") + "'"; }

    dravel::test::TempDir dir{"dravel-mkdata"};
};

constexpr char Expected[] = "2.0 Manual pages, sections 2 and 3, 1 verb\r\n.one\u2024h\r\n"
                            "one(int x) -> int|the first\r\nEOF\r\n";

TEST_F(Program, WritesTheDataToTheStandardOutputOrAFile)
{
    const Outcome run = Start(dir, Man());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Expected);
    const std::string skipped =
        "dravel-mkdata: skipped " + dir.file("man/man3/broken.3") + ": no NAME section\n";
    EXPECT_EQ(run.err,
              skipped + "dravel-mkdata: 1 pages read, 1 skipped; 1 verbs in 1 categories\n");

    dir.write("old.dat", "old");
    const Outcome toFile = Start(dir, "-o '" + dir.file("old.dat") + "' --sections=3 " + Man());
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(Contents(dir.file("old.dat")),
              "2.0 Manual pages, section 3, 1 verb\r\n.one\u2024h\r\none(int x) -> int|the "
              "first\r\nEOF\r\n");
    EXPECT_EQ(toFile.err, skipped +
                              "dravel-mkdata: 1 pages read, 1 skipped; 1 verbs in 1 "
                              "categories written to " +
                              dir.file("old.dat") + "\n");
}

TEST_F(Program, FailuresSayWhyExitNonZeroAndLeaveTheOldFile)
{
    dir.write("old.dat", "old");
    const std::string old = "'" + dir.file("old.dat") + "'";
    // An unknown option exits with 2, the other failures with 1. Only the case with the unwritable
    // output file reports broken.3 first, because it fails after the pages are read; the others
    // stop before that.
    const struct {
        std::string arguments;
        int status;
        std::string message;
    } cases[] = {
        {"-o " + old + " '" + dir.file("none") + "'", 1,
         "dravel-mkdata: cannot read directory " + dir.file("none") +
             ": No such file or directory\n"},
        {"-o " + old + " -s 7 " + Man(), 1,
         "dravel-mkdata: no manual pages of section 7 in " + dir.file("man") + "\n"},
        {"-o '" + dir.file("no/such.dat") + "' " + Man(), 1,
         "dravel-mkdata: skipped " + dir.file("man/man3/broken.3") +
             ": no NAME section\ndravel-mkdata: cannot write " + dir.file("no/such.dat") +
             ": No such file or directory\n"},
        {"--frobnicate", 2,
         "dravel-mkdata: unknown option '--frobnicate'\nTry 'dravel-mkdata --help' for more "
         "information.\n"},
        {"-o", 1, "dravel-mkdata: option '-o' needs a value\n"},
        {"--sections=,", 1, "dravel-mkdata: no section given\n"},
    };
    for (const auto &c : cases) {
        const Outcome run = Start(dir, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_EQ(run.err, c.message) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
        // Checked for the cases that do not name old.dat too, so each run starts from the same old
        // file.
        EXPECT_EQ(Contents(dir.file("old.dat")), "old") << c.arguments;
    }
    // /dev/full can be opened but refuses every write with "No space left on device", so the
    // failure shows up only when the data is written or flushed. The message is searched for
    // rather than compared whole, which leaves room for the report on broken.3.
    const Outcome full = Start(dir, Man(), "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("dravel-mkdata: cannot write the standard output: No space left on "
                            "device\n"),
              std::string::npos)
        << full.err;
}

TEST_F(Program, HelpAndVersion)
{
    const Outcome help = Start(dir, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: dravel-mkdata [OPTION]... [DIRECTORY]...\n"),
              std::string::npos);
    EXPECT_NE(help.out.find("sudo dravel-mkdata -o /etc/dravel/dravel.dat"), std::string::npos);
    EXPECT_EQ(Start(dir, "-h").out, help.out);
    const Outcome version = Start(dir, "--version");
    EXPECT_EQ(version.status, 0);
    // VERSION is joined to its neighbours at compile time, so it must be defined as a string
    // literal.
    EXPECT_EQ(version.out, "dravel-mkdata (Dravel) " VERSION "\n");
    EXPECT_EQ(version.err, "");
}

} // namespace
