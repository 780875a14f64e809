#include "ui/startup.h"

#include "settings/store.h"

#include <QByteArray>
#include <QStringList>
#include <QTest>

#include <string>
#include <vector>

#if !defined(_WIN32)
#include <pwd.h>
#include <unistd.h>
#endif

using namespace dravel;

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    // Qt sees the program's name and, unless the user chose a platform, a request for X first
    // and native Wayland only when no X server answers; none of the user's arguments, not even
    // a -platform.
    void applicationAsksForXFirst_data()
    {
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        const QString dravel = QStringLiteral("dravel");
        const QString platform = QStringLiteral("-platform");
        const QString xFirst = QStringLiteral("xcb;wayland");
        const QStringList qtOptions = {QStringLiteral("-reverse"), QStringLiteral("-qwindowtitle"),
                                       QStringLiteral("Hello"), QStringLiteral("-style"),
                                       QStringLiteral("windows")};
        QTest::newRow("no choice")
            << QByteArray() << QStringList{dravel} << QStringList{dravel, platform, xFirst};
        QTest::newRow("Qt's options") << QByteArray() << QStringList{dravel} + qtOptions
                                      << QStringList{dravel, platform, xFirst};
        QTest::newRow("user's -platform")
            << QByteArray() << QStringList{dravel, platform, QStringLiteral("wayland")}
            << QStringList{dravel, platform, xFirst};
        QTest::newRow("QT_QPA_PLATFORM set")
            << QByteArray("wayland") << QStringList{dravel, QStringLiteral("-reverse")}
            << QStringList{dravel};
        QTest::newRow("no arguments at all")
            << QByteArray() << QStringList{} << QStringList{dravel, platform, xFirst};
    }

    void applicationAsksForXFirst()
    {
        QFETCH(QByteArray, chosen);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
#if defined(_WIN32) // one window system there: no -platform is added
        expected = {QStringLiteral("dravel")};
#endif
        const QByteArray before = qgetenv("QT_QPA_PLATFORM");
        qputenv("QT_QPA_PLATFORM", chosen);
        std::vector<std::string> storage;
        for (const QString &a : arguments)
            storage.push_back(a.toStdString());
        std::vector<char *> argv;
        for (std::string &a : storage)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ApplicationArguments made(static_cast<int>(arguments.size()), argv.data());
        qputenv("QT_QPA_PLATFORM", before);
        QStringList seen;
        for (int i = 0; i < made.Count(); ++i)
            seen << QString::fromLocal8Bit(made.Values()[i]);
        QCOMPARE(seen, expected);
        QCOMPARE(made.Values()[made.Count()], nullptr);
    }

#if !defined(_WIN32) // the registry needs no place
    // After the set-up, with neither HOME nor XDG_CONFIG_HOME, the settings are in the account's
    // own home directory (settings/tests has the rule's cases). Nothing is written there.
    void setUpPlacesTheSettings()
    {
        const passwd *user = getpwuid(getuid());
        QVERIFY(user && user->pw_dir && *user->pw_dir);
        const std::string expected = std::string(user->pw_dir) + "/.config/Pennick/Dravel.conf";
        qunsetenv("HOME");
        qunsetenv("XDG_CONFIG_HOME");
        SetUpApplication();
        QCOMPARE(SettingsStore::DravelPlace(), expected);
    }
#endif
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
