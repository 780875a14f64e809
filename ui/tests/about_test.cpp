// Tests of the About box, run on the real widgets (offscreen).

#include "base/memorystatus.h"
#include "base/programfacts.h"
#include "ui/about.h"
#include "ui/identity.h"

#include "guitestutil.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using dravel::TAboutForm;

namespace {

class TestIdentity final : public dravel::ProgramIdentity {
public:
    QString ProgramName() const override { return name; }
    QString ProgramVersion() const override { return version; }

    QString name = QStringLiteral("Dravel");
    QString version = QStringLiteral("2.0");
};

QIcon SolidIcon(const QColor &colour)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

template <typename T = QLabel> T *Child(const TAboutForm &form, const char *name)
{
    T *child = form.findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("the About box has no %s", name);
    return child;
}

QPushButton *OKButton(const TAboutForm &form)
{
    return Child<QPushButton>(form, "OKButton");
}

// Runs the box with exec(), answered for real: once it is up, answer gets it; whatever the answer
// leaves open is then closed with the OK button, so exec() always returns.
int ExecAnswered(TAboutForm &form, const std::function<void(QWidget *modal)> &answer)
{
    dravel::test::AnswerNextModal([&form, answer](QWidget *modal) {
        answer(modal);
        if (form.isVisible())
            QTest::mouseClick(OKButton(form), Qt::LeftButton);
        // A key click processes events itself: on Windows that takes the wake-up meant for the
        // box's own loop, which would then sleep until some later event. A posted one wakes it.
        QMetaObject::invokeMethod(
            qApp, [] {}, Qt::QueuedConnection);
    });
    return form.exec();
}

// Replaces the application font while it lives.
class AppFont {
public:
    explicit AppFont(const QFont &font) { QApplication::setFont(font); }
    ~AppFont() { QApplication::setFont(saved_); }
    AppFont(const AppFont &) = delete;
    AppFont &operator=(const AppFont &) = delete;

private:
    QFont saved_ = QApplication::font();
};

QFont LargeFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(26);
    return font;
}

// The box as it first shows, in the application font of the moment.
struct ShownBox {
    ShownBox() { form.show(); }

    TestIdentity identity;
    TAboutForm form{identity};
};

// The data of the layout tests: the default font and a large one.
void AddFontRows()
{
    QTest::addColumn<bool>("large");
    QTest::newRow("default font") << false;
    QTest::newRow("large font") << true;
}

// The box's controls, in the order they were made.
QList<QWidget *> Controls(const TAboutForm &form)
{
    return form.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

// The captions and their values, line by line.
constexpr std::pair<const char *, const char *> CaptionsAndValues[] = {
    {"Label4", "url"}, {"PhMemT", "PhMem"}, {"Label2", "freephymem"}, {"Label1", "UsMemP"}};

// The lines of the box from top to bottom, each with the controls on it.
const std::vector<std::vector<const char *>> LinesFromTop = {{"PN"},
                                                             {"V"},
                                                             {"Label3"},
                                                             {"Copyright"},
                                                             {"Label4", "url"},
                                                             {"Bevel1"},
                                                             {"PhMemT", "PhMem"},
                                                             {"Label2", "freephymem"},
                                                             {"Label1", "UsMemP"},
                                                             {"Bevel2"},
                                                             {"OKButton"}};
} // namespace

class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &address) { opened.append(address); }
};

class AboutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setWindowIcon(SolidIcon(Qt::red)); }

    void textsAfterShowing_data();
    void textsAfterShowing();
    void showsTheApplicationIcon();
    void fixedSizeDialogFrame();
    void layoutScalesWithTheFont();
    void noTextClipped_data() { AddFontRows(); }
    void noTextClipped();
    void noControlOverlapsAnother_data() { AddFontRows(); }
    void noControlOverlapsAnother();
    void linesLineUp_data() { AddFontRows(); }
    void linesLineUp();
    void valuesAreRightAligned_data() { AddFontRows(); }
    void valuesAreRightAligned();
    void keys_data();
    void keys();
    void okButtonIsTheOnlyTabStop();
    void closeBoxCloses();
    void homePageLink_data();
    void homePageLink();
    void showingAgainRefreshes();
    void centredFirstThenKeepsItsPosition_data();
    void centredFirstThenKeepsItsPosition();
};

