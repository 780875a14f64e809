#include "ui/MainFrm.h"

#include "mainwindowtest.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace dravel;

// The window's placement: what a start applies of the stored values and what a close stores.
class WindowPlacementTest : public test::MainWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { MakeEnvironment(); }
    void init() { ResetForCase(); }
    void cleanupTestCase() { env_.reset(); }

    void placementDefaultsThenRoundTripWithoutDrift()
    {
        {
            TMainForm form;
            const test::MainWindowParts w(form);
            QVERIFY(Start(form));
            form.close();
        }
        QCOMPARE(StoredValue("MF_Width"), QStringLiteral("300"));
        QCOMPARE(StoredValue("MF_Maximized"), QStringLiteral("0"));
        StoreValues({{"MF_Width", QStringLiteral("420")}, {"MF_Left", QStringLiteral("7")}});
        for (int run = 0; run < 5; ++run) {
            TMainForm form;
            const test::MainWindowParts w(form);
            QVERIFY(Start(form, QRect(7, 20, 420, 380)));
            w.Exit1->trigger();
            QVERIFY(!form.isVisible());
        }
        QCOMPARE(StoredValue("MF_Width"), QStringLiteral("420"));
        QCOMPARE(StoredValue("MF_Height"), QStringLiteral("380"));
        QCOMPARE(StoredValue("MF_Top"), QStringLiteral("20"));
        QCOMPARE(StoredValue("MF_Left"), QStringLiteral("7"));
    }

    // A stored size is applied up to that of the whole desktop, and the close writes the size
    // the window really had; a size within the desktop is applied exactly as stored.
    void storedSizeIsCappedAtTheDesktop_data()
    {
        QRect all;
        for (const QScreen *screen : QGuiApplication::screens())
            all |= screen->geometry();
        const QSize desktop = all.size();
        QVERIFY(desktop.width() > 500 && desktop.height() > 400);
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QSize>("size");
        QTest::newRow("largest") << QStringLiteral("2147483647") << QStringLiteral("2147483647")
                                 << desktop;
        QTest::newRow("one pixel over") << QString::number(desktop.width() + 1)
                                        << QString::number(desktop.height() + 1) << desktop;
        QTest::newRow("wide only")
            << QStringLiteral("40000") << QStringLiteral("400") << QSize(desktop.width(), 400);
        QTest::newRow("within") << QStringLiteral("500") << QStringLiteral("400")
                                << QSize(500, 400);
        QTest::newRow("desktop") << QString::number(desktop.width())
                                 << QString::number(desktop.height()) << desktop;
    }

    void storedSizeIsCappedAtTheDesktop()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QSize, size);
        StoreValues({{"MF_Width", width}, {"MF_Height", height}});
        TMainForm form;
        const test::MainWindowParts w(form);
        QVERIFY2(Start(form, QRect(QPoint(20, 20), size)),
                 qPrintable(QStringLiteral("%1x%2")
                                .arg(form.frameGeometry().width())
                                .arg(form.frameGeometry().height())));
        QVERIFY(form.close());
        QCOMPARE(StoredValue("MF_Width"), QString::number(size.width()));
        QCOMPARE(StoredValue("MF_Height"), QString::number(size.height()));
    }

    // A stored position is used as it is where the window system can place a window there, and
    // brought to the nearest place it can otherwise (offscreen, Qt's own limit on sizes); the
    // close stores where the window is. No stored value overflows anything on the way. The
    // offscreen platform moves a client area placed left of or above its 2-pixel frame right or
    // down by that frame, as it does when the window is sized to the frame it turned out to have.
    void storedPositionIsKeptWithinTheWindowSystem_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("largest") << QStringLiteral("2147483647") << QStringLiteral("2147483647")
                                 << QPoint(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        QTest::newRow("smallest") << QStringLiteral("-2147483648") << QStringLiteral("-2147483648")
                                  << QPoint(-QWIDGETSIZE_MAX + 2, -QWIDGETSIZE_MAX + 2);
        QTest::newRow("off the screen")
            << QStringLiteral("-4") << QStringLiteral("40000") << QPoint(-2, 40000);
        QTest::newRow("on the screen's edge")
            << QStringLiteral("0") << QStringLiteral("0") << QPoint(0, 0);
    }

    void storedPositionIsKeptWithinTheWindowSystem()
    {
        QFETCH(QString, left);
        QFETCH(QString, top);
        QFETCH(QPoint, position);
        StoreValues({{"MF_Left", left}, {"MF_Top", top}});
        TMainForm form;
        QVERIFY(Start(form, QRect(position, QSize(300, 380))));
        QVERIFY(form.close());
        QCOMPARE(StoredValue("MF_Left"), QString::number(position.x()));
        QCOMPARE(StoredValue("MF_Top"), QString::number(position.y()));
    }

    void storedMaximisedStateIsApplied()
    {
        StoreValues({{"MF_Maximized", QStringLiteral("1")},
                     {"MF_Width", QStringList{QStringLiteral("1"), QStringLiteral("2")}}});
        TMainForm form;
        const test::MainWindowParts w(form);
        QVERIFY(Start(form, std::nullopt));
        QCOMPARE(w.NodeCount(), 6); // the wrong type of MF_Width was never read
        form.close();
        QCOMPARE(StoredValue("MF_Maximized"), QStringLiteral("1"));
    }

    void failedSaveKeepsTheWindowOpen()
    {
#if defined(_WIN32)
        QSKIP("a registry key cannot be made unwritable here; the registry store's own tests "
              "cover its failures");
#else
        TMainForm form;
        const test::MainWindowParts w(form);
        QVERIFY(Start(form));
        // A regular file where the settings directory should be: nothing can be written.
        QFile blocker(env_->SettingsPath(QStringLiteral("Pennick")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto report = CollectReport();
        form.close();
        QCOMPARE(report->text, QStringLiteral("Failed to set data for 'MF_Width'"));
        QVERIFY(report->centred);
        QVERIFY(form.isVisible());
        QVERIFY(QFile::remove(blocker.fileName()));
        QVERIFY(form.close());
#endif
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "windowplacement_test.moc"
