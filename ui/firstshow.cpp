#include "firstshow.h"

#include "errorreport.h"
#include "windowframe.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace dravel {

FirstShow::FirstShow(QWidget &window, QWidget &firstFocus, const bool &pending,
                     std::function<void()> activated)
    : window_(window), firstFocus_(firstFocus), pending_(pending), activated_(std::move(activated))
{
    window_.installEventFilter(this);
}

void FirstShow::BeforeSetVisible(bool visible)
{
    // The first show: centred at the design size and the stored placement applied, all before
    // the native window exists. The window system then maps the window where the placement puts
    // it (a move right after mapping races with the window manager's own placement). What waits
    // for the screen runs once the window is on screen, and never waits for focus, which some
    // desktops do not give a new window.
    if (visible && !window_.isVisible() && pending_ &&
        !window_.windowState().testFlag(Qt::WindowMinimized)) {
        firstFocus_.setFocus();
        Activate();
    }
}

void FirstShow::AfterSetVisible(bool visible)
{
    if (visible)
        RunWhenOnScreen(); // the native window exists now
}

void FirstShow::StateChanged()
{
    if (window_.isVisible())
        Activate();
}

void FirstShow::WhenOnScreen(std::function<void()> task)
{
    onScreenTask_ = std::move(task);
    RunWhenOnScreen();
}

bool FirstShow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && watched == &window_)
        Activate();
    else if (event->type() == QEvent::Expose && watched == exposeWatched_.data())
        RunWhenOnScreen();
    return false;
}

void FirstShow::Activate()
{
    if (!pending_ || window_.isMinimized())
        return;
    // Centred by its outer frame, which the window manager is asked for before the window maps.
    if (!window_.isMaximized())
        if (const QScreen *screen = CentringScreen())
            WindowFrame::Of(window_).Centre(screen->geometry());
    // A failure is reported once the window is on screen, over it, as a failed load is.
    GuardedReporting([&] { activated_(); },
                     [this](const QString &message) { pendingReport_ = message; });
    RunWhenOnScreen();
}

void FirstShow::RunWhenOnScreen()
{
    if (!onScreenTask_ && !pendingReport_)
        return;
    QWindow *window = window_.windowHandle();
    if (!window)
        return; // AfterSetVisible comes back here once the native window exists
    if (window != exposeWatched_) {
        window->installEventFilter(this);
        exposeWatched_ = window;
    }
    // Queued, so that the window is painted first.
    if (window->isExposed())
        QTimer::singleShot(0, this, [this] { RunOnScreen(); });
}

void FirstShow::RunOnScreen()
{
    if (pendingReport_)
        ShowErrorReport(*std::exchange(pendingReport_, std::nullopt));
    if (std::function<void()> task = std::exchange(onScreenTask_, nullptr))
        Guarded([&] { task(); });
}

} // namespace dravel
