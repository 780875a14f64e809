#pragma once

// What the main window's tests share: the data files they load, and a fixture that starts the
// window where its placement puts it and reads and writes the settings as an earlier run left
// them.

#include "ui/MainFrm.h"

#include "guitestutil.h"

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
    // came to stand where its placement puts it: at frame, or maximised when there is none.
    static bool Start(TMainForm &form, std::optional<QRect> frame = DefaultFrame)
    {
        const MainWindowParts w(form);
        form.show();
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form) &&
               QTest::qWaitFor([&] { return w.Model()->rowCount() > 0; }) && QTest::qWaitFor([&] {
                   return frame ? form.frameGeometry() == *frame : form.isMaximized();
               });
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
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Pennick"),
                           QStringLiteral("Dravel"));
        return settings.value(QLatin1String(name)).toString();
    }

    // Stores values in Dravel's settings beside those already there, as a user's earlier run
    // left them.
    static void StoreValues(std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Pennick"),
                           QStringLiteral("Dravel"));
        for (const auto &[name, value] : values)
            settings.setValue(QLatin1String(name), value);
    }
};

} // namespace dravel::test
