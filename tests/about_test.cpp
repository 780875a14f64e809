// Tests of the About box, run on the real widgets (offscreen).

#include "base/memorystatus.h"
#include "ui/about.h"
#include "ui/identity.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>

using dravel::TAboutForm;

namespace {

// An identity whose texts a test can change while a box is using it, as showingAgainRefreshes
// does. The tests declare it before the form, so it outlives the form that was given it.
class TestIdentity final : public dravel::ProgramIdentity {
public:
    QString ProgramName() const override { return name; }
    QString ProgramVersion() const override { return version; }

    QString name = QStringLiteral("Dravel");
    QString version = QStringLiteral("2.0");
};

// One plain colour lets a single pixel tell which icon is shown, even after scaling. The 64-pixel
// source is larger than the 32 pixels the box shows, which matters because QIcon scales pixmaps
// down but not up.
QIcon SolidIcon(const QColor &colour) {
    QPixmap pixmap(64, 64);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Finds a child by object name and type together, so a widget of that name but another type counts
// as absent. A missing child ends the whole run through qFatal, which is why callers use the
// result without a null check.
template <typename T = QLabel> T *Child(const TAboutForm &form, const char *name) {
    T *child = form.findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("the About box has no %s", name);
    return child;
}

QPushButton *OKButton(const TAboutForm &form) {
    return Child<QPushButton>(form, "OKButton");
}

// The box's scale: at least its line height over 13, more where its captions come out wider
// than the layout's (checked below: no caption runs into its neighbour).
double Scale(const TAboutForm &form) {
    // The scale comes from the form itself, so the geometry checks test that the layout is
    // consistent with it; sizeScalesWithTheFont checks the scale's lower bound separately.
    return form.LayoutScale();
}

// The layout's pixels scaled the way the box scales them.
int Scaled(const TAboutForm &form, int pixels) {
    // Scale edges, not widths, when comparing geometry, because each rounding is separate. At
    // scale 1.5 the edges 95 and 170 become 143 (from 142.5) and 255, a width of 112, whereas the
    // width 75 scaled by itself gives 113.
    return static_cast<int>(std::lround(pixels * Scale(form)));
}

// Runs the box with exec(). Once it is up, `answer` gets the modal widget (null if there is none);
// whatever the answer leaves open is then closed with the OK button, so exec() always returns.
int ExecAnswered(TAboutForm &form, const std::function<void(QWidget *modal)> &answer) {
    // The timer is set before exec() but can fire only once exec() runs its event loop, when the
    // box is already up. The lambda keeps its own copy of the answer.
    QTimer::singleShot(0, &form, [&form, answer] {
        answer(QApplication::activeModalWidget());
        // An answer that closed the box has already decided the result, so the click is left out
        // then.
        if (form.isVisible())
            QTest::mouseClick(OKButton(form), Qt::LeftButton);
    });
    return form.exec();
}

// Replaces the application font while it lives.
class AppFont {
public:
    // The member initialiser of saved_ runs before this body, so the old font is stored before it
    // is replaced.
    explicit AppFont(const QFont &font) { QApplication::setFont(font); }
    ~AppFont() { QApplication::setFont(saved_); }
    // A copy would restore the font a second time, possibly over one set in between.
    AppFont(const AppFont &) = delete;
    AppFont &operator=(const AppFont &) = delete;

private:
    QFont saved_ = QApplication::font();
};

// With a line height of around 26 pixels or more, the scale's lower bound of height over 13 comes
// to about 2, clear of the factor 1.5 that sizeScalesWithTheFont demands.
QFont LargeFont() {
    QFont font = QApplication::font();
    font.setPixelSize(26);
    return font;
}

} // namespace

// Stands in for the browser: registered as the handler of a URL scheme, it records each address
// instead of opening it.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices looks this slot up by the name "open" given as a string, so renaming it
    // would still compile but the clicks would no longer arrive here.
    void open(const QUrl &address) { opened.append(address); }
};

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data, so the two names must change together. The tests share the application's icon
// and font, and whatever changes those has to put them back.
class AboutTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. The red icon is what showsTheApplicationIcon looks for.
    void initTestCase() { QApplication::setWindowIcon(SolidIcon(Qt::red)); }

    void textsAfterShowing_data();
    void textsAfterShowing();
    void showsTheApplicationIcon();
    void sizeScalesWithTheFont_data();
    void sizeScalesWithTheFont();
    void labelsFitTheirTextsAtTheirAnchors_data();
    void labelsFitTheirTextsAtTheirAnchors();
    void keys_data();
    void keys();
    void okButtonIsTheOnlyTabStop();
    void closeBoxCloses();
    void homePageLink_data();
    void homePageLink();
    void showingAgainRefreshes();
    void centredFirstThenKeepsItsPosition();
};

