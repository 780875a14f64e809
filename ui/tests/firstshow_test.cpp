#include "ui/MainFrm.h"

#include "mainwindowtest.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTest>

#include <filesystem>

using namespace dravel;

// The window's first show: its first activation loads the placement and the data once, a
// failure of it is reported over the window, and a window started minimised waits for its restore.
class FirstShowTest : public test::MainWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { MakeEnvironment(); }
    void init() { ResetForCase(); }
    void cleanupTestCase() { env_.reset(); }

    void firstActivationLoadsTheTreeOnce()
    {
        TMainForm form;
        const test::MainWindowParts w(form);
        QAbstractItemModelTester tester(w.Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(Start(form));
        QCOMPARE(w.NodeCount(), 6);
        const QModelIndex root = w.Model()->index(0, 0);
        QCOMPARE(root.data().toString(), QStringLiteral("Dravel File v2.0 Test"));
        QVERIFY(w.Editor->isExpanded(root));
        QVERIFY(!w.Editor->isExpanded(w.Model()->index(0, 0, root)));
        QCOMPARE(w.Model()->rowCount(root), 2);
        QCOMPARE(form.windowTitle(), QStringLiteral("Dravel"));
        QVERIFY(w.Use->text().isEmpty() && w.Desc->text().isEmpty());
        QCOMPARE(form.focusWidget(), w.Editor);
        // The raw lines came with the tree: a verb shows its details.
        w.Editor->setCurrentIndex(w.Model()->IndexOf(5));
        QCOMPARE(form.windowTitle(), QStringLiteral("Dravel - [Math]"));
        QCOMPARE(w.Use->text(), QStringLiteral("sin(double x)"));
        QCOMPARE(w.Desc->text(), QStringLiteral("Sine."));

        // Later activations load nothing, even after the file changed.
        WriteData("other\r\nEOF\r\n");
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&form, &activate);
        QCOMPARE(w.NodeCount(), 6);

        // The view follows a reload; the model stays consistent throughout.
        w.ReloadDataFile1->trigger();
        QCOMPARE(w.NodeCount(), 1);
        QCOMPARE(w.Model()->index(0, 0).data().toString(), QStringLiteral("Dravel File vother"));
    }

    // A failure of the first activation is reported once the window is on screen, over it; the
    // data is then loaded only when the user asks for it.
    void firstActivationFailureIsReportedOverTheWindow_data()
    {
        QTest::addColumn<QByteArray>("width");
        QTest::addColumn<bool>("dataFile");
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("placed");
        QTest::newRow("data file missing")
            << QByteArray() << false << QStringLiteral("File not found.") << true;
        QTest::newRow("stored width of the wrong type")
            << QByteArray("@ByteArray(640)") << true
            << QStringLiteral("Invalid data type for 'MF_Width'") << false;
    }

    void firstActivationFailureIsReportedOverTheWindow()
    {
        QFETCH(QByteArray, width);
        QFETCH(bool, dataFile);
        QFETCH(QString, report);
        QFETCH(bool, placed);
        if (!width.isEmpty())
            QVERIFY(env_->WriteSettings("MF_Width=" + width + "\n"));
        if (!dataFile)
            std::filesystem::remove(env_->DataPath());
        TMainForm form;
        const test::MainWindowParts w(form);
        const QSize design = form.size();
        bool windowOnScreen = false;
        auto seen = test::AnswerNextMessageBox([&](QMessageBox *box) {
            windowOnScreen =
                form.isVisible() && form.windowHandle() && form.windowHandle()->isExposed();
            box->button(QMessageBox::Ok)->click();
        });
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_VERIFY(seen->seen);
        QVERIFY(seen->centred);
        QCOMPARE(seen->text, report);
        QCOMPARE(seen->title, QStringLiteral("Dravel"));
        QCOMPARE(seen->icon, QMessageBox::Critical);
        QVERIFY(windowOnScreen);
        QCOMPARE(w.Model()->rowCount(), 0);
        if (placed) {
            QTRY_COMPARE(form.frameGeometry(), DefaultFrame);
        } else { // the window stays centred at its design size
            QCOMPARE(form.size(), design);
            QVERIFY(test::CentredOnScreen(&form));
        }

        WriteData(Sample);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(w.Editor, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(w.NodeCount(), 6);
        QCOMPARE(w.Model()->rowCount(), 1);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Started minimised, the window reads nothing until it is restored; it is then centred as at
    // a first show, and the placement and the data are loaded, as at a normal start.
    void startPlacesTheWindow_data()
    {
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<QByteArray>("conf");
        QTest::addColumn<QRect>("frame"); // where the placement puts the window; none: maximised
        for (const bool minimised : {false, true}) {
            const char *start = minimised ? "minimised, " : "normal, ";
            QTest::addRow("%snothing stored", start) << minimised << QByteArray() << DefaultFrame;
            QTest::addRow("%sstored bounds", start)
                << minimised << QByteArray("MF_Width=420\nMF_Left=7\n") << QRect(7, 20, 420, 380);
            QTest::addRow("%sstored maximised", start)
                << minimised << QByteArray("MF_Maximized=1\n") << QRect();
        }
    }

    void startPlacesTheWindow()
    {
        QFETCH(bool, minimised);
        QFETCH(QByteArray, conf);
        QFETCH(QRect, frame);
        if (!conf.isEmpty())
            QVERIFY(env_->WriteSettings(conf));
        TMainForm form;
        const test::MainWindowParts w(form);
        const QSize design = form.size();
        if (minimised) {
            form.showMinimized();
            QTest::qWait(100);
            QVERIFY(form.isMinimized());
            // Neither the placement nor the data read yet.
            QCOMPARE(form.size(), design);
            QCOMPARE(w.NodeCount(), 0);
            form.windowHandle()->showNormal(); // restored by the window system, as by the user
        } else {
            form.show();
        }
        QTRY_COMPARE(w.NodeCount(), 6);
        if (frame.isValid()) {
            QTRY_COMPARE(form.frameGeometry(), frame);
        } else {
            // Maximised; restored, the window would come back centred at its design size.
            QTRY_VERIFY(form.isMaximized());
            QCOMPARE(form.normalGeometry().size(), design);
            const QPoint offset =
                form.normalGeometry().center() - form.screen()->geometry().center();
            QVERIFY2(offset.manhattanLength() <= 16,
                     qPrintable(QString::number(offset.manhattanLength())));
        }
    }
};

QTEST_MAIN(FirstShowTest)
#include "firstshow_test.moc"
