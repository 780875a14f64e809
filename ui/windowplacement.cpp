#include "windowplacement.h"

#include "windowframe.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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

WindowPlacement::WindowPlacement(QWidget &window) : window_(window), frame_(WindowFrame::Of(window))
{
}

// Within what the window system keeps (X: 16 bits), and Qt's own limit on sizes, which keeps
// every edge of the window within int whatever its size.
int WindowPlacement::ClampPosition(int position) const
{
    return std::clamp(position, std::max(frame_.LeastCoordinate(), -QWIDGETSIZE_MAX),
                      std::min(frame_.MostCoordinate(), QWIDGETSIZE_MAX));
}

void WindowPlacement::WindowStateChanged()
{
    frame_.StateChanged();
}

// Each value is applied at once, to the bounds wanted so far (the window manager's frame around
// the window may not be known yet).
void WindowPlacement::SetWidth(int width)
{
    QRect outer = frame_.WantedOuter();
    outer.setWidth(std::clamp(width, 1, DesktopSize().width()));
    frame_.Place(outer);
}

void WindowPlacement::SetHeight(int height)
{
    QRect outer = frame_.WantedOuter();
    outer.setHeight(std::clamp(height, 1, DesktopSize().height()));
    frame_.Place(outer);
}

void WindowPlacement::SetTop(int top)
{
    QRect outer = frame_.WantedOuter();
    outer.moveTop(ClampPosition(top));
    frame_.Place(outer);
}

void WindowPlacement::SetLeft(int left)
{
    QRect outer = frame_.WantedOuter();
    outer.moveLeft(ClampPosition(left));
    frame_.Place(outer);
}

void WindowPlacement::SetMaximized()
{
    // Restored, the window comes back at the size it has now, centred as at its first show.
    if (!window_.isVisible())
        if (const QScreen *screen = CentringScreen())
            frame_.CentreWhenRestored(screen->geometry());
    window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
}

int WindowPlacement::Width() const
{
    return frame_.Outer().width();
}

int WindowPlacement::Height() const
{
    return frame_.Outer().height();
}

int WindowPlacement::Top() const
{
    return frame_.Outer().top();
}

int WindowPlacement::Left() const
{
    return frame_.Outer().left();
}

bool WindowPlacement::IsMaximized() const
{
    return window_.windowState().testFlag(Qt::WindowMaximized);
}

bool WindowPlacement::HasPosition() const
{
    return frame_.CanPosition();
}

} // namespace dravel