void AboutTest::textsAfterShowing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");

    const auto literal = [](const char *text) {
        return QLatin1Char('^') + QRegularExpression::escape(QString::fromUtf8(text)) +
               QLatin1Char('$');
    };
    QTest::newRow("program name") << QStringLiteral("PN") << literal("Dravel");
    QTest::newRow("version") << QStringLiteral("V") << literal("Version 2.0");
    QTest::newRow("credit") << QStringLiteral("Label3")
                            << literal("Written by the Dravel developers");
    QTest::newRow("copyright") << QStringLiteral("Copyright")
                               << literal("Copyright \u00a9 2026 Pennick");
    QTest::newRow("home page caption") << QStringLiteral("Label4") << literal("Home Page:");
    QTest::newRow("home page link") << QStringLiteral("url") << literal("Pennick");
    QTest::newRow("total caption") << QStringLiteral("PhMemT") << literal("Total Physical Memory:");
    QTest::newRow("total") << QStringLiteral("PhMem") << QStringLiteral("^[0-9]+ MB$");
    QTest::newRow("free caption") << QStringLiteral("Label2") << literal("Free Physical Memory:");
    QTest::newRow("free") << QStringLiteral("freephymem") << QStringLiteral("^[0-9]+ MB$");
    QTest::newRow("load caption") << QStringLiteral("Label1") << literal("Total Memory in Use:");
    QTest::newRow("load") << QStringLiteral("UsMemP")
                          << QStringLiteral("^([0-9]|[1-9][0-9]|100) %$");
}

void AboutTest::textsAfterShowing()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);

    TestIdentity identity;
    TAboutForm form(identity);
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("About Dravel"));
    const QLabel *label = form.findChild<QLabel *>(name);
    QVERIFY(label);
    QVERIFY2(QRegularExpression(pattern).match(label->text()).hasMatch(),
             qPrintable(label->text()));
    QCOMPARE(Child(form, "url")->toolTip(), QString::fromLatin1(dravel::HomePageAddress));
    QCOMPARE(OKButton(form)->text(), QStringLiteral("&OK"));
}

