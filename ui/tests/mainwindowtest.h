#pragma once

// What the main window's tests share: the data files they load, and a fixture that starts the
// window where its placement puts it and reads and writes the settings as an earlier run left
// them.

#include "ui/MainFrm.h"
#include "ui/windowframe.h"

#include "guitestutil.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMessageBox>
#include <QObject>
#include <QRect>
#include <QSettings>
#include <QTest>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace dravel::test {

// Pre-order: 0 root, 1 Strings, 2 strlen, 3 strcpy, 4 Math, 5 sin.
inline const std::string WindowSample =
    "2.0 Test\r\n.Strings\r\nstrlen(const char *s)|Length of s.\r\n"
    "strcpy(char *d, const char *s)|Copies s.\r\n.Math\r\nsin(double x)|Sine.\r\n"
    "EOF\r\n";

// Pre-order: 0 root, 1 Strings, 2 strlen, 3 strcpy, 4 STRDUP, 5 Math, 6 sin, 7 strtod,
// 8 Other, 9 strlen (a second call form under another category), 10 Strdup.
inline const std::string VerbSample =
    "2.0 Sample\r\n"
    ".Strings\r\n"
    "strlen(const char *s)|Length of s.\r\n"
    "strcpy(char *d, const char *s)|Copies s to d.\r\n"
    "STRDUP(const char *s)|Duplicates s.\r\n"
    ".Math\r\n"
    "sin(double x)|Sine of x.\r\n"
    "strtod(const char *s, char **end)|Converts s to a double.\r\n"
    ".Other\r\n"
    "strlen(const wchar_t *s)|Second form.\r\n"
    "Strdup(x)|Mixed case.\r\n"
    "EOF\r\n";

// The base of a test class whose cases each make their own main window: the environment is made
// once (initTestCase), and each case starts with no settings and WindowSample as the data file
// (ResetForCase, from init).
class MainWindowFixture : public QObject {
protected:
    // Where the window stands when nothing is stored.
    static inline const QRect DefaultFrame{20, 20, 300, 380};
    static inline const std::string &Sample = WindowSample;

    std::unique_ptr<WindowTestEnvironment> env_;
    void WriteData(const std::string &bytes) { env_->WriteData(bytes); }
    void MakeEnvironment() { env_ = std::make_unique<WindowTestEnvironment>(); }
    void ResetForCase()
    {
        env_->ResetSettings();
        WriteData(Sample);
    }

    // Shows the window and tells whether it became active, showed the data file's tree and
    // came to stand where its placement puts it: at frame, or maximised when there is none. The
    // frame is looked at once the window's placement is done and what the window system made of
    // it has come in, not while it is under way; a failure writes out what was seen.
    static bool Start(TMainForm &form, std::optional<QRect> frame = DefaultFrame)
    {
        const MainWindowParts w(form);
        form.show();
        form.activateWindow();
        const bool active = QTest::qWaitForWindowActive(&form);
        const bool tree = QTest::qWaitFor([&] { return w.Model()->rowCount() > 0; });
        const bool done = QTest::qWaitFor(
            [&] { return frame ? !WindowFrame::Of(form).Busy() : form.isMaximized(); });
        QCoreApplication::processEvents();
        const bool placed = frame ? form.frameGeometry() == *frame : form.isMaximized();
        if (active && tree && done && placed)
            return true;
        qWarning().nospace() << "the window did not start as wanted: frame " << form.frameGeometry()
                             << " (wanted "
                             << (frame ? QVariant(*frame) : QVariant(QStringLiteral("maximised")))
                             << "), geometry " << form.geometry() << ", maximised "
                             << form.isMaximized() << ", active " << form.isActiveWindow()
                             << ", placement " << (done ? "done" : "still under way") << ", rows "
                             << w.Model()->rowCount();
        return false;
    }

    // Collects the next message box, closing it with its OK button; the test checks what it
    // showed, and that it stood in the middle of the screen.
    static std::shared_ptr<SeenBox> CollectReport()
    {
        return AnswerNextMessageBox(
            [](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); });
    }

    static QString StoredValue(const char *name)
    {
        return NativeSettings().value(QLatin1String(name)).toString();
    }

    // Stores values in Dravel's settings beside those already there, as a user's earlier run
    // left them.
    static void StoreValues(std::initializer_list<std::pair<const char *, QVariant>> values)
    {
#if defined(_WIN32)
        QSettings settings = NativeSettings();
        for (const auto &[name, value] : values)
            settings.setValue(QLatin1String(name), value);
#else
        // QSettings writes a file under the lock "<file>.lock", the lock file Dravel's own store
        // takes and leaves in place, and waits for one it cannot read until that is 30 seconds
        // old: the values are written into a copy, which then replaces the file.
        const QString file = NativeSettings().fileName();
        const QString copy = file + QStringLiteral(".new");
        QFile::remove(copy);
        QVERIFY(!QFile::exists(file) || QFile::copy(file, copy));
        {
            QSettings settings(copy, QSettings::IniFormat);
            for (const auto &[name, value] : values)
                settings.setValue(QLatin1String(name), value);
            settings.sync();
            QCOMPARE(settings.status(), QSettings::NoError);
        }
        QFile::remove(file);
        QVERIFY(QFile::rename(copy, file));
#endif
    }

private:
    // Dravel's settings as QSettings has them: the registry key on Windows, elsewhere the INI
    // file (read without a lock).
    static QSettings NativeSettings()
    {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Pennick"),
                         QStringLiteral("Dravel"));
    }
};

} // namespace dravel::test
