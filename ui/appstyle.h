#pragma once

#include <QProxyStyle>

namespace dravel {

// The desktop's own style, but for the icon of a menu bar's extension button ("more menus"),
// which is drawn here. Qt's menu bar asks for that icon as it is made, and the common styles
// read it from a PNG by file name; that first image read by name loads every image format
// plugin installed (GIF, ICO and JPEG with libjpeg on Debian), a cost paid at every start by a
// program that reads no other image by name. Tooltips are drawn in the system's own tooltip
// colours where it names them (SystemTipColours): a plain panel of its background, framed and
// written in its text colour.
class TAppStyle : public QProxyStyle {
    Q_OBJECT
public:
    // The style the application would use without this one (the one named by -style or
    // QT_STYLE_OVERRIDE, else the desktop's), or base, which it takes over; with that icon.
    explicit TAppStyle(QStyle *base = nullptr);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

} // namespace dravel