void AboutTest::textsAfterShowing_data() {
    // QFETCH looks columns up by name and type, so both must match the declarations in the test
    // function.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");

    // Turns a plain text into a pattern for exactly that text: the dot in "Version 2.0" matches
    // only a dot, and the anchors allow nothing before or after it.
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
    // The amount depends on the machine, so only its form is checked.
    QTest::newRow("total") << QStringLiteral("PhMem") << QStringLiteral("^[0-9]+ MB$");
    QTest::newRow("free caption") << QStringLiteral("Label2") << literal("Free Physical Memory:");
    QTest::newRow("free") << QStringLiteral("freephymem") << QStringLiteral("^[0-9]+ MB$");
    QTest::newRow("load caption") << QStringLiteral("Label1") << literal("Total Memory in Use:");
    // Accepts 0 to 100 without leading zeros: "7 %" and "100 %" match, "07 %" and "101 %" do not.
    QTest::newRow("load") << QStringLiteral("UsMemP")
                          << QStringLiteral("^([0-9]|[1-9][0-9]|100) %$");
}

void AboutTest::textsAfterShowing() {
    QFETCH(QString, name);
    QFETCH(QString, pattern);

    TestIdentity identity;
    TAboutForm form(identity);
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("About Dravel"));
    // Looked up directly rather than with Child, so that a missing label fails this row instead of
    // ending the run.
    const QLabel *label = form.findChild<QLabel *>(name);
    QVERIFY(label);
    QVERIFY2(QRegularExpression(pattern).match(label->text()).hasMatch(),
             qPrintable(label->text()));
    QCOMPARE(Child(form, "url")->toolTip(), QString::fromLatin1(dravel::HomePageAddress));
    QCOMPARE(OKButton(form)->text(), QStringLiteral("&OK"));
}

