// The settings store's INI file: where it is, which file it reads, and how a save replaces it.
// What the file's text means and how a save edits it is inifile_test.cpp's.
#include "settings/placement.h"
#include "settings/store.h"

#include "failuremessage.h"
#include "settingsdir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

using namespace dravel;

namespace {

using test::SettingsDir;
using test::StoreCase;
using test::UnwritableDir;

// --- reading values -------------------------------------------------------------------------

TEST_F(SettingsDir, AbsentValuesGiveTheDefault)
{
    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile ? "file with other values" : "no file");
        if (withFile)
            WriteConf("[General]\nOther=1\n[Window]\nMF_Width=640\nMF_Maximized=1\n");
        const SettingsStore store;
        EXPECT_EQ(store.ReadInteger("MF_Width", 300), 300);
        EXPECT_EQ(store.ReadInteger("MF_Width", -7), -7);
        EXPECT_FALSE(store.ReadFlag("MF_Maximized", false));
        EXPECT_TRUE(store.ReadFlag("MF_Maximized", true));
    }
}

struct IntegerTextCase {
    const char *line;
    int value;
};

void PrintTo(const IntegerTextCase &c, std::ostream *out)
{
    *out << c.line;
}

using IntegerText = StoreCase<IntegerTextCase>;

TEST_P(IntegerText, ReadsAsTheTextConverts)
{
    WriteConf(std::string("[General]\n") + GetParam().line + "\n");
    EXPECT_EQ(SettingsStore().ReadInteger("MF_Width", 300), GetParam().value);
}

// How the file's own syntax reaches the conversion: blanks survive only inside quotes, a quoted
// comma is part of one text rather than a list, and escapes put a NUL or a tab into the text.
INSTANTIATE_TEST_SUITE_P(
    , IntegerText,
    testing::Values(IntegerTextCase{"MF_Width=640", 640}, IntegerTextCase{"MF_Width=$280", 640},
                    IntegerTextCase{"MF_Width=-8", -8}, IntegerTextCase{"MF_Width=\" 640\"", 640},
                    IntegerTextCase{"MF_Width=\"640 \"", 300},
                    IntegerTextCase{"MF_Width=640\\0abc", 640},
                    IntegerTextCase{"MF_Width=\"\\t640\"", 300}, IntegerTextCase{"MF_Width=", 300},
                    IntegerTextCase{"MF_Width=\"1, 2\"", 300}, IntegerTextCase{"MF_Width=abc", 300},
                    IntegerTextCase{"MF_Width=@@ByteArray(640)", 300},
                    // present with no data, of another type
                    IntegerTextCase{"MF_Width=@ByteArray()", 300},
                    IntegerTextCase{"MF_Width=@Invalid()", 300}));

struct FlagTextCase {
    const char *text;
    bool defaultValue;
    bool value;
};

void PrintTo(const FlagTextCase &c, std::ostream *out)
{
    *out << "\"" << c.text << "\" default " << c.defaultValue;
}

using FlagText = StoreCase<FlagTextCase>;

TEST_P(FlagText, IsTrueWhenTheIntegerIsNotZero)
{
    WriteConf(std::string("[General]\nMF_Maximized=") + GetParam().text + "\n");
    EXPECT_EQ(SettingsStore().ReadFlag("MF_Maximized", GetParam().defaultValue), GetParam().value);
}

// The stored text and the default reach the flag rule, whose own cases are StoredFlag's.
INSTANTIATE_TEST_SUITE_P(, FlagText,
                         testing::Values(FlagTextCase{"1", false, true},
                                         FlagTextCase{"0", true, false},
                                         FlagTextCase{"yes", false, false},
                                         FlagTextCase{"yes", true, true},
                                         FlagTextCase{"", true, true}));

using WrongType = StoreCase<const char *>;

TEST_P(WrongType, FailsNamingTheValue)
{
    WriteConf(std::string("[General]\nMF_Width=") + GetParam() + "\n");
    const SettingsStore store;
    EXPECT_EQ(test::FailureMessage([&] { store.ReadInteger("MF_Width", 300); }),
              "Invalid data type for 'MF_Width'");
}

// Everything with data that is not one text (a list, raw bytes, Qt's stream form of a date, a
// rectangle, a size); a byte array of one NUL byte is not empty.
INSTANTIATE_TEST_SUITE_P(, WrongType,
                         testing::Values("1, 2", "640,", "@ByteArray(640)", "@ByteArray(\\0)",
                                         R"(@Variant(\0\0\0\xe\0%\x8a\x98))", "@Rect(1 2 3 4)",
                                         "@Size(640 480)"));

