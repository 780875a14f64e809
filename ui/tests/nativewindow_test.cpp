// The application window and the window bounds on Windows' own platform, asked of Windows
// itself: which windows the task bar shows, their owners and icons, minimising to the entry and
// back, the entry's Close, and outer bounds that are GetWindowRect's.
#include "ui/nativewindow.h"
#include "ui/windowplacement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <windows.h>

#include <vector>

using namespace dravel;

namespace {

HWND HandleOf(QWidget &window)
{
    return reinterpret_cast<HWND>(window.winId());
}

// The windows of this program that the task bar shows: visible, no tool window, and unowned or
// marked as an application window.
std::vector<HWND> TaskBarEntries()
{
    std::vector<HWND> found;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM list) {
            const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
            if (IsWindowVisible(window) && !(extended & WS_EX_TOOLWINDOW) &&
                (!GetWindow(window, GW_OWNER) || (extended & WS_EX_APPWINDOW)))
                reinterpret_cast<std::vector<HWND> *>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

QString TitleOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return QString::fromWCharArray(text);
}

QRect WindowRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

HICON Icon(int widthMetric, int heightMetric)
{
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                         GetSystemMetrics(widthMetric),
                                         GetSystemMetrics(heightMetric), LR_SHARED));
}

class ClosingWindow : public QWidget {
public:
    bool closed = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        closed = true;
        QWidget::closeEvent(event);
    }
};

} // namespace

class NativeWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("windows"))
            QSKIP("Windows' own platform only");
    }

    // One entry, the application window's, titled "Dravel" whatever the main window's caption;
    // the main window and a dialog of no parent belong to it; all show the program icon.
    void oneEntryTitledWithTheApplicationTitle()
    {
        ApplicationWindow application;
        QWidget main;
        application.SetMainWindow(main);
        main.setWindowTitle(QStringLiteral("Dravel - [Memory]"));
        main.show();
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("About Dravel"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        const std::vector<HWND> entries = TaskBarEntries();
        QCOMPARE(entries.size(), std::size_t(1));
        const HWND entry = entries.front();
        QCOMPARE(TitleOf(entry), QStringLiteral("Dravel"));
        QCOMPARE(GetWindow(HandleOf(main), GW_OWNER), entry);
        QCOMPARE(GetWindow(HandleOf(dialog), GW_OWNER), entry);

        const HICON big = Icon(SM_CXICON, SM_CYICON);
        const HICON small = Icon(SM_CXSMICON, SM_CYSMICON);
        QVERIFY(big && small);
        for (const HWND window : {entry, HandleOf(main), HandleOf(dialog)}) {
            const QString title = TitleOf(window);
            QVERIFY2(HICON(SendMessageW(window, WM_GETICON, ICON_BIG, 0)) == big,
                     qPrintable(title));
            QVERIFY2(HICON(SendMessageW(window, WM_GETICON, ICON_SMALL, 0)) == small,
                     qPrintable(title));
            QVERIFY2(HICON(GetClassLongPtrW(window, GCLP_HICON)) == big, qPrintable(title));
        }
    }

    // The title bar's minimise box minimises the application to its entry and hides the main
    // window without minimising it; restoring the entry shows it again where it was.
    void minimisingGoesToTheEntryAndBack()
    {
        ApplicationWindow application;
        QWidget main;
        application.SetMainWindow(main);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const HWND window = HandleOf(main);
        const HWND entry = GetWindow(window, GW_OWNER);
        const QRect before = WindowRect(window);

        SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        QTRY_VERIFY(IsIconic(entry));
        QVERIFY(!IsWindowVisible(window));
        QVERIFY(!IsIconic(window));
        QCOMPARE(TaskBarEntries(), std::vector<HWND>{entry});

        SendMessageW(entry, WM_SYSCOMMAND, SC_RESTORE, 0); // as a click on the entry does
        QTRY_VERIFY(IsWindowVisible(window));
        QVERIFY(!IsIconic(entry));
        QCOMPARE(WindowRect(window), before);
        QCOMPARE(NativeOuterBounds(main), std::optional<QRect>(before));
    }

    void theEntrysCloseClosesTheMainWindow()
    {
        ApplicationWindow application;
        ClosingWindow main;
        application.SetMainWindow(main);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        SendMessageW(GetWindow(HandleOf(main), GW_OWNER), WM_SYSCOMMAND, SC_CLOSE, 0);
        QTRY_VERIFY(main.closed);
        QVERIFY(!main.isVisible());
    }

    // The placement's numbers are GetWindowRect's, resize borders included: set before the first
    // show, and read back as Windows has them after the user moved the window.
    void boundsAreGetWindowRect_data()
    {
        QTest::addColumn<QRect>("first");
        QTest::addColumn<QRect>("later");
        QTest::newRow("defaults, then moved")
            << QRect(20, 20, 300, 380) << QRect(146, 67, 428, 527);
        QTest::newRow("off the screen's edges")
            << QRect(-8, -4, 500, 400) << QRect(900, 600, 200, 150);
    }

    void boundsAreGetWindowRect()
    {
        QFETCH(QRect, first);
        QFETCH(QRect, later);
        QWidget main;
        WindowPlacement placement(main);
        placement.SetWidth(first.width());
        placement.SetHeight(first.height());
        placement.SetTop(first.top());
        placement.SetLeft(first.left());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const HWND window = HandleOf(main);
        QCOMPARE(WindowRect(window), first);
        QCOMPARE(QRect(placement.Left(), placement.Top(), placement.Width(), placement.Height()),
                 first);

        SetWindowPos(window, nullptr, later.left(), later.top(), later.width(), later.height(),
                     SWP_NOZORDER | SWP_NOACTIVATE); // as a drag does
        QCOMPARE(QRect(placement.Left(), placement.Top(), placement.Width(), placement.Height()),
                 later);
    }

    // Maximised, the bounds are the maximised rectangle; minimised, those it is restored to.
    void boundsOfAMaximisedAndAMinimisedWindow()
    {
        QWidget main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const HWND window = HandleOf(main);
        QVERIFY(SetNativeOuterBounds(main, QRect(50, 60, 320, 240)));
        main.showMaximized();
        QTRY_VERIFY(IsZoomed(window));
        QCOMPARE(NativeOuterBounds(main), std::optional<QRect>(WindowRect(window)));
        QVERIFY(WindowRect(window).width() > 320);
        main.showNormal();
        QTRY_VERIFY(!IsZoomed(window));
        main.showMinimized();
        QTRY_VERIFY(IsIconic(window));
        QCOMPARE(NativeOuterBounds(main), std::optional<QRect>(QRect(50, 60, 320, 240)));
    }
};

QTEST_MAIN(NativeWindowTest)
#include "nativewindow_test.moc"
