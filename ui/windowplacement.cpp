#include "windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace dravel {

namespace {

// The size of the whole desktop, all screens together. A stored size larger than that would only
// make the window system allocate a backing store for pixels nobody can see (gigabytes at the
// largest sizes), so the window never grows beyond it.
QSize DesktopSize()
{
    QRect desktop;
    for (const QScreen *screen : QGuiApplication::screens())
        desktop |= screen->geometry();
    return desktop.isEmpty() ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : desktop.size();
}

} // namespace

WindowPlacement::WindowPlacement(QWidget &window) : window_(window)
{
    frameWatch_.setInterval(15);
    QObject::connect(&frameWatch_, &QTimer::timeout, &frameWatch_, [this] {
        if (++frameWatchTries_ > 200) { // a window without a frame: the size stands as it is
            pendingOuterWidth_ = pendingOuterHeight_ = -1;
            frameWatch_.stop();
            return;
        }
        ApplyPendingOuterSize();
    });
}

void WindowPlacement::WindowStateChanged()
{
    if (!window_.isMinimized() && IsPending())
        WatchForFrame();
}

void WindowPlacement::SetWidth(int width)
{
    const int outer = std::min(width, DesktopSize().width());
    if (!FrameKnown()) {
        pendingOuterWidth_ = outer; // the frame is not known yet: fix the size once it is
        WatchForFrame();
    }
    window_.resize(std::max(1, outer - (window_.frameGeometry().width() - window_.width())),
                   window_.height());
}

void WindowPlacement::SetHeight(int height)
{
    const int outer = std::min(height, DesktopSize().height());
    if (!FrameKnown()) {
        pendingOuterHeight_ = outer;
        WatchForFrame();
    }
    window_.resize(window_.width(),
                   std::max(1, outer - (window_.frameGeometry().height() - window_.height())));
}

// move() places the frame's top-left corner; before the window is mapped Qt has it place the frame
// there once the window manager has put one around the window.
void WindowPlacement::SetTop(int top)
{
    window_.move(window_.frameGeometry().left(), top);
}

void WindowPlacement::SetLeft(int left)
{
    window_.move(left, window_.frameGeometry().top());
}

void WindowPlacement::SetMaximized()
{
    window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
}

int WindowPlacement::Width() const
{
    return window_.frameGeometry().width();
}

int WindowPlacement::Height() const
{
    return window_.frameGeometry().height();
}

int WindowPlacement::Top() const
{
    return window_.frameGeometry().top();
}

int WindowPlacement::Left() const
{
    return window_.frameGeometry().left();
}

bool WindowPlacement::IsMaximized() const
{
    return window_.windowState().testFlag(Qt::WindowMaximized);
}

// Qt's Wayland plugin has no way to learn or set a top-level window's position: it reports the
// frame's offset from a made-up origin instead.
bool WindowPlacement::HasPosition() const
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool WindowPlacement::FrameKnown() const
{
    return window_.windowHandle() && window_.isVisible() &&
           !window_.windowHandle()->frameMargins().isNull();
}

void WindowPlacement::WatchForFrame()
{
    // The window manager reports the frame some time after the window is mapped, without any
    // event of the window's own: look for it for a while.
    if (frameWatch_.isActive())
        return;
    frameWatchTries_ = 0;
    frameWatch_.start();
}

void WindowPlacement::ApplyPendingOuterSize()
{
    if (!IsPending()) {
        frameWatch_.stop();
        return;
    }
    if (!FrameKnown())
        return;
    frameWatch_.stop();
    // Resizing a window that the window manager iconified maps it again (Qt's xcb): the size
    // waits until the window is restored.
    if (window_.isMinimized())
        return;
    const QMargins margins = window_.windowHandle()->frameMargins();
    const int w = pendingOuterWidth_ >= 0 ? pendingOuterWidth_ - margins.left() - margins.right()
                                          : window_.width();
    const int h = pendingOuterHeight_ >= 0 ? pendingOuterHeight_ - margins.top() - margins.bottom()
                                           : window_.height();
    pendingOuterWidth_ = pendingOuterHeight_ = -1;
    if (!window_.isMaximized())
        window_.resize(std::max(1, w), std::max(1, h));
}

} // namespace dravel