TEST_F(SettingsDir, FailedWriteLeavesTheFileAsItWas)
{
    const std::string before = "[General]\nMF_Width=111\nMF_Top=5\n";
    WriteConf(before);
    {
        const UnwritableDir locked(StoreDir());
        if (!locked.IsSet())
            GTEST_SKIP() << "this file system cannot make a directory unwritable for root";
        SettingsStore store;
        store.WriteInteger("MF_Width", 640);
        store.WriteInteger("MF_Height", 480);
        EXPECT_EQ(test::FailureMessage([&] { store.Commit(); }),
                  "Failed to set data for 'MF_Width'");
    }
    EXPECT_EQ(ReadConf(), before);
}

// Where the settings are, by the two variables that name a directory (nullptr: unset). Without
// either, the user's home comes from the password database.
TEST(SettingsLocation, FollowsTheEnvironmentElseThePasswordDatabase)
{
    const passwd *user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const std::string home = user->pw_dir;
    struct Case {
        const char *home;
        const char *configHome;
        std::string file;
    };
    const Case cases[] = {
        {nullptr, nullptr, home + "/.config/Pennick/Dravel.conf"},
        {"", "", home + "/.config/Pennick/Dravel.conf"},
        {"/tmp/dravel-home", nullptr, "/tmp/dravel-home/.config/Pennick/Dravel.conf"},
        {"/tmp/dravel-home/", nullptr, "/tmp/dravel-home/.config/Pennick/Dravel.conf"},
        {nullptr, "/tmp/dravel-config", "/tmp/dravel-config/Pennick/Dravel.conf"},
        {"/tmp/dravel-home", "/tmp/dravel-config", "/tmp/dravel-config/Pennick/Dravel.conf"},
        {nullptr, "/tmp//dravel-config/./x/..", "/tmp/dravel-config/Pennick/Dravel.conf"},
    };
    for (const Case &c : cases) {
        for (const auto &[name, value] :
             {std::pair{"HOME", c.home}, {"XDG_CONFIG_HOME", c.configHome}})
            value ? ::setenv(name, value, 1) : ::unsetenv(name);
        EXPECT_EQ(SettingsStore::DravelPlace(), c.file)
            << "HOME=" << (c.home ? c.home : "(unset)")
            << " XDG_CONFIG_HOME=" << (c.configHome ? c.configHome : "(unset)");
    }
}

// Only Dravel's own file is read: not the organisation's file beside it, nor the system's
// configuration directories, whatever they hold.
TEST_F(SettingsDir, ReadsOnlyItsOwnFile)
{
    const QTemporaryDir system;
    ASSERT_TRUE(system.isValid());
    ::setenv("XDG_CONFIG_DIRS", system.path().toLocal8Bit().constData(), 1);
    const std::string bad = "[General]\nMF_Width=@ByteArray(640)\nMF_Maximized=1\n";
    const std::filesystem::path systemDir = system.path().toStdString();
    std::filesystem::create_directories(systemDir / "Pennick");
    for (const std::filesystem::path &file :
         {StoreDir().parent_path() / "Pennick.conf", systemDir / "Pennick.conf",
          systemDir / "Pennick" / "Dravel.conf"})
        std::ofstream(file, std::ios::binary) << bad;
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "own file present" : "no own file");
        if (own)
            WriteConf("[General]\nMF_Height=480\n");
        const SettingsStore store;
        EXPECT_EQ(store.ReadInteger("MF_Width", 300), 300);
        EXPECT_FALSE(store.ReadFlag("MF_Maximized", false));
        EXPECT_EQ(store.ReadInteger("MF_Height", 380), own ? 480 : 380);
    }
}

// --- saving -----------------------------------------------------------------------------------

// The new file takes the old one's place whole: its permissions stay, and a link is written
// through to the file it leads to, the link itself left a link.
TEST_F(SettingsDir, SaveReplacesTheFileItselfKeepingItsPermissions)
{
    WriteConf("[General]\nOther=1\n");
    const std::filesystem::path real = dir_.path().toStdString() + "/dotfiles/dravel.conf";
    std::filesystem::create_directories(real.parent_path());
    std::filesystem::rename(ConfPath(), real);
    std::filesystem::create_symlink("../dotfiles/dravel.conf", ConfPath());
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);

    SettingsStore store;
    store.WriteInteger("MF_Width", 640);
    store.Commit();
    EXPECT_TRUE(std::filesystem::is_symlink(ConfPath()));
    EXPECT_EQ(ReadConf(), "[General]\nMF_Width=640\nOther=1\n");
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(real.parent_path()),
                            std::filesystem::directory_iterator()),
              1);

    // A new file is readable by everyone, as the settings were before.
    std::filesystem::remove(ConfPath());
    SettingsStore fresh;
    fresh.WriteInteger("MF_Width", 640);
    fresh.Commit();
    ASSERT_EQ(::stat(ConfPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0644, 0644u);
}