void AboutTest::showsTheApplicationIcon()
{
    TestIdentity identity;
    TAboutForm form(identity);
    form.show();
    const QPixmap icon = Child(form, "ProgramIcon")->pixmap();
    QCOMPARE(icon.deviceIndependentSize().toSize(), QSize(32, 32));
    QCOMPARE(icon.toImage().pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(Child(form, "ProgramIcon")->alignment() & (Qt::AlignLeft | Qt::AlignTop),
             Qt::AlignLeft | Qt::AlignTop);
}

void AboutTest::fixedSizeDialogFrame()
{
    const ShownBox box;
    const TAboutForm &form = box.form;
    QCOMPARE(form.minimumSize(), form.size());
    QCOMPARE(form.maximumSize(), form.size());
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

void AboutTest::layoutScalesWithTheFont()
{
    const ShownBox normal;
    const AppFont font(LargeFont());
    const ShownBox large;

    // The whole box grows with the font, keeping its proportions and staying of fixed size.
    const double ratio = double(large.form.width()) / normal.form.width();
    QVERIFY2(ratio > 1.5, qPrintable(QString::number(ratio)));
    // Both sizes are rounded to whole pixels, and so is every edge: a pixel off in the small box
    // can be ratio pixels off in the large one.
    const auto nearly = [ratio](int big, int small) {
        return std::abs(big - small * ratio) <= 1 + ratio;
    };
    QVERIFY(nearly(large.form.height(), normal.form.height()));
    QCOMPARE(large.form.minimumSize(), large.form.size());
    QCOMPARE(large.form.maximumSize(), large.form.size());

    // Every control keeps its place in the layout: the edge it is anchored at (the right one for
    // right-aligned texts), its top and its bottom move by the same ratio, and what has no text
    // to fit keeps its width's share too. An etched line is drawn at the bottom of its place.
    for (const QWidget *control : Controls(normal.form)) {
        const QString name = control->objectName();
        const QWidget *big = Child<QWidget>(large.form, qPrintable(name));
        const QRect a = control->geometry();
        const QRect b = big->geometry();
        const auto *label = qobject_cast<const QLabel *>(control);
        const bool right = label && (label->alignment() & Qt::AlignRight);
        const int edge = right ? a.x() + a.width() : a.x();
        const int bigEdge = right ? b.x() + b.width() : b.x();
        QVERIFY2(nearly(bigEdge, edge), qPrintable(name));
        const bool etchedLine = !label && qobject_cast<const QFrame *>(control);
        if (!etchedLine)
            QVERIFY2(nearly(b.y(), a.y()), qPrintable(name));
        QVERIFY2(nearly(b.y() + b.height(), a.y() + a.height()), qPrintable(name));
        if (!label || label->text().isEmpty())
            QVERIFY2(nearly(b.width(), a.width()), qPrintable(name));
    }
}

void AboutTest::noTextClipped()
{
    QFETCH(bool, large);
    const AppFont font(large ? LargeFont() : QApplication::font());
    const ShownBox box;
    const QRect client = box.form.rect();
    for (const QWidget *control : Controls(box.form)) {
        const QString name = control->objectName();
        QVERIFY2(client.contains(control->geometry()), qPrintable(name));
        if (const auto *label = qobject_cast<const QLabel *>(control)) {
            const QSize needed = label->sizeHint();
            QVERIFY2(label->width() >= needed.width() && label->height() >= needed.height(),
                     qPrintable(QStringLiteral("%1: %2x%3 for %4x%5 of \"%6\"")
                                    .arg(name)
                                    .arg(label->width())
                                    .arg(label->height())
                                    .arg(needed.width())
                                    .arg(needed.height())
                                    .arg(label->text())));
        }
    }
    const QPushButton *ok = OKButton(box.form);
    QVERIFY(ok->width() >= ok->fontMetrics().horizontalAdvance(QStringLiteral("OK")));
}

void AboutTest::noControlOverlapsAnother()
{
    QFETCH(bool, large);
    const AppFont font(large ? LargeFont() : QApplication::font());
    const ShownBox box;
    const QList<QWidget *> controls = Controls(box.form);
    QCOMPARE(controls.size(), 16);
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                     qPrintable(controls[i]->objectName() + QStringLiteral(" overlaps ") +
                                controls[j]->objectName()));
        }
    }
}

void AboutTest::linesLineUp()
{
    QFETCH(bool, large);
    const AppFont font(large ? LargeFont() : QApplication::font());
    const ShownBox box;
    const TAboutForm &form = box.form;

    // The lines follow one another from top to bottom, each clear of the one above it; the icon
    // stands beside the program name, left of every line's text.
    int above = -1;
    for (const auto &line : LinesFromTop) {
        const QRect first = Child<QWidget>(form, line.front())->geometry();
        QVERIFY2(first.top() > above, line.front());
        for (const char *name : line) {
            QCOMPARE(Child<QWidget>(form, name)->geometry().top(), first.top());
            above = std::max(above, Child<QWidget>(form, name)->geometry().bottom());
        }
    }
    const QRect icon = Child(form, "ProgramIcon")->geometry();
    QCOMPARE(icon.top(), Child(form, "PN")->geometry().top());

    // The texts and the etched lines start at one left edge, right of the icon; the etched lines
    // are two pixels high and reach past the values.
    const int left = Child(form, "PN")->x();
    QVERIFY(icon.right() < left);
    for (const char *name :
         {"V", "Label3", "Copyright", "Label4", "Bevel1", "PhMemT", "Label2", "Label1", "Bevel2"})
        QVERIFY2(Child<QWidget>(form, name)->x() == left, name);
    for (const char *name : {"Bevel1", "Bevel2"}) {
        const QWidget *line = Child<QWidget>(form, name);
        QCOMPARE(line->height(), 2);
        QVERIFY2(line->geometry().right() >= Child(form, "PhMem")->geometry().right(), name);
    }
}

