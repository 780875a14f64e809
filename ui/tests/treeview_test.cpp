/*
 * Checks the tree control in two settings. The highlighting test starts the real main window,
 * moves the focus between widgets and windows, and compares screen grabs of one row with a grab
 * taken before that row was selected. The popup test needs no main window: it fills a bare
 * TTreeView with ten nodes, sends it a key and looks at whether and where the menu opened.
 */
#include "ui/MainFrm.h"
#include "ui/treeview.h"

#include "mainwindowtest.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QStandardItemModel>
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
        // The first child of the first top-level node. Its rectangle is empty while the parent is
        // collapsed, so the check below stops the test before it compares empty images.
        const QModelIndex category = w.Model()->index(0, 0, w.Model()->index(0, 0));
        const QRect item = w.Editor->visualRect(category);
        QVERIFY(!item.isEmpty());
        // The row as it stands on the screen, branch area included.
        const auto row = [&] {
            // Pending focus and paint events have to run first, or the grab would show the row as
            // it was before the change.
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
            // More than half the pixels must differ, so a focus outline or a recoloured branch
            // marker alone does not count: a row of 200 by 16 needs at least 1601 of its 3200.
            return changed > image.width() * image.height() / 2;
        };
        const auto focusIn = [&](QWidget *w) {
            w->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), w);
        };

        focusIn(w.Desc);
        // The baseline for every later comparison, so it has to be taken before the category
        // becomes current.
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
        // Placed beside the form, 20 pixels past its width, because a window on top of the row
        // would end up in the grab.
        other.setGeometry(form.geometry().translated(form.width() + 20, 0));
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(row(), unselected);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Nobody calls setFocus() here: Qt gives the focus back to the widget that had it when the
        // window is activated again.
        QTRY_COMPARE(QApplication::focusWidget(), w.Editor);
        QVERIFY(highlighted(row(), unselected));
        QVERIFY(w.Editor->selectionModel()->isSelected(category));
    }

    // The tree's popup from the keyboard: Shift+F10 opens it at the selected node, as the Menu
    // key does.
    void shiftF10OpensThePopupAtTheSelectedNode_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Shift+F10 at a node")
            << 5 << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        QTest::newRow("Shift+F10 at the first node")
            << 0 << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        QTest::newRow("F10 alone") << 5 << Qt::KeyboardModifiers() << false;
        QTest::newRow("Ctrl+Shift+F10")
            << 5 << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier) << false;
    }

    void shiftF10OpensThePopupAtTheSelectedNode()
    {
        QFETCH(int, row);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, opens);
        // Declared before the tree, so it is destroyed after the view that uses it.
        QStandardItemModel model;
        for (int i = 0; i < 10; ++i)
            model.appendRow(new QStandardItem(QStringLiteral("node %1").arg(i)));
        dravel::TTreeView tree;
        tree.setModel(&model);
        QMenu popup;
        popup.addAction(QStringLiteral("&Copy Verb"));
        tree.SetPopup(&popup);
        tree.resize(300, 400);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.setCurrentIndex(model.index(row, 0));
        // In viewport coordinates, hence the mapping to global ones before it is compared with the
        // menu's position.
        const QPoint selected = tree.visualRect(model.index(row, 0)).center();
        QTest::keyClick(&tree, Qt::Key_F10, modifiers);
        // Checked straight after the key, so the menu has to open without blocking; a modal exec()
        // would keep keyClick() from returning.
        QCOMPARE(popup.isVisible(), opens);
        if (opens)
            QCOMPARE(popup.pos(), tree.viewport()->mapToGlobal(selected));
        popup.hide();
        QCOMPARE(tree.currentIndex().row(), row); // the selection stays where it was
    }
};

QTEST_MAIN(TreeViewTest)
#include "treeview_test.moc"
