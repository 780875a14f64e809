#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>

class QDialog;

namespace dravel {

enum class DialogPlacement { Own, CentredOnScreen };

// Runs dialog modally above every window of Dravel: the dialog stays on top itself, and a main
// window that stays on top gives that up until the dialog closes, so it can never cover it.
// CentredOnScreen opens it in the middle of the primary screen; Own leaves its place to it.
int RunModal(QDialog &dialog, DialogPlacement placement = DialogPlacement::Own);

// The top-left corner that centres something of size in area, never left of or above the area.
inline QPoint CentredIn(const QRect &area, const QSize &size)
{
    return {area.left() + std::max(0, (area.width() - size.width()) / 2),
            area.top() + std::max(0, (area.height() - size.height()) / 2)};
}

} // namespace dravel
