#include "settings/placement.h"

#include "failuremessage.h"
#include "settingsdir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace dravel;

namespace {

using test::SettingsDir;
using test::StoreCase;
using test::UnwritableDir;

// --- loading into a window --------------------------------------------------------------------

// A window that logs what is applied to it and reports the bounds it was given.
class RecordingTarget : public PlacementTarget {
public:
    void SetWidth(int value) override { Apply("SetWidth", width, value); }
    void SetHeight(int value) override { Apply("SetHeight", height, value); }
    void SetTop(int value) override { Apply("SetTop", top, value); }
    void SetLeft(int value) override { Apply("SetLeft", left, value); }
    void SetMaximized() override
    {
        log.push_back("SetMaximized");
        maximized = true;
    }

    int Width() const override { return width; }
    int Height() const override { return height; }
    int Top() const override
    {
        if (onTop)
            onTop();
        return top;
    }
    int Left() const override { return left; }
    bool IsMaximized() const override { return maximized; }
    bool HasPosition() const override { return hasPosition; }

    std::vector<std::string> log;
    int width = 0;
    int height = 0;
    int top = 0;
    int left = 0;
    bool maximized = false;
    bool hasPosition = true;
    std::function<void()> onTop; // runs when the top is asked for

private:
    void Apply(const char *what, int &field, int value)
    {
        log.push_back(std::string(what) + "(" + std::to_string(value) + ")");
        field = value;
    }
};

struct LoadCase {
    const char *what;
    const char *conf; // no file when null
    std::vector<std::string> applied;
    const char *failure; // none when null
};

void PrintTo(const LoadCase &c, std::ostream *out)
{
    *out << c.what;
}

using Load = StoreCase<LoadCase>;

TEST_P(Load, AppliesValuesInOrderUntilOneFails)
{
    const LoadCase &c = GetParam();
    if (c.conf)
        WriteConf(c.conf);
    RecordingTarget target;
    if (c.failure)
        EXPECT_EQ(test::FailureMessage([&] { LoadPlacementInto(target); }), c.failure);
    else
        EXPECT_NO_THROW(LoadPlacementInto(target));
    EXPECT_EQ(target.log, c.applied);
}

INSTANTIATE_TEST_SUITE_P(
    , Load,
    testing::Values(
        LoadCase{"nothing stored",
                 nullptr,
                 {"SetWidth(300)", "SetHeight(380)", "SetTop(20)", "SetLeft(20)"},
                 nullptr},
        LoadCase{"all stored",
                 "[General]\nMF_Left=-8\nMF_Top=$10\nMF_Height=480\nMF_Width=640\nMF_Maximized=0\n",
                 {"SetWidth(640)", "SetHeight(480)", "SetTop(16)", "SetLeft(-8)"},
                 nullptr},
        LoadCase{"some stored, some not integers",
                 "[General]\nMF_Height=tall\nMF_Left=5\n",
                 {"SetWidth(300)", "SetHeight(380)", "SetTop(20)", "SetLeft(5)"},
                 nullptr},
        LoadCase{"values in a group are not Dravel's",
                 "[General]\nMF_Top=1\n[Window]\nMF_Maximized=1\nMF_Width=640\n",
                 {"SetWidth(300)", "SetHeight(380)", "SetTop(1)", "SetLeft(20)"},
                 nullptr},
        LoadCase{"values with no data read as absent",
                 "[General]\nMF_Maximized=@Invalid()\nMF_Width=@ByteArray()\nMF_Height=@Invalid()\n"
                 "MF_Top=5\n",
                 {"SetWidth(300)", "SetHeight(380)", "SetTop(5)", "SetLeft(20)"},
                 nullptr},
        LoadCase{"maximised reads no bounds",
                 "[General]\nMF_Maximized=1\nMF_Width=1, 2\n",
                 {"SetMaximized"},
                 nullptr},
        LoadCase{"wrong type stops the load, earlier values stay applied",
                 "[General]\nMF_Width=640\nMF_Height=@ByteArray(480)\nMF_Top=10\n",
                 {"SetWidth(640)"},
                 "Invalid data type for 'MF_Height'"},
        LoadCase{"wrong type of the last value",
                 "[General]\nMF_Left=@Rect(1 2 3 4)\n",
                 {"SetWidth(300)", "SetHeight(380)", "SetTop(20)"},
                 "Invalid data type for 'MF_Left'"},
        LoadCase{"wrong type of the maximised flag applies nothing",
                 "[General]\nMF_Maximized=1, 2\nMF_Width=640\n",
                 {},
                 "Invalid data type for 'MF_Maximized'"}));

// --- saving from a window ---------------------------------------------------------------------

TEST_F(SettingsDir, LoadWithNothingStoredThenSaveStoresAllFive)
{
    RecordingTarget target;
    LoadPlacementInto(target);
    SavePlacementFrom(target);
    EXPECT_EQ(SortedConf(),
              (std::vector<std::string>{"[General]", "MF_Height=380", "MF_Left=20",
                                        "MF_Maximized=0", "MF_Top=20", "MF_Width=300"}));
}

TEST_F(SettingsDir, SaveStoresPlainTextsInGeneral)
{
    RecordingTarget target;
    target.width = 640;
    target.height = 480;
    target.top = -8;
    target.left = 1920;
    SavePlacementFrom(target);
    EXPECT_EQ(SortedConf(),
              (std::vector<std::string>{"[General]", "MF_Height=480", "MF_Left=1920",
                                        "MF_Maximized=0", "MF_Top=-8", "MF_Width=640"}));

    // A maximised window still stores the bounds it reports.
    target.maximized = true;
    target.width = 1024;
    SavePlacementFrom(target);
    EXPECT_EQ(SortedConf(),
              (std::vector<std::string>{"[General]", "MF_Height=480", "MF_Left=1920",
                                        "MF_Maximized=1", "MF_Top=-8", "MF_Width=1024"}));
}

// A window system that reports no position (native Wayland): the stored position is neither
// applied nor replaced by the made-up one the window reports; size and maximised state work.
TEST_F(SettingsDir, WithoutAPositionTheStoredOneStays)
{
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "position stored" : "nothing stored");
        WriteConf(stored ? "[General]\nMF_Width=640\nMF_Height=480\nMF_Top=$10\nMF_Left=-8\n"
                         : "[General]\n");
        RecordingTarget target;
        target.hasPosition = false;
        LoadPlacementInto(target);
        EXPECT_EQ(target.log, stored
                                  ? (std::vector<std::string>{"SetWidth(640)", "SetHeight(480)"})
                                  : (std::vector<std::string>{"SetWidth(300)", "SetHeight(380)"}));
        target.width = 700;
        target.height = 500;
        target.top = -30;
        target.left = -3;
        target.maximized = true;
        SavePlacementFrom(target);
        std::vector<std::string> expected{"[General]", "MF_Height=500"};
        if (stored)
            expected.push_back("MF_Left=-8");
        expected.push_back("MF_Maximized=1");
        if (stored)
            expected.push_back("MF_Top=$10");
        expected.push_back("MF_Width=700");
        EXPECT_EQ(SortedConf(), expected);
    }
}

