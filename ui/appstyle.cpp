/*
 * Handles three requests of the style itself and passes the rest on to the base style. The
 * extension icon is painted on the spot in the asking control's colours. Tooltip colours are
 * looked up both when a tip is polished, for its palette, and when its panel is drawn, so text and
 * panel agree; where the system names none, the base style's result stands.
 */
#include "appstyle.h"

#include "desktop.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

#include <optional>

namespace dravel {

namespace {

// Two chevrons pointing right (or down), in the colour of button texts, at 16 and 32 pixels.
QIcon ExtensionIcon(const QColor &colour, bool vertical)
{
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Turning about the origin moves the drawing to negative x, so it is first shifted by its
        // width: at size 16 the tip (7.5, 8) lands on (8, 7.5), pointing down.
        if (vertical) {
            painter.translate(size, 0);
            painter.rotate(90);
        }
        // Coordinates below are in sixteenths of the image; at 32 pixels the pen doubles too, from
        // 1.5 to 3.
        painter.scale(size / 16.0, size / 16.0);
        QPen pen(colour, 1.5);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        for (const double left : {4.0, 8.5}) {
            QPainterPath chevron;
            chevron.moveTo(left, 4.5);
            chevron.lineTo(left + 3.5, 8);
            chevron.lineTo(left, 11.5);
            painter.drawPath(chevron);
        }
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

TAppStyle::TAppStyle(QStyle *base) : QProxyStyle(base) {}

QIcon TAppStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                              const QWidget *widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton ||
        standardIcon == SP_ToolBarVerticalExtensionButton) {
        // Both pointers may be null, so the option's palette comes first, then the widget's, then
        // the style's own.
        const QPalette palette = option   ? option->palette
                                 : widget ? widget->palette()
                                          : standardPalette();
        return ExtensionIcon(palette.color(QPalette::ButtonText),
                             standardIcon == SP_ToolBarVerticalExtensionButton);
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void TAppStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // Qt's tooltip is a label of its own class, which the desktop's style may give colours of
    // its own as it polishes it.
    if (!widget->inherits("QTipLabel"))
        return;
    // This must follow the base class's polish, which could otherwise overwrite the two colours.
    if (const std::optional<TipColours> colours = SystemTipColours()) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::ToolTipText, colours->text);
        palette.setColor(QPalette::ToolTipBase, colours->background);
        widget->setPalette(palette);
    }
}

void TAppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                              QPainter *painter, const QWidget *widget) const
{
    if (element == PE_PanelTipLabel) {
        if (const std::optional<TipColours> colours = SystemTipColours()) {
            painter->fillRect(option->rect, colours->background);
            painter->setPen(colours->text);
            painter->setBrush(Qt::NoBrush);
            // A one-pixel pen draws a rectangle one pixel wider and taller than its size, hence
            // the -1.
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace dravel
