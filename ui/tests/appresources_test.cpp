#include "ui/appresources.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QTest>

#include "guitestutil.h"

using namespace dravel;

class AppResourcesTest : public QObject {
    Q_OBJECT

private slots:
    // Each built-in image comes drawn at its design size and at twice that: at scale 1 the icon
    // gives the design drawing pixel for pixel, at scale 2 the larger drawing, which is no
    // enlargement of the small one.
    void readsTheBuiltInImagesAtBothScales()
    {
        const auto image = test::Pixels;
        const auto file = test::DrawingFile;
        struct Case {
            QIcon icon;
            int size;
            const char *drawn;
            const char *doubled;
        };
        const Case cases[] = {{TreeImage(CategoryImage), 16, "category.xpm", "category-32.xpm"},
                              {TreeImage(VerbImage), 16, "verb.xpm", "verb-32.xpm"},
                              {TreeImage(RootImage), 16, "root.xpm", "root-32.xpm"},
                              {ProgramIcon(), 32, "dravel.xpm", "dravel-64.xpm"}};
        QList<QImage> seen;
        for (const Case &c : cases) {
            const QSize size(c.size, c.size);
            QCOMPARE(c.icon.availableSizes(), (QList<QSize>{size, size * 2}));
            const QImage atOne = image(c.icon.pixmap(size, 1.0));
            QCOMPARE(atOne.size(), size);
            QCOMPARE(atOne, file(c.drawn));
            const QPixmap atTwo = c.icon.pixmap(size, 2.0);
            QCOMPARE(atTwo.size(), size * 2);
            QCOMPARE(atTwo.devicePixelRatio(), 2.0);
            QCOMPARE(image(atTwo), file(c.doubled));
            QVERIFY2(image(atTwo) != atOne.scaled(size * 2), c.doubled);
            seen << atOne;
        }
        QVERIFY(seen[0] != seen[1] && seen[1] != seen[2] && seen[0] != seen[2]);
        QVERIFY(TreeImage(3).isNull());
    }
};

QTEST_MAIN(AppResourcesTest)
#include "appresources_test.moc"