TEST_F(SettingsDir, SavedBoundsLoadBackUnchanged)
{
    RecordingTarget saved;
    saved.width = INT_MAX;
    saved.height = 0;
    saved.top = INT_MIN;
    saved.left = -1;
    SavePlacementFrom(saved);

    RecordingTarget loaded;
    LoadPlacementInto(loaded);
    EXPECT_EQ(loaded.log, (std::vector<std::string>{"SetWidth(2147483647)", "SetHeight(0)",
                                                    "SetTop(-2147483648)", "SetLeft(-1)"}));
}

TEST_F(SettingsDir, SaveFailsAtTheFirstValueWhenTheStoreCannotBeWritten)
{
    // A regular file where the store's directory belongs.
    {
        std::ofstream blocker(StoreDir());
    }
    RecordingTarget target;
    target.width = 640;
    EXPECT_EQ(test::FailureMessage([&] { SavePlacementFrom(target); }),
              "Failed to set data for 'MF_Width'");
    EXPECT_TRUE(std::filesystem::is_regular_file(StoreDir()));
    EXPECT_EQ(std::filesystem::file_size(StoreDir()), 0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path().toStdString()),
                            std::filesystem::directory_iterator()),
              1);
}

// The five values are stored in one write: a store that becomes unwritable in the middle of a
// save stores none of them, and the failure names the first.
TEST_F(SettingsDir, SaveStoresAllValuesOrNone)
{
    const std::string before = "[General]\nMF_Width=111\nOther=kept\n";
    WriteConf(before);
    if (!UnwritableDir(StoreDir()).IsSet())
        GTEST_SKIP() << "this file system cannot make a directory unwritable for root";

    // The store becomes unwritable just before the top is saved.
    std::optional<UnwritableDir> locked;
    RecordingTarget target;
    target.width = 640;
    target.height = 480;
    target.top = 10;
    target.onTop = [&] { locked.emplace(StoreDir()); };
    EXPECT_EQ(test::FailureMessage([&] { SavePlacementFrom(target); }),
              "Failed to set data for 'MF_Width'");
    locked.reset();
    EXPECT_EQ(ReadConf(), before);

    target.onTop = nullptr;
    SavePlacementFrom(target);
    EXPECT_EQ(SortedConf(),
              (std::vector<std::string>{"[General]", "MF_Height=480", "MF_Left=0", "MF_Maximized=0",
                                        "MF_Top=10", "MF_Width=640", "Other=kept"}));
}