void AboutTest::showsTheApplicationIcon() {
    TestIdentity identity;
    TAboutForm form(identity);
    form.show();
    const QPixmap icon = Child(form, "ProgramIcon")->pixmap();
    // Measured in device-independent pixels: on a screen with a pixel ratio of 2 the image may be
    // 64 pixels wide and still count as 32.
    QCOMPARE(icon.deviceIndependentSize().toSize(), QSize(32, 32));
    QCOMPARE(icon.toImage().pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(Child(form, "ProgramIcon")->alignment() & (Qt::AlignLeft | Qt::AlignTop),
             Qt::AlignLeft | Qt::AlignTop);
}

void AboutTest::sizeScalesWithTheFont_data() {
    QTest::addColumn<bool>("large");
    QTest::newRow("default font") << false;
    QTest::newRow("large font") << true;
}

void AboutTest::sizeScalesWithTheFont() {
    QFETCH(bool, large);
    // Must come before the form, so that the box is built with this font and destroyed before the
    // old one returns. Without the large font it sets the current one again.
    const AppFont font(large ? LargeFont() : QApplication::font());

    TestIdentity identity;
    TAboutForm form(identity);
    form.show();
    // The 0.01 allows for rounding in the floating-point scale.
    QVERIFY(Scale(form) >= QFontMetrics(form.font()).height() / 13.0 - 0.01);
    const QSize client(Scaled(form, 238), Scaled(form, 210));
    QCOMPARE(form.size(), client);
    // Equal minimum and maximum sizes are what keep the user from resizing the box.
    QCOMPARE(form.minimumSize(), client);
    QCOMPARE(form.maximumSize(), client);
    // Guards against a scale that ignores the font, which would satisfy the comparisons above at
    // any value: the width must exceed 238 * 3 / 2 = 357.
    if (large)
        QVERIFY(client.width() > 238 * 3 / 2);

    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    // The OK button and the etched lines stay in the scaled layout.
    QCOMPARE(OKButton(form)->geometry(),
             QRect(QPoint(Scaled(form, 95), Scaled(form, 180)),
                   QPoint(Scaled(form, 95 + 75) - 1, Scaled(form, 180 + 25) - 1)));
    const struct {
        const char *name;
        // The top of a place 10 layout pixels high, not of the line itself, which lies along the
        // place's bottom: for Bevel1 it ends at 104 + 10 = 114.
        int top;
    } bevels[] = {{"Bevel1", 104}, {"Bevel2", 163}};
    for (const auto &[name, top] : bevels) {
        const QWidget *line = Child<QWidget>(form, name);
        // QRect's bottom() is the last row inside the rectangle, hence the + 1 to get the edge;
        // right() below works the same way.
        QCOMPARE(line->geometry().bottom() + 1, Scaled(form, top + 10));
        // The line stays 2 pixels thick at any scale.
        QCOMPARE(line->height(), 2);
        QCOMPARE(line->x(), Scaled(form, 48));
        QCOMPARE(line->geometry().right() + 1, Scaled(form, 48 + 185));
    }
}

void AboutTest::labelsFitTheirTextsAtTheirAnchors_data() {
    QTest::addColumn<bool>("large");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rightAligned");
    // For a right-aligned label this is its right edge, otherwise its left.
    QTest::addColumn<int>("edge");  // the anchored edge in layout pixels
    QTest::addColumn<int>("width"); // the place's width in layout pixels

    struct Row {
        const char *name;
        bool rightAligned;
        int edge;
        int width;
    };
    static const Row rows[] = {
        {"PhMem", true, 232, 25},      {"freephymem", true, 232, 25}, {"UsMemP", true, 224, 17},
        {"PN", false, 48, 80},         {"V", false, 48, 125},         {"Label3", false, 48, 157},
        {"Copyright", false, 48, 178}, {"Label4", false, 48, 59},     {"url", false, 112, 56},
        {"PhMemT", false, 48, 109},    {"Label2", false, 48, 106},    {"Label1", false, 48, 100},
    };
    for (const bool large : {false, true}) {
        for (const Row &row : rows) {
            // The font is part of the row's name, which keeps the names of the 24 rows (12 labels,
            // two fonts) distinct.
            QTest::addRow("%s, %s font", row.name, large ? "large" : "default")
                << large << QString::fromLatin1(row.name) << row.rightAligned << row.edge
                << row.width;
        }
    }
}

void AboutTest::labelsFitTheirTextsAtTheirAnchors() {
    QFETCH(bool, large);
    QFETCH(QString, name);
    QFETCH(bool, rightAligned);
    QFETCH(int, edge);
    QFETCH(int, width);
    const AppFont font(large ? LargeFont() : QApplication::font());

    TestIdentity identity;
    TAboutForm form(identity);
    form.show();
    const QLabel *label = form.findChild<QLabel *>(name);
    QVERIFY(label);
    const QRect place = label->geometry();
    if (rightAligned) {
        QVERIFY(label->alignment() & Qt::AlignRight);
        // Right-aligned figures grow to the left, so their right edge is the one that must hold
        // still, here x plus width.
        QCOMPARE(place.x() + place.width(), Scaled(form, edge));
    } else {
        QCOMPARE(place.x(), Scaled(form, edge));
    }
    QVERIFY2(place.width() >= label->sizeHint().width(), "the text is clipped");
    // No text runs into the one beside it: captions end before the link and the figures.
    const std::pair<const char *, const char *> neighbours[] = {
        {"Label4", "url"}, {"PhMemT", "PhMem"}, {"Label2", "freephymem"}, {"Label1", "UsMemP"}};
    // A row checks a pair only when its own label is the left one. right() is the last pixel
    // inside, so labels may touch but not overlap.
    for (const auto &[left, right] : neighbours)
        if (name == QLatin1String(left))
            QVERIFY(place.right() < form.findChild<QLabel *>(QLatin1String(right))->geometry().left());
    // A label may be wider than its place but not narrower. With edge 48 and width 80 the least
    // width is Scaled(128) - Scaled(48); right-aligned at 232 with width 25 it is Scaled(232) -
    // Scaled(207).
    QVERIFY(place.width() >= Scaled(form, edge + (rightAligned ? 0 : width)) -
                                 Scaled(form, edge - (rightAligned ? width : 0)));
}

void AboutTest::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
    // Keypad Enter arrives with KeypadModifier set, so the box cannot simply refuse Return and
    // Enter whenever a modifier is present.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << true;
    // QDialog closes on Escape by default, so this row holds only while the box overrides that.
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << false;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << false;
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return)
                                 << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("Alt+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier)
                                << false;
}

