#include "ui/MainFrm.h"

#include "mainwindowtest.h"

#include <QApplication>
#include <QImage>
#include <QTest>

using namespace dravel;

// The tree control as the window shows it.
class TreeViewTest : public test::MainWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { MakeEnvironment(); }
    void init() { ResetForCase(); }
    void cleanupTestCase() { env_.reset(); }

    void selectionIsHighlightedOnlyWhileTheTreeHasTheFocus()
    {
        TMainForm form;
        const test::MainWindowParts w(form);
        QVERIFY(Start(form));
        const QModelIndex category = w.Model()->index(0, 0, w.Model()->index(0, 0));
        const QRect item = w.Editor->visualRect(category);
        QVERIFY(!item.isEmpty());
        // The row as it stands on the screen, branch area included.
        const auto row = [&] {
            QCoreApplication::processEvents();
            const QPoint origin = w.Editor->viewport()->mapTo(&form, QPoint(0, item.top()));
            return form.screen()
                ->grabWindow(form.winId(), origin.x(), origin.y(), w.Editor->viewport()->width(),
                             item.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        // Highlighted: most of the row looks other than the same row not selected.
        const auto highlighted = [](const QImage &image, const QImage &plain) {
            int changed = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    changed += image.pixel(x, y) != plain.pixel(x, y);
            return changed > image.width() * image.height() / 2;
        };
        const auto focusIn = [&](QWidget *w) {
            w->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), w);
        };

        focusIn(w.Desc);
        const QImage unselected = row();
        w.Editor->setCurrentIndex(category);
        QVERIFY(w.Editor->selectionModel()->isSelected(category));
        QCOMPARE(row(), unselected);

        focusIn(w.Editor);
        QVERIFY(highlighted(row(), unselected));

        focusIn(w.Use);
        QCOMPARE(row(), unselected);
        QVERIFY(w.Editor->selectionModel()->isSelected(category));

        // Another window active: the tree has no focus either, until Dravel is active again.
        focusIn(w.Editor);
        QWidget other;
        other.setGeometry(form.geometry().translated(form.width() + 20, 0));
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(row(), unselected);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_COMPARE(QApplication::focusWidget(), w.Editor);
        QVERIFY(highlighted(row(), unselected));
        QVERIFY(w.Editor->selectionModel()->isSelected(category));
    }
};

QTEST_MAIN(TreeViewTest)
#include "treeview_test.moc"