void AboutTest::valuesAreRightAligned()
{
    QFETCH(bool, large);
    const AppFont font(large ? LargeFont() : QApplication::font());
    const ShownBox box;
    const TAboutForm &form = box.form;

    // The figures end at their right edges, whatever their lengths: the two sizes at one edge,
    // the load at its own, left of it; each stands right of its caption, on its line.
    const QRect total = Child(form, "PhMem")->geometry();
    const QRect free = Child(form, "freephymem")->geometry();
    const QRect load = Child(form, "UsMemP")->geometry();
    QCOMPARE(free.right(), total.right());
    QVERIFY(load.right() < total.right());
    for (const auto &[caption, value] : CaptionsAndValues) {
        const QLabel *label = Child(form, value);
        if (QLatin1String(value) != QLatin1String("url"))
            QVERIFY2(label->alignment() & Qt::AlignRight, value);
        QVERIFY2(Child(form, caption)->geometry().right() < label->geometry().left(), value);
    }
}

void AboutTest::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << false;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << false;
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return)
                                 << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("Alt+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier)
                                << false;
}

void AboutTest::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, closes);

    TestIdentity identity;
    TAboutForm form(identity);
    QWidget *modal = nullptr;
    bool openAfterKey = false;
    const int result = ExecAnswered(form, [&](QWidget *active) {
        modal = active;
        QTest::keyClick(active->windowHandle(), Qt::Key(key), modifiers);
        openAfterKey = form.isVisible();
    });
    QCOMPARE(modal, &form);
    QCOMPARE(openAfterKey, !closes);
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(!form.isVisible());
}

void AboutTest::okButtonIsTheOnlyTabStop()
{
    TestIdentity identity;
    TAboutForm form(identity);
    QWidget *focusAfterTab = nullptr;
    ExecAnswered(form, [&](QWidget *active) {
        QTest::keyClick(active->windowHandle(), Qt::Key_Tab);
        focusAfterTab = form.focusWidget();
    });
    QCOMPARE(focusAfterTab, OKButton(form));
    QVERIFY(OKButton(form)->isDefault());
    for (const QWidget *child : form.findChildren<QWidget *>()) {
        if (child != OKButton(form))
            QVERIFY2(!(child->focusPolicy() & Qt::TabFocus), qPrintable(child->objectName()));
    }
}

void AboutTest::closeBoxCloses()
{
    TestIdentity identity;
    TAboutForm form(identity);
    bool closed = false;
    const int result = ExecAnswered(form, [&](QWidget *active) { closed = active->close(); });
    QVERIFY(closed);
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(!form.isVisible());
}

void AboutTest::homePageLink_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("releasedOnLink");
    QTest::addColumn<bool>("opens");
    QTest::newRow("left click") << Qt::LeftButton << true << true;
    QTest::newRow("right click") << Qt::RightButton << true << false;
    QTest::newRow("left button released elsewhere") << Qt::LeftButton << false << false;
}

void AboutTest::homePageLink()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, releasedOnLink);
    QFETCH(bool, opens);

#if defined(_WIN32)
    // There the click goes to the shell, which would start the user's browser.
    if (opens)
        QSKIP("the shell opens the address in a browser");
#endif
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    const auto unset =
        qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });

    TestIdentity identity;
    TAboutForm form(identity);
    form.show();
    QLabel *link = Child(form, "url");
    QVERIFY(link->font().underline());
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(link->focusPolicy(), Qt::NoFocus);
    QVERIFY(!link->accessibleName().isEmpty());

    const QPoint inside = link->rect().center();
    QTest::mousePress(link, button, {}, inside);
    QTest::mouseRelease(link, button, {},
                        releasedOnLink ? inside : QPoint(-10, link->height() + 10));
    const QList<QUrl> expected =
        opens ? QList<QUrl>{QUrl(QString::fromLatin1(dravel::HomePageAddress))} : QList<QUrl>{};
    QCOMPARE(catcher.opened, expected);
    QVERIFY(form.isVisible());
}