void AboutTest::keys() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, closes);

    TestIdentity identity;
    TAboutForm form(identity);
    QWidget *modal = nullptr;
    bool openAfterKey = false;
    // The lambda only collects values: a failing QCOMPARE returns from the function it stands in,
    // which here would be the lambda and not the test.
    const int result = ExecAnswered(form, [&](QWidget *active) {
        modal = active;
        // The key goes to the window rather than to a chosen widget, so it takes the route of a
        // real key press through the focus.
        if (active)
            QTest::keyClick(active->windowHandle(), Qt::Key(key), modifiers);
        // Read before ExecAnswered clicks OK on a box that is still open, otherwise it would be
        // false for each key.
        openAfterKey = form.isVisible();
    });
    QCOMPARE(modal, &form);
    QCOMPARE(openAfterKey, !closes);
    // Accepted in both cases: a closing key acts as OK, and after the other keys the final click
    // on OK ends exec().
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(!form.isVisible());
}

void AboutTest::okButtonIsTheOnlyTabStop() {
    TestIdentity identity;
    TAboutForm form(identity);
    QWidget *focusAfterTab = nullptr;
    ExecAnswered(form, [&](QWidget *active) {
        if (!active)
            return;
        QTest::keyClick(active->windowHandle(), Qt::Key_Tab);
        focusAfterTab = form.focusWidget();
    });
    QCOMPARE(focusAfterTab, OKButton(form));
    QVERIFY(OKButton(form)->isDefault());
    // Tests the Tab bit alone, which StrongFocus and WheelFocus contain too; focus by click would
    // pass.
    for (const QWidget *child : form.findChildren<QWidget *>()) {
        if (child != OKButton(form))
            QVERIFY2(!(child->focusPolicy() & Qt::TabFocus), qPrintable(child->objectName()));
    }
}

void AboutTest::closeBoxCloses() {
    TestIdentity identity;
    TAboutForm form(identity);
    bool closed = false;
    const int result = ExecAnswered(form, [&](QWidget *active) {
        if (active)
            closed = active->close();
    });
    QVERIFY(closed);
    // Closing the window is told apart from OK by the result, Rejected instead of Accepted.
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(!form.isVisible());
}

void AboutTest::homePageLink_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("releasedOnLink");
    QTest::addColumn<bool>("opens");
    QTest::newRow("left click") << Qt::LeftButton << true << true;
    QTest::newRow("right click") << Qt::RightButton << true << false;
    QTest::newRow("left button released elsewhere") << Qt::LeftButton << false << false;
}

void AboutTest::homePageLink() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, releasedOnLink);
    QFETCH(bool, opens);

    UrlCatcher catcher;
    // The handler serves one scheme, so the link's address has to be https for the clicks to be
    // caught here.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    // Declared after the catcher and therefore run before it is destroyed, also when a failed
    // check returns early, so no handler is left pointing at a dead object.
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
    // The second position lies left of and below the label: a press that is dragged off the link
    // must not open it.
    QTest::mouseRelease(link, button, {},
                        releasedOnLink ? inside : QPoint(-10, link->height() + 10));
    const QList<QUrl> expected =
        opens ? QList<QUrl>{QUrl(QString::fromLatin1(dravel::HomePageAddress))} : QList<QUrl>{};
    // Comparing the whole list also catches an address opened twice.
    QCOMPARE(catcher.opened, expected);
    QVERIFY(form.isVisible());
}

