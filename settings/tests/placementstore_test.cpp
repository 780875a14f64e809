/*
 * Runs PlacementStore on settings files whose raw text the tests write themselves, and compares
 * what it reads, or the message it fails with, to a table. The parameterised suites each put one
 * stored text into a file, open a store on it and read one value back. The save test queues values
 * and expects the failure from Commit, not from the writes. The location test starts a separate
 * program for each combination of environment variables, so that each begins with exactly the
 * environment under test.
 */
#include "settings/placement.h"
#include "settings/placementstore.h"

#include "failuremessage.h"
#include "settingsdir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace dravel;

namespace {

using test::ImmutableDir;
using test::SettingsDir;
using test::StoreCase;

// --- reading values -------------------------------------------------------------------------

TEST_F(SettingsDir, AbsentValuesGiveTheDefault)
{
    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile ? "file with other values" : "no file");
        // MF_Width and MF_Maximized stand under [Window] here, so both passes must give the
        // defaults: a name counts only in its own group.
        if (withFile)
            WriteConf("[General]\nOther=1\n[Window]\nMF_Width=640\nMF_Maximized=1\n");
        const PlacementStore store;
        EXPECT_EQ(store.ReadInteger("MF_Width", 300), 300);
        EXPECT_EQ(store.ReadInteger("MF_Width", -7), -7);
        // Asking with both defaults rules out a store that gives one fixed answer for an absent
        // flag.
        EXPECT_FALSE(store.ReadFlag("MF_Maximized", false));
        EXPECT_TRUE(store.ReadFlag("MF_Maximized", true));
    }
}

// One line of the file and the integer it must give when read with the default 300. An expected
// 300 therefore means that the text was refused: "$280" is hexadecimal, 2 * 256 + 8 * 16 = 640,
// while "640 " with its trailing blank falls back to 300.
struct IntegerTextCase {
    const char *line;
    int value;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const IntegerTextCase &c, std::ostream *out)
{
    *out << c.line;
}

using IntegerText = StoreCase<IntegerTextCase>;

TEST_P(IntegerText, ReadsAsTheTextConverts)
{
    WriteConf(std::string("[General]\n") + GetParam().line + "\n");
    EXPECT_EQ(PlacementStore().ReadInteger("MF_Width", 300), GetParam().value);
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

// "yes" is listed with both defaults because text that is no number must give back whichever
// default was passed.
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
    EXPECT_EQ(PlacementStore().ReadFlag("MF_Maximized", GetParam().defaultValue), GetParam().value);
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
    const PlacementStore store;
    // The store is built outside the lambda, so the failure has to come from the read itself.
    EXPECT_EQ(test::FailureMessage([&] { store.ReadInteger("MF_Width", 300); }),
              "Invalid data type for 'MF_Width'");
}

// Everything with data that QSettings reads back as something other than one text; a byte
// array of one NUL byte is not empty.
INSTANTIATE_TEST_SUITE_P(, WrongType,
                         testing::Values("1, 2", "640,", "@ByteArray(640)", "@ByteArray(\\0)",
                                         R"(@Variant(\0\0\0\xe\0%\x8a\x98))", "@Rect(1 2 3 4)",
                                         "@Size(640 480)"));

TEST_F(SettingsDir, FailedWriteLeavesTheFileAsItWas)
{
    const std::string before = "[General]\nMF_Width=111\nMF_Top=5\n";
    WriteConf(before);
    {
        // An immutable directory refuses new, renamed and removed entries even to root, whom plain
        // permissions would not stop. The inner block ends the lock's life before the file is read
        // back.
        const ImmutableDir locked(StoreDir());
        if (!locked.IsSet())
            GTEST_SKIP() << "this file system cannot make a directory immutable";
        PlacementStore store;
        // The message must name MF_Width, the first value written, although MF_Height comes first
        // in alphabetical order.
        store.WriteInteger("MF_Width", 640);
        store.WriteInteger("MF_Height", 480);
        EXPECT_EQ(test::FailureMessage([&] { store.Commit(); }),
                  "Failed to set data for 'MF_Width'");
    }
    EXPECT_EQ(ReadConf(), before);
}

// Where the program's start-up puts the settings, by the two variables that name a directory
// (nullptr: unset). Without either, the user's home comes from the password database.
TEST(SettingsLocation, FollowsTheEnvironmentElseThePasswordDatabase)
{
    const passwd *user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    // Copied at once, since getpwuid returns static storage that a later call may overwrite.
    const std::string home = user->pw_dir;
    struct Case {
        const char *home;
        const char *configHome;
        std::string file;
    };
    // An empty variable counts as unset, and XDG_CONFIG_HOME wins over HOME when both are given.
    const Case cases[] = {
        {nullptr, nullptr, home + "/.config/Pennick/Dravel.conf"},
        {"", "", home + "/.config/Pennick/Dravel.conf"},
        {"/tmp/dravel-home", nullptr, "/tmp/dravel-home/.config/Pennick/Dravel.conf"},
        {nullptr, "/tmp/dravel-config", "/tmp/dravel-config/Pennick/Dravel.conf"},
        {"/tmp/dravel-home", "/tmp/dravel-config", "/tmp/dravel-config/Pennick/Dravel.conf"},
    };
    for (const Case &c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both variables are removed first, so that a null entry really leaves its variable unset
        // whatever the test run inherited.
        env.remove(QStringLiteral("HOME"));
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        // This tests the pointer and not the text: "" still sets the variable, to an empty value.
        if (c.home)
            env.insert(QStringLiteral("HOME"), QString::fromLocal8Bit(c.home));
        if (c.configHome)
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromLocal8Bit(c.configHome));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess probe;
        probe.setProcessEnvironment(env);
        // LOCATION_PROBE has to expand to a string literal, as QStringLiteral accepts nothing
        // else.
        probe.start(QStringLiteral(LOCATION_PROBE), QStringList());
        ASSERT_TRUE(probe.waitForFinished(30000));
        EXPECT_EQ(probe.exitCode(), 0);
        // The probe prints the path without a line end, so the output is compared untrimmed.
        EXPECT_EQ(probe.readAllStandardOutput().toStdString(), c.file)
            << "HOME=" << (c.home ? c.home : "(unset)")
            << " XDG_CONFIG_HOME=" << (c.configHome ? c.configHome : "(unset)");
    }
}

} // namespace