void AboutTest::showingAgainRefreshes()
{
    TestIdentity identity;
    TAboutForm form(identity);
    QLabel *total = Child(form, "PhMem");
    QLabel *version = Child(form, "V");

    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("About Dravel"));
    form.hide();

    identity.name = QStringLiteral("Dravel Nightly");
    identity.version = QStringLiteral("2.1");
    total->setText(QStringLiteral("stale"));
    QApplication::setWindowIcon(SolidIcon(Qt::green));
    const auto restoreIcon = qScopeGuard([] { QApplication::setWindowIcon(SolidIcon(Qt::red)); });

    QString title;
    QString name;
    QString memory;
    QColor iconColour;
    ExecAnswered(form, [&](QWidget *) {
        title = form.windowTitle();
        name = Child(form, "PN")->text();
        memory = total->text();
        iconColour = Child(form, "ProgramIcon")->pixmap().toImage().pixelColor(0, 0);
    });
    QCOMPARE(title, QStringLiteral("About Dravel Nightly"));
    QCOMPARE(name, QStringLiteral("Dravel Nightly"));
    QCOMPARE(version->text(), QStringLiteral("Version 2.1"));
    // Refreshed as the box shows: this machine's memory in megabytes.
    QVERIFY2(QRegularExpression(QStringLiteral("^[1-9][0-9]* MB$")).match(memory).hasMatch(),
             qPrintable(memory));
    QCOMPARE(iconColour, QColor(Qt::green));
    // The longer name still fits.
    QVERIFY(Child(form, "PN")->width() >= Child(form, "PN")->sizeHint().width());
}

void AboutTest::centredFirstThenKeepsItsPosition_data()
{
    // The tests run on two screens side by side (two-screens.json): the primary one at the
    // origin and a larger one to its right, lower down.
    QTest::addColumn<QRect>("mainWindow");
    QTest::addColumn<int>("screen");
    QTest::newRow("main window on the primary screen, off its centre")
        << QRect(420, 300, 360, 260) << 0;
    QTest::newRow("main window on the other screen") << QRect(1700, 600, 360, 260) << 1;
    QTest::newRow("main window mostly on the other screen") << QRect(900, 200, 360, 260) << 1;
}

void AboutTest::centredFirstThenKeepsItsPosition()
{
    QFETCH(QRect, mainWindow);
    QFETCH(int, screen);
    const QList<QScreen *> screens = QGuiApplication::screens();
    QVERIFY2(screens.size() == 2, "the offscreen platform was not given the two screens");
    QCOMPARE(QGuiApplication::primaryScreen(), screens[0]);

    QWidget main;
    main.setGeometry(mainWindow);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    TestIdentity identity;
    TAboutForm form(identity, &main);

    QPoint first;
    QSize outer;
    ExecAnswered(form, [&](QWidget *) {
        first = form.pos();
        outer = form.frameGeometry().size();
    });
    // In the middle of the whole screen, and on it: the offscreen screens have no panels, so
    // this cannot tell the screen from its work area.
    const QRect area = screens[screen]->geometry();
    const QRect frame(first, outer);
    QVERIFY(area.contains(frame));
    const QPoint offset = frame.center() - area.center();
    QVERIFY2(std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1,
             qPrintable(QStringLiteral("%1 pixels right, %2 down of the middle")
                            .arg(offset.x())
                            .arg(offset.y())));
    const QPoint centred = first;

    // The user drags it elsewhere and closes it: it opens there next time, and the time after,
    // even when the main window has moved to the other screen meanwhile.
    const QPoint dragged = centred + QPoint(-37, 23);
    QPoint second;
    ExecAnswered(form, [&](QWidget *) {
        second = form.pos();
        form.move(dragged);
    });
    QCOMPARE(second, centred);
    main.move(screens[1 - screen]->geometry().center());

    for (int showing = 0; showing < 2; ++showing) {
        QPoint again;
        ExecAnswered(form, [&](QWidget *active) {
            again = form.pos();
            active->close();
        });
        QCOMPARE(again, dragged);
    }
}

QTEST_MAIN(AboutTest)

#include "about_test.moc"