// What is in the file's place is left as it is when it is no file that can be replaced.
TEST_F(SettingsDir, SaveOverWhatIsNoFileFails)
{
    std::filesystem::create_directories(ConfPath());
    SettingsStore store;
    store.WriteInteger("MF_Width", 640);
    EXPECT_EQ(test::FailureMessage([&] { store.Commit(); }), "Failed to set data for 'MF_Width'");
    EXPECT_TRUE(std::filesystem::is_directory(ConfPath()));
    EXPECT_EQ(SettingsStore().ReadInteger("MF_Width", 300), 300);
}

// A save never waits long on a lock: not on one that another program holds on the settings
// directory, not on Dravel's own lock held by someone else (in either mode), nor when that lock
// cannot be taken at all. It saves, within the probe's generous bound that only guards against a
// hang.
TEST_F(SettingsDir, SaveDoesNotWaitForALockThatStaysHeld)
{
    struct Case {
        const char *what;
        std::function<int(const std::filesystem::path &dir)> hold; // the descriptor kept open
    };
    const auto lockOf = [](const std::filesystem::path &path, int flags, int mode) {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0) << path;
        EXPECT_EQ(::flock(fd, mode | LOCK_NB), 0) << path;
        return fd;
    };
    const Case cases[] = {
        {"the directory, shared", [&](const auto &dir) { return lockOf(dir, O_RDONLY, LOCK_SH); }},
        {"the directory, exclusive",
         [&](const auto &dir) { return lockOf(dir, O_RDONLY, LOCK_EX); }},
        {"the lock file, shared",
         [&](const auto &dir) {
             return lockOf(dir / "Dravel.conf.lock", O_RDWR | O_CREAT, LOCK_SH);
         }},
        {"the lock file, exclusive",
         [&](const auto &dir) {
             return lockOf(dir / "Dravel.conf.lock", O_RDWR | O_CREAT, LOCK_EX);
         }},
        {"a directory in the lock file's place",
         [](const auto &dir) {
             std::filesystem::create_directory(dir / "Dravel.conf.lock");
             return -1;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(StoreDir());
        WriteConf("[General]\nOther=kept\n");
        const int held = c.hold(StoreDir());
        QProcess probe;
        probe.start(QStringLiteral(SAVE_PROBE),
                    {dir_.path(), QStringLiteral("7"), QStringLiteral("1")});
        EXPECT_TRUE(probe.waitForFinished(60000));
        EXPECT_EQ(probe.exitCode(), 0);
        EXPECT_EQ(SortedConf(), (std::vector<std::string>{
                                    "[General]", "MF_Height=2007", "MF_Left=4007", "MF_Maximized=1",
                                    "MF_Top=3007", "MF_Width=1007", "Other=kept"}));
        if (held >= 0)
            ::close(held);
    }
}

// A save removes the temporary files of saves killed before they finished, and nothing else:
// not the file of a save still writing (which holds a lock on it), nor a file of any other name.
TEST_F(SettingsDir, SaveRemovesOnlyTheLeftoversOfKilledSaves)
{
    WriteConf("[General]\n");
    const std::vector<std::string> leftovers{"Dravel.conf.AbCdEf", "Dravel.conf.xYzzYx"};
    const std::vector<std::string> kept{
        "Dravel.conf.GhIjKl", // being written
        "Dravel.conf.backup", // the user's, as people name files
        "Dravel.conf.Backup",  "Dravel.conf.BACKUP", "Dravel.conf.AbCdE1",
        "Dravel.conf.AbCdEfG", "Dravel.conf.AbCdE",  "Other.conf.AbCdEf",
        "Dravel.conf.lock",    "Dravel.ini.AbCdEf",  "Dravel.conf.MnOpQr", // a directory
    };
    for (const std::string &name : leftovers)
        std::ofstream(StoreDir() / name) << "[General]\nMF_Width=1\n";
    for (const std::string &name : kept)
        if (name.ends_with("MnOpQr"))
            std::filesystem::create_directory(StoreDir() / name);
        else
            std::ofstream(StoreDir() / name) << "mine\n";
    const int writing = ::open((StoreDir() / kept.front()).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writing, 0);
    ASSERT_EQ(::flock(writing, LOCK_EX), 0);

    SettingsStore store;
    store.WriteInteger("MF_Width", 640);
    store.Commit();
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(StoreDir()))
        names.push_back(entry.path().filename().string());
    std::vector<std::string> expected = kept;
    expected.push_back("Dravel.conf");
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    ::close(writing);
}

} // namespace
