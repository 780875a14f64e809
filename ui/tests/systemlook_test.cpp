// The window as Windows draws it, on Qt's own Windows platform: in the system's message font and
// with tooltips in the system's tooltip colours. It needs no desktop: nothing is asked of a
// window on the screen, only of what Qt draws.
#include "ui/startup.h"

#include "mainwindowtest.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMap>
#include <QPoint>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <windows.h>

#include <string>

using namespace dravel;
using namespace dravel::test;

namespace {

// The system's message font (the one Windows' own dialogs and message boxes use) as GDI draws
// it on the screen: the face it selects, its line height and ascent, and the width of a text.
struct GdiFont {
    QString asked;
    QString drawn;
    int height = 0;
    int ascent = 0;
    int width = 0;
};

const QString SampleText = QStringLiteral("Formatted input and output");

GdiFont MessageFont()
{
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        return {};
    GdiFont font;
    font.asked = QString::fromWCharArray(metrics.lfMessageFont.lfFaceName);
    HDC screen = GetDC(nullptr);
    HFONT handle = CreateFontIndirectW(&metrics.lfMessageFont);
    HGDIOBJ before = SelectObject(screen, handle);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(screen, LF_FACESIZE, face);
    font.drawn = QString::fromWCharArray(face);
    TEXTMETRICW text = {};
    GetTextMetricsW(screen, &text);
    font.height = text.tmHeight;
    font.ascent = text.tmAscent;
    const std::wstring sample = SampleText.toStdWString();
    SIZE size = {};
    GetTextExtentPoint32W(screen, sample.c_str(), static_cast<int>(sample.size()), &size);
    font.width = size.cx;
    SelectObject(screen, before);
    DeleteObject(handle);
    ReleaseDC(nullptr, screen);
    return font;
}

bool UnderWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

QColor SysColour(int index)
{
    const COLORREF value = GetSysColor(index);
    return QColor(GetRValue(value), GetGValue(value), GetBValue(value));
}

QWidget *ShownTip()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace

class SystemLookTest : public MainWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        MakeEnvironment();
        SetUpApplication();
    }
    void init() { ResetForCase(); }

    // The window and its controls draw in the system's message font, which is a face the system
    // has (GDI draws it under its own name, not a substitute) and which Qt measures as GDI does.
    // In the checks' wine prefix (scripts/wine-look.sh) that is wine's Tahoma, 8 points, whose
    // lines are the 13 pixels the window is laid out for.
    void windowDrawsInTheMessageFont()
    {
        const GdiFont system = MessageFont();
        QVERIFY(!system.asked.isEmpty());
        QCOMPARE(system.drawn, system.asked);
        TMainForm form;
        const MainWindowParts w(form);
        for (const QWidget *control :
             {static_cast<const QWidget *>(&form), static_cast<const QWidget *>(w.Editor),
              static_cast<const QWidget *>(w.Desc)}) {
            const QFont font = control->font();
            QCOMPARE(QFontInfo(font).family(), system.drawn);
            const QFontMetrics metrics(font);
            QCOMPARE(metrics.height(), system.height);
            QCOMPARE(metrics.ascent(), system.ascent);
            QCOMPARE(metrics.horizontalAdvance(SampleText), system.width);
        }
        if (UnderWine()) {
            QCOMPARE(system.drawn, QStringLiteral("Tahoma"));
            QCOMPARE(system.height, 13);
            QCOMPARE(system.ascent, 11);
        }
    }

    // A tooltip is a panel of the system's tooltip background (COLOR_INFOBK), framed and written
    // in its tooltip text colour (COLOR_INFOTEXT): those two colours are all it draws, but for
    // the smoothing of the letters' edges, and the text colour is the ink farthest from the
    // background.
    void tooltipsDrawInTheSystemTooltipColours()
    {
        const QColor text = SysColour(COLOR_INFOTEXT);
        const QColor background = SysColour(COLOR_INFOBK);
        QWidget owner;
        owner.resize(200, 100);
        QToolTip::showText(QPoint(50, 50), SampleText, &owner);
        QVERIFY(QTest::qWaitFor([] { return ShownTip() != nullptr; }));
        const QImage image = ShownTip()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QToolTip::hideText();
        QVERIFY(image.width() > 20 && image.height() > 10);

        QMap<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        const auto distance = [&](QRgb pixel) {
            return qAbs(qRed(pixel) - background.red()) + qAbs(qGreen(pixel) - background.green()) +
                   qAbs(qBlue(pixel) - background.blue());
        };
        QRgb farthest = background.rgb();
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (distance(it.key()) > distance(farthest))
                farthest = it.key();
        QCOMPARE(QColor(image.pixel(image.width() / 2, 1)), background); // above the text
        QCOMPARE(QColor(image.pixel(0, image.height() / 2)), text);      // the frame
        QCOMPARE(QColor(farthest), text);
        QVERIFY2(counts.value(background.rgb()) > image.width() * image.height() / 2,
                 "the background is most of the tooltip");
        // The text's own pixels, beyond the frame's.
        QVERIFY(counts.value(text.rgb()) > 2 * (image.width() + image.height()) + 20);
    }
};

QTEST_MAIN(SystemLookTest)
#include "systemlook_test.moc"
