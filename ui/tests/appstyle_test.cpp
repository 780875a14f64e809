#include "ui/appstyle.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPalette>
#include <QStyleFactory>
#include <QTest>

using namespace dravel;

class AppStyleTest : public QObject {
    Q_OBJECT

private slots:
    // The style draws the menu bar's extension icon itself, in the colour of button texts, at
    // both scales, pointing right or down; every other standard icon is the desktop style's.
    void drawsTheExtensionIconAndLeavesTheRest()
    {
        TAppStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        const QColor ink = style.standardPalette().color(QPalette::ButtonText);
        const auto inked = [&](const QImage &image, const QRect &area) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (image.pixelColor(x, y).alpha() > 128)
                        return image.pixelColor(x, y).rgb() == ink.rgb();
            return false;
        };
        for (const auto which : {QStyle::SP_ToolBarHorizontalExtensionButton,
                                 QStyle::SP_ToolBarVerticalExtensionButton}) {
            const QIcon icon = style.standardIcon(which);
            QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
            const QImage image = icon.pixmap(QSize(16, 16), 1.0).toImage();
            // Right-pointing chevrons lie in the middle rows, downward ones in the middle columns.
            const bool vertical = which == QStyle::SP_ToolBarVerticalExtensionButton;
            QVERIFY(inked(image, vertical ? QRect(4, 0, 8, 16) : QRect(0, 4, 16, 8)));
            QVERIFY(!inked(image, vertical ? QRect(0, 0, 3, 16) : QRect(0, 0, 16, 3)));
        }
        QVERIFY(!style.standardIcon(QStyle::SP_MessageBoxCritical).isNull());
    }
};

QTEST_MAIN(AppStyleTest)
#include "appstyle_test.moc"
