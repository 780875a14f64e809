#pragma once

#include "ui/treemodel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace dravel::test {

// The pixels of pixmap alone: a pixmap for scale 2 says so in its device pixel ratio.
inline QImage Pixels(const QPixmap &pixmap)
{
    QImage pixels = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    pixels.setDevicePixelRatio(1.0);
    return pixels;
}

#ifdef DRAVEL_RESOURCES_DIR
// One of the drawings in ui/resources/ as a file, read by Qt's XPM reader: what the program
// compiles in is what the files show.
inline QImage DrawingFile(const char *name)
{
    return QImage(QStringLiteral(DRAVEL_RESOURCES_DIR "/") + QLatin1String(name), "XPM")
        .convertToFormat(QImage::Format_ARGB32);
}
#endif

// What a window test runs in: the data file beside the test's own executable, where Dravel
// looks for it, and settings in a fresh temporary directory, never the user's.
class WindowTestEnvironment {
public:
    WindowTestEnvironment()
        : dataPath_((QCoreApplication::applicationDirPath() + QStringLiteral("/dravel.dat"))
                        .toStdString())
    {
    }
    ~WindowTestEnvironment() { std::filesystem::remove_all(dataPath_); }

#if defined(_WIN32)
    // No settings for the next test case: Dravel's registry key is removed (the tests run in a
    // wine prefix of their own).
    void ResetSettings()
    {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Pennick"),
                  QStringLiteral("Dravel"))
            .clear();
    }
    // Stores lines of the form name=value as string values of Dravel's key, but a value
    // written "@ByteArray(...)" as raw bytes (REG_BINARY), as the settings file spells one.
    bool WriteSettings(const QByteArray &lines) const
    {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Pennick\\Dravel", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        bool written = true;
        for (const QByteArray &line : lines.split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (equals < 0)
                continue;
            const QByteArray name = line.left(equals);
            QByteArray value = line.mid(equals + 1);
            DWORD type = REG_SZ;
            if (value.startsWith("@ByteArray(") && value.endsWith(')')) {
                type = REG_BINARY;
                value = value.mid(11, value.size() - 12);
            } else {
                value.append('\0');
            }
            written = written && RegSetValueExA(key, name.constData(), 0, type,
                                                reinterpret_cast<const BYTE *>(value.constData()),
                                                static_cast<DWORD>(value.size())) == ERROR_SUCCESS;
        }
        RegCloseKey(key);
        return written;
    }
#else
    // A fresh settings directory for the next test case: the user's configuration directory
    // for Dravel's store, and QSettings' too for the tests that look at the file through it.
    void ResetSettings()
    {
        settingsDir_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsDir_->path()));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_->path());
    }
    QString SettingsPath(const QString &name) const
    {
        return settingsDir_->filePath(name);
    }
    // Writes the settings file by hand, with lines as its [General] section; whether it was
    // written whole.
    bool WriteSettings(const QByteArray &lines) const
    {
        if (!QDir().mkpath(SettingsPath(QStringLiteral("Pennick"))))
            return false;
        QFile file(SettingsPath(QStringLiteral("Pennick/Dravel.conf")));
        const QByteArray text = "[General]\n" + lines;
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }
#endif

    const std::string &DataPath() const
    {
        return dataPath_;
    }
    void WriteData(const std::string &bytes) const
    {
        std::filesystem::remove_all(dataPath_);
        std::ofstream(dataPath_, std::ios::binary) << bytes;
    }

private:
    std::string dataPath_;
    std::unique_ptr<QTemporaryDir> settingsDir_;
};

// Answers the next modal dialog for real: waits until it is up, then hands it to answer (which
// sends it keys or clicks a button). Returns a flag that tells whether a dialog was answered.
inline std::shared_ptr<bool> AnswerNextModal(std::function<void(QWidget *)> answer)
{
    auto answered = std::make_shared<bool>(false);
    auto *timer = new QTimer(qApp);
    timer->setObjectName(QStringLiteral("dravel-test-answerer"));
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answered, answer = std::move(answer)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        *answered = true;
        answer(modal);
    });
    timer->start();
    return answered;
}

// Whether w stands in the middle of the primary screen (to a few pixels: a dialog may settle on
// its final size only as it shows).
inline bool CentredOnScreen(const QWidget *w)
{
    const QPoint offset =
        w->frameGeometry().center() - QGuiApplication::primaryScreen()->geometry().center();
    return std::abs(offset.x()) <= 16 && std::abs(offset.y()) <= 16;
}

