#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class QWindow;

namespace dravel {

// The first show of a top-level window, made of Qt's show, activation, state and expose events.
// "Activated": the first time the window is shown or activated while it is not minimised, once
// and before the native window is mapped, it is centred on the primary screen (unless
// maximised), focus goes to firstFocus and activated runs. "On screen": once the window is
// exposed, queued so that it is painted first, the report of a failed activation shows over it,
// and then what the activation left to run there.
class FirstShow final : public QObject {
public:
    // pending is the window's own "first activation still to come"; activated clears it.
    FirstShow(QWidget &window, QWidget &firstFocus, const bool &pending,
              std::function<void()> activated);

    // From the window's setVisible: before and after Qt's own.
    void BeforeSetVisible(bool visible);
    void AfterSetVisible(bool visible);
    // From the window's changeEvent, after Qt's own: a window that started minimised has its
    // first activation when the user restores it.
    void StateChanged();
    // Runs task, guarded, once the window is on screen.
    void WhenOnScreen(std::function<void()> task);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Activate();
    void RunWhenOnScreen();
    void RunOnScreen();

    QWidget &window_;
    QWidget &firstFocus_;
    const bool &pending_;
    std::function<void()> activated_;
    std::optional<QString> pendingReport_;
    std::function<void()> onScreenTask_;
    QPointer<QWindow> exposeWatched_;
};

} // namespace dravel
