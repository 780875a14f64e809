#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace dravel::test {

// What a window test runs in: the data file beside the test's own executable, where Dravel
// looks for it, and settings in a fresh temporary directory, never the user's.
class WindowTestEnvironment {
public:
    WindowTestEnvironment()
        : dataPath_((QCoreApplication::applicationDirPath() + QStringLiteral("/dravel.dat")).toStdString())
    {
    }
    ~WindowTestEnvironment() { std::filesystem::remove_all(dataPath_); }

    // A fresh settings directory for the next test case.
    void ResetSettings()
    {
        settingsDir_ = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_->path());
    }
    QString SettingsPath(const QString &name) const { return settingsDir_->filePath(name); }

    const std::string &DataPath() const { return dataPath_; }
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

// What a message box showed.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool seen = false;
    // The class of the dialog that came instead of a message box, if another one did.
    QString otherDialog;
};

// Answers the next modal dialog, which must be a message box: records what it shows, then
// hands it to close, which checks what else matters and closes it. Another dialog is closed
// unanswered, so that the test goes on, and recorded in otherDialog, with seen left false.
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
        box->seen = true;
        close(mb);
    });
    return box;
}

// Whether w stands in the middle of the primary screen (to a few pixels: a dialog may settle on
// its final size only as it shows).
inline bool CentredOnScreen(const QWidget *w)
{
    const QPoint offset = w->frameGeometry().center() - QGuiApplication::primaryScreen()->geometry().center();
    return std::abs(offset.x()) <= 16 && std::abs(offset.y()) <= 16;
}

// Drops every answerer still waiting: the dialogs it was meant for did not come.
inline void CancelPendingAnswers()
{
    const auto timers = qApp->findChildren<QTimer *>(QStringLiteral("dravel-test-answerer"), Qt::FindDirectChildrenOnly);
    for (QTimer *timer : timers)
        delete timer;
}

} // namespace dravel::test
