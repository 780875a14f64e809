/*
 * Checks the wording of file errors, number by number, for both sources. Each test runs a table of
 * cases through one function, which needs no real file and no particular system.
 */
#include "base/fileerror.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using namespace dravel;

namespace {

TEST(FileErrorMessage, FromTheCLibrarysErrorNumber)
{
    struct Case {
        int error;
        bool directoryExists;
        std::string expected;
    };
    // The first two rows differ only in the directory flag, which alone changes the message. EIO
    // and EISDIR build their expected text from the constant, since its number depends on the
    // system.
    const Case cases[] = {
        {ENOENT, true, "File not found"},
        {ENOENT, false, "Invalid filename"},
        {ENOTDIR, true, "Invalid filename"},
        {EMFILE, true, "Too many open files"},
        {ENFILE, true, "Too many open files"},
        {EACCES, true, "File access denied"},
        {EPERM, true, "File access denied"},
        {EIO, true, "I/O error " + std::to_string(EIO)},
        {EISDIR, true, "I/O error " + std::to_string(EISDIR)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PosixFileErrorMessage(c.error, c.directoryExists), c.expected)
            << c.error << (c.directoryExists ? "" : " without its directory");
}

TEST(FileErrorMessage, FromAWindowsErrorNumber)
{
    struct Case {
        unsigned long error;
        std::string expected;
    };
    // Covers each number with its own wording, neighbours on both sides, and the largest 32-bit
    // value, which must not come out negative.
    const Case cases[] = {
        {2, "File not found"},      {3, "Invalid filename"},
        {4, "Too many open files"}, {5, "File access denied"},
        {0, "I/O error 0"},         {1, "I/O error 1"},
        {6, "I/O error 6"},         {32, "I/O error 32"},
        {33, "I/O error 33"},       {4294967295UL, "I/O error 4294967295"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowsFileErrorMessage(c.error), c.expected) << c.error;
}

} // namespace