// Windows that close at the same moment, and a process killed while it saves: the file always
// holds one whole set of values (the probe's sets differ in every value) and the other keys.
TEST_F(SettingsDir, ConcurrentSavesAndKillsLeaveOneWholeSet)
{
    const QString dir = dir_.path();
    // A probe that is killed must hold nothing that other processes wait for. The time-faking
    // library of the package build's reproducibility check (libfaketime, preloaded) takes one
    // lock shared by every process it runs in around each stat(); a probe killed inside one
    // keeps it for ever, and every process of the build stops at its next stat(). So the probes
    // run without it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList preload =
        environment.value(QStringLiteral("LD_PRELOAD"))
            .split(QRegularExpression(QStringLiteral("[: ]")), Qt::SkipEmptyParts);
    preload.removeIf([](const QString &library) { return library.contains(u"libfaketime"); });
    environment.insert(QStringLiteral("LD_PRELOAD"), preload.join(u':'));
    const auto start = [&](int set, int times) {
        auto probe = std::make_unique<QProcess>();
        probe->setProcessEnvironment(environment);
        probe->start(QStringLiteral(SAVE_PROBE),
                     {dir, QString::number(set), QString::number(times)});
        return probe;
    };
    // The set the file holds, or -1 when its values are not one set.
    const auto storedSet = [&] {
        std::map<std::string, std::string> values;
        for (const std::string &line : SortedConf())
            if (const auto eq = line.find('='); eq != std::string::npos)
                values[line.substr(0, eq)] = line.substr(eq + 1);
        if (values["Other"] != "kept")
            return -1;
        const int set = std::atoi(values["MF_Width"].c_str()) - 1000;
        const bool whole = values["MF_Height"] == std::to_string(2000 + set) &&
                           values["MF_Top"] == std::to_string(3000 + set) &&
                           values["MF_Left"] == std::to_string(4000 + set) &&
                           values["MF_Maximized"] == std::to_string(set % 2);
        return whole ? set : -1;
    };
    const auto storeSet = [&](int set) {
        ASSERT_NO_FATAL_FAILURE(WriteConf("[General]\nOther=kept\n"));
        auto probe = start(set, 1);
        ASSERT_TRUE(probe->waitForFinished(30000));
        ASSERT_EQ(storedSet(), set);
    };

    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE("concurrent closes, run " + std::to_string(run));
        storeSet(0);
        auto first = start(1, 10);
        auto second = start(2, 10);
        ASSERT_TRUE(first->waitForFinished(30000));
        ASSERT_TRUE(second->waitForFinished(30000));
        ASSERT_EQ(first->exitCode(), 0);
        ASSERT_EQ(second->exitCode(), 0);
        const int set = storedSet();
        EXPECT_TRUE(set == 1 || set == 2) << set;
    }

    std::mt19937 random(20);
    std::uniform_int_distribution<int> delay(0, 30);
    for (int run = 0; run < 80; ++run) {
        SCOPED_TRACE("killed while saving, run " + std::to_string(run));
        storeSet(run % 2 ? 3 : 4);
        // Saves one set after the other until it is killed.
        auto probe = start(run % 2 ? 4 : 3, 0);
        ASSERT_TRUE(probe->waitForStarted(30000));
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        probe->kill();
        ASSERT_TRUE(probe->waitForFinished(30000));
        const int set = storedSet();
        EXPECT_TRUE(set == 3 || set == 4) << set;
    }

    // Whatever temporary files the killed saves left, the next save removes; only the file, its
    // lock and nothing else stay.
    storeSet(5);
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(StoreDir()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Dravel.conf", "Dravel.conf.lock"}));
}

} // namespace
