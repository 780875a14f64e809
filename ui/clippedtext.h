#pragma once

#include <QFontMetrics>
#include <QString>

namespace dravel {

// Whether text, drawn in metrics' font, is wider than the room a control gives it: then the
// control shows the whole text as its tooltip, and none when it fits.
inline bool TextIsClipped(const QFontMetrics &metrics, const QString &text, int room)
{
    return metrics.horizontalAdvance(text) > room;
}

} // namespace dravel