void AboutTest::showingAgainRefreshes() {
    TestIdentity identity;
    TAboutForm form(identity);
    // The labels are fetched once and used across both showings, so the box must update these
    // widgets rather than create new ones.
    QLabel *total = Child(form, "PhMem");
    QLabel *version = Child(form, "V");

    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("About Dravel"));
    form.hide();

    identity.name = QStringLiteral("Dravel Nightly");
    identity.version = QStringLiteral("2.1");
    // The total does not change between showings, so without a planted wrong text a box that never
    // refreshed it would pass.
    total->setText(QStringLiteral("stale"));
    QApplication::setWindowIcon(SolidIcon(Qt::green));
    // Later tests expect the red icon again, even if a check below returns early.
    const auto restoreIcon = qScopeGuard([] { QApplication::setWindowIcon(SolidIcon(Qt::red)); });

    QString title;
    QString name;
    QString memory;
    QColor iconColour;
    // The values are taken while the box is up, since its closing is not what should refresh them.
    ExecAnswered(form, [&](QWidget *) {
        title = form.windowTitle();
        name = Child(form, "PN")->text();
        memory = total->text();
        iconColour = Child(form, "ProgramIcon")->pixmap().toImage().pixelColor(0, 0);
    });
    QCOMPARE(title, QStringLiteral("About Dravel Nightly"));
    QCOMPARE(name, QStringLiteral("Dravel Nightly"));
    QCOMPARE(version->text(), QStringLiteral("Version 2.1"));
    QCOMPARE(memory, QString::fromStdString(dravel::TotalPhysicalMemoryText()));
    QCOMPARE(iconColour, QColor(Qt::green));
    // The longer name still fits.
    QVERIFY(Child(form, "PN")->width() >= Child(form, "PN")->sizeHint().width());
}

void AboutTest::centredFirstThenKeepsItsPosition() {
    // A main window away from the screen's centre: the box must not centre over it.
    QWidget mainWindow;
    mainWindow.setGeometry(420, 300, 360, 260);
    mainWindow.show();

    TestIdentity identity;
    TAboutForm form(identity, &mainWindow);

    QPoint first;
    QSize outer;
    ExecAnswered(form, [&](QWidget *) {
        first = form.pos();
        // The frame is included because the box is centred with its title bar and borders, not by
        // its client area alone.
        outer = form.frameGeometry().size();
    });
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // On an area 800 wide, a box 238 wide starts (800 - 238) / 2 = 281 from the left. For a box
    // larger than the area the max() gives 0, so its top left corner stays in view.
    const QPoint centred(area.x() + std::max(0, (area.width() - outer.width()) / 2),
                         area.y() + std::max(0, (area.height() - outer.height()) / 2));
    QCOMPARE(first, centred);

    // The user drags it elsewhere and closes it: it opens there next time, and the time after.
    const QPoint dragged = centred + QPoint(-37, 23);
    QPoint second;
    // The position is read before the move, so this second showing also proves that a box nobody
    // moved stays centred.
    ExecAnswered(form, [&](QWidget *) {
        second = form.pos();
        form.move(dragged);
    });
    QCOMPARE(second, centred);

    // Two rounds, because a position remembered for just one more showing would pass a single one.
    // The dragged box was closed with OK and these are closed as windows, so the position must
    // survive both ways.
    for (int showing = 0; showing < 2; ++showing) {
        QPoint again;
        ExecAnswered(form, [&](QWidget *active) {
            again = form.pos();
            if (active)
                active->close();
        });
        QCOMPARE(again, dragged);
    }
}

// Creates the QApplication and runs the slots. The .moc include after it is needed because classes
// with Q_OBJECT are defined in this source file.
QTEST_MAIN(AboutTest)

#include "about_test.moc"