// What a message box showed, for the test to check once it has closed.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool seen = false;
    bool centred = false;
    // Its one OK button is the default button and the one Escape presses.
    bool okIsDefaultAndEscape = false;
    // The class of the dialog that came instead of a message box, if another one did.
    QString otherDialog;
};

// Answers the next modal dialog, which must be a message box: records what it shows, then
// hands it to close, which closes it (checks belong to the test, after the box has gone).
// Another dialog is closed unanswered, so that the test goes on, and recorded in otherDialog,
// with seen left false.
inline std::shared_ptr<SeenBox> AnswerNextMessageBox(std::function<void(QMessageBox *)> close)
{
    auto box = std::make_shared<SeenBox>();
    AnswerNextModal([box, close = std::move(close)](QWidget *modal) {
        auto *mb = qobject_cast<QMessageBox *>(modal);
        if (!mb) {
            box->otherDialog = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
            return;
        }
        box->title = mb->windowTitle();
        box->text = mb->text();
        box->icon = mb->icon();
        box->centred = CentredOnScreen(mb);
        QAbstractButton *ok = mb->button(QMessageBox::Ok);
        box->okIsDefaultAndEscape = ok && mb->defaultButton() == ok && mb->escapeButton() == ok;
        box->seen = true;
        close(mb);
    });
    return box;
}

// Drops every answerer still waiting: the dialogs it was meant for did not come.
inline void CancelPendingAnswers()
{
    const auto timers = qApp->findChildren<QTimer *>(QStringLiteral("dravel-test-answerer"),
                                                     Qt::FindDirectChildrenOnly);
    for (QTimer *timer : timers)
        delete timer;
}

// A control or command of the window, found by its object name as a user finds it by its place
// on screen. A name the window does not have ends the test program.
template <typename T> T *Part(const QObject &window, const char *name)
{
    T *part = window.findChild<T *>(QLatin1String(name));
    if (!part)
        qFatal("the window has no %s", name);
    return part;
}

// The main window's controls and commands under their own names, and the tree as its view
// shows it.
struct MainWindowParts {
    explicit MainWindowParts(const QWidget &form) : form(form) {}

    ReferenceTreeModel *Model() const
    {
        return qobject_cast<ReferenceTreeModel *>(Editor->model());
    }
    // The nodes the view's model holds, all levels together.
    int NodeCount(const QModelIndex &parent = {}) const
    {
        int count = 0;
        for (int row = 0; row < Editor->model()->rowCount(parent); ++row)
            count += 1 + NodeCount(Editor->model()->index(row, 0, parent));
        return count;
    }
    // The caption Find Next shows in the Edit menu, opened and closed again as by the user.
    QString FindNextCaption() const
    {
        Edit1->popup(form.mapToGlobal(QPoint(0, 0)));
        const QString caption = FindNext1->text();
        Edit1->hide();
        return caption;
    }

    const QWidget &form;
    QTreeView *const Editor = Part<QTreeView>(form, "Editor");
    QWidget *const BotPanel = Part<QWidget>(form, "BotPanel");
    QLabel *const DescLabel = Part<QLabel>(form, "DescLabel");
    QLabel *const UseLabel = Part<QLabel>(form, "UseLabel");
    QLineEdit *const Desc = Part<QLineEdit>(form, "Desc");
    QLineEdit *const Use = Part<QLineEdit>(form, "Use");
    QMenuBar *const MainMenu1 = Part<QMenuBar>(form, "MainMenu1");
    QMenu *const File1 = Part<QMenu>(form, "File1");
    QMenu *const Options1 = Part<QMenu>(form, "Options1");
    QMenu *const Edit1 = Part<QMenu>(form, "Edit1");
    QMenu *const CopyPop = Part<QMenu>(form, "CopyPop");
    QAction *const ReloadDataFile1 = Part<QAction>(form, "ReloadDataFile1");
    QAction *const Collapse1 = Part<QAction>(form, "Collapse1");
    QAction *const ExpandAll1 = Part<QAction>(form, "ExpandAll1");
    QAction *const aot = Part<QAction>(form, "aot");
    QAction *const Exit1 = Part<QAction>(form, "Exit1");
    QAction *const CopyVerb2 = Part<QAction>(form, "CopyVerb2");
    QAction *const Find1 = Part<QAction>(form, "Find1");
    QAction *const FindNext1 = Part<QAction>(form, "FindNext1");
    QAction *const About1 = Part<QAction>(form, "About1");
    QAction *const CopyVerb1 = Part<QAction>(form, "CopyVerb1");
};

} // namespace dravel::test
