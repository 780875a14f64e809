#include "windowplacement.h"

#include "framedplace.h"
#include "modal.h"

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
        if (++frameWatchTries_ > 200) { // a window without a frame: the bounds stand as they are
            pendingWidth_ = pendingHeight_ = pendingLeft_ = pendingTop_ = std::nullopt;
            centreOnRestore_.reset();
            frameWatch_.stop();
            return;
        }
        ApplyPending();
    });
}

int WindowPlacement::ClampPosition(int position)
{
    // X11 keeps a window's position in 16 bits. Elsewhere Qt's own limit on sizes keeps every
    // edge of the window within int, whatever its size.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return std::clamp(position, -32768, 32767);
    return std::clamp(position, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void WindowPlacement::WindowStateChanged()
{
    if (!window_.isMinimized() && IsPending())
        WatchForFrame();
}

void WindowPlacement::SetWidth(int width)
{
    const int outer = std::clamp(width, 1, DesktopSize().width());
    if (!FrameKnown()) {
        pendingWidth_ = outer; // the frame is not known yet: fix the size once it is
        WatchForFrame();
    }
    window_.resize(std::max(1, outer - (window_.frameGeometry().width() - window_.width())),
                   window_.height());
}

void WindowPlacement::SetHeight(int height)
{
    const int outer = std::clamp(height, 1, DesktopSize().height());
    if (!FrameKnown()) {
        pendingHeight_ = outer;
        WatchForFrame();
    }
    window_.resize(window_.width(),
                   std::max(1, outer - (window_.frameGeometry().height() - window_.height())));
}

// move() places the frame's top-left corner; before the window is mapped Qt asks the window
// manager to put the frame there. The position is applied again once the frame is known (see
// ApplyPending).
void WindowPlacement::SetTop(int top)
{
    const int y = ClampPosition(top);
    if (!FrameKnown()) {
        pendingTop_ = y;
        WatchForFrame();
    }
    window_.move(window_.frameGeometry().left(), y);
}

void WindowPlacement::SetLeft(int left)
{
    const int x = ClampPosition(left);
    if (!FrameKnown()) {
        pendingLeft_ = x;
        WatchForFrame();
    }
    window_.move(x, window_.frameGeometry().top());
}

void WindowPlacement::SetMaximized()
{
    // Restored, the window comes back at the size it has now, centred as at its first show; the
    // centring waits until the frame is known.
    if (!window_.isVisible())
        centreOnRestore_ = window_.size();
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
    return FrameTopLeft().y();
}

int WindowPlacement::Left() const
{
    return FrameTopLeft().x();
}

QPoint WindowPlacement::FrameTopLeft() const
{
    const std::optional<QPoint> client = ClientPositionOnScreen(window_);
    if (!client)
        return window_.frameGeometry().topLeft();
    const QMargins margins = KnownFrame(window_).value_or(QMargins());
    return *client - QPoint(margins.left(), margins.top());
}

bool WindowPlacement::IsMaximized() const
{
    return window_.windowState().testFlag(Qt::WindowMaximized);
}

// Qt's Wayland plugin has no way to learn or set a top-level window's position, which the Wayland
// protocol leaves to the compositor (QTBUG-80612): it reports the frame's offset from a made-up
// origin instead.
bool WindowPlacement::HasPosition() const
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool WindowPlacement::FrameKnown() const
{
    return KnownFrame(window_).has_value();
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

void WindowPlacement::ApplyPending()
{
    if (!IsPending()) {
        frameWatch_.stop();
        return;
    }
    if (!FrameKnown())
        return;
    frameWatch_.stop();
    // Resizing a window that the window manager iconified maps it again (Qt's xcb), and a
    // maximised window's bounds are the window manager's: what is asked for waits until the
    // window is restored.
    if (window_.isMinimized() || window_.isMaximized())
        return;
    // The whole client rectangle at once, worked out from the outer bounds asked for and the
    // frame the window manager reports now, never from where Qt last saw the window. Under
    // kwin Qt may have taken the window's position before the frame was put around it, with a
    // frame of nothing: a move or resize relative to that position (as move() or resize()
    // make) lifts the window by its title bar, and the close stores that. setGeometry() names
    // the client rectangle itself, which the window manager places exactly.
    const QMargins margins = *KnownFrame(window_);
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    QSize client = centreOnRestore_.value_or(window_.size());
    if (pendingWidth_)
        client.setWidth(std::max(1, *pendingWidth_ - frame.width()));
    if (pendingHeight_)
        client.setHeight(std::max(1, *pendingHeight_ - frame.height()));
    QPoint topLeft = window_.geometry().topLeft() - QPoint(margins.left(), margins.top());
    if (centreOnRestore_)
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            topLeft = CentredIn(screen->geometry(), client + frame);
    topLeft = QPoint(pendingLeft_.value_or(topLeft.x()), pendingTop_.value_or(topLeft.y()));
    pendingWidth_ = pendingHeight_ = pendingLeft_ = pendingTop_ = std::nullopt;
    centreOnRestore_.reset();
    if (HasPosition())
        PlaceFramed(window_, QRect(topLeft + QPoint(margins.left(), margins.top()), client));
    else
        window_.resize(client);
}

} // namespace dravel
