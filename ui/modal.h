#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>

class QDialog;
class QWidget;

namespace dravel {

enum class DialogPlacement { Own, CentredOnScreen };

// Runs dialog modally above every window of Dravel: the dialog stays on top itself, and a main
// window that stays on top gives that up until the dialog closes, so it can never cover it.
// CentredOnScreen opens it with its frame in the middle of the primary screen; Own leaves its
// place to it.
int RunModal(QDialog &dialog, DialogPlacement placement = DialogPlacement::Own);

// The top-left corner that centres something of size in area, never left of or above the area.
inline QPoint CentredIn(const QRect &area, const QSize &size)
{
    return {area.left() + std::max(0, (area.width() - size.width()) / 2),
            area.top() + std::max(0, (area.height() - size.height()) / 2)};
}

// Centres the outer frame of window, which is about to be shown, in area. The window manager
// puts the frame around a window only once it is mapped, so it is placed now as if its frame
// were that of guide (a window already on screen, framed by the same window manager), and
// centred again by its real frame and the size it really shows once the frame is known.
void CentreByFrame(QWidget &window, const QRect &area, const QWidget *guide);

} // namespace dravel
