#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

#include <optional>

class QWidget;

namespace dravel {

// Where the X server has window's client area now, in screen pixels, or nothing where it cannot
// be asked (another window system, a scaled screen). Qt's own idea of the position is where it
// last asked the window to be: a window manager that keeps a window on the screen, or places it
// otherwise, need not tell.
std::optional<QPoint> ClientPositionOnScreen(const QWidget &window);

// The frame the window manager has put around window, or nothing while there is none yet. Under X
// it is what the window manager reports (_NET_FRAME_EXTENTS): Qt's own frame margins are worked
// out from the window's parents when that is not set yet, and while kwin is still framing a new
// window they come out as nonsense (negative, from the 1 by 1 window it wraps the client in
// first).
std::optional<QMargins> KnownFrame(const QWidget &window);

// Puts the client rectangle of window, which the window manager has already framed, at client,
// and for a short while after puts it back there whenever the X server has it elsewhere: a window
// manager may finish its own placement of a new or restored window after Dravel's (mutter and
// kwin did on a busy machine).
void PlaceFramed(QWidget &window, const QRect &client);

} // namespace dravel
