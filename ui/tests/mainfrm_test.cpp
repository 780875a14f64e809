#include "ui/MainFrm.h"
#include "ui/about.h"
#include "ui/appresources.h"
#include "ui/appstyle.h"
#include "ui/errorreport.h"
#include "ui/startup.h"
#include "ui/textcodec.h"
#include "ui/treemodel.h"

#include "guitestutil.h"
#include "testutil.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace dravel;

namespace {

// Where the window stands when nothing is stored.
const QRect DefaultFrame(20, 20, 300, 380);

const std::string Sample =
    "2.0 Test\r\n.Strings\r\nstrlen(const char *s)|Length of s.\r\n"
    "strcpy(char *d, const char *s)|Copies s.\r\n.Math\r\nsin(double x)|Sine.\r\n"
    "EOF\r\n";

#if !defined(_WIN32)
// Address and leak sanitizers reserve terabytes of address space, so a lowered RLIMIT_AS stops
// them rather than the program's own allocations.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSpaceLimitWorks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool AddressSpaceLimitWorks = false;
#else
constexpr bool AddressSpaceLimitWorks = true;
#endif
#else
constexpr bool AddressSpaceLimitWorks = true;
#endif

// The address space this process uses now, in bytes.
rlim_t AddressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}
#endif

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::WindowTestEnvironment> env_;
    void WriteData(const std::string &bytes) { env_->WriteData(bytes); }

    // Shows the window and tells whether it became active, showed the data file's tree and
    // came to stand where its placement puts it: at frame, or maximised when there is none.
    static bool Start(TMainForm &form, std::optional<QRect> frame = DefaultFrame)
    {
        const test::MainWindowParts w(form);
        form.show();
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form) &&
               QTest::qWaitFor([&] { return w.Model()->rowCount() > 0; }) && QTest::qWaitFor([&] {
                   return frame ? form.frameGeometry() == *frame : form.isMaximized();
               });
    }

    // The next widget that Tab moves the focus to.
    static QWidget *NextTabStop(QWidget *w)
    {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(w->window()));
        return w;
    }

    // Collects the next message box, closing it with its OK button; the test checks what it
    // showed, and that it stood in the middle of the screen.
    static std::shared_ptr<test::SeenBox> CollectReport()
    {
        return test::AnswerNextMessageBox(
            [](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); });
    }

    QString StoredValue(const char *name)
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Pennick"),
                           QStringLiteral("Dravel"));
        return settings.value(QLatin1String(name)).toString();
    }

    // Stores values in Dravel's settings beside those already there, as a user's earlier run
    // left them.
    static void StoreValues(std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Pennick"),
                           QStringLiteral("Dravel"));
        for (const auto &[name, value] : values)
            settings.setValue(QLatin1String(name), value);
    }

private slots:
    void initTestCase() { env_ = std::make_unique<test::WindowTestEnvironment>(); }

    void init()
    {
        env_->ResetSettings();
        WriteData(Sample);
    }

    void cleanupTestCase() { env_.reset(); }

    // The tree shows the built-in images, drawn for scale 2 where the screen asks for it.
    void treeShowsTheBuiltInImages()
    {
        const auto image = test::Pixels;
        const auto file = test::DrawingFile;
        TMainForm form;
        const test::MainWindowParts w(form);
        QVERIFY(Start(form));
        const QModelIndex root = w.Model()->index(0, 0);
        const QModelIndex category = w.Model()->index(0, 0, root);
        const QModelIndex verb = w.Model()->index(0, 0, category);
        for (const auto &[index, drawn] :
             {std::pair{root, "root-32.xpm"}, std::pair{category, "category-32.xpm"},
              std::pair{verb, "verb-32.xpm"}}) {
            const QIcon shown = index.data(Qt::DecorationRole).value<QIcon>();
            QCOMPARE(image(shown.pixmap(QSize(16, 16), 2.0)), file(drawn));
        }
    }

    void hasTheControlsAndMenusUnderTheirNames()
    {
        TMainForm form;
        const test::MainWindowParts w(form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Dravel"));
        QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        for (const char *name : {"Editor", "BotPanel", "DescLabel", "UseLabel", "Desc", "Use",
                                 "MainMenu1", "File1", "Options1", "Edit1", "CopyPop"})
            QVERIFY2(form.findChild<QWidget *>(QLatin1String(name)), name);
        QVERIFY(form.findChild<QObject *>(QStringLiteral("gfxs")));

        struct Item {
            const char *name;
            const char *caption;
            QKeySequence shortcut;
            bool visible;
        };
        const Item items[] = {
            {"ReloadDataFile1", "&Reload Data File", QKeySequence(QStringLiteral("Ctrl+R")), true},
            {"Collapse1", "&Collapse All", {}, true},
            {"ExpandAll1", "&Expand All", {}, true},
            {"N2", "", {}, false},
            {"aot", "&Always on Top", {}, true},
            {"N1", "", {}, true},
            {"Exit1", "E&xit", {}, true},
            {"CopyVerb2", "&Copy", QKeySequence(QStringLiteral("Ctrl+C")), true},
            {"N3", "", {}, true},
            {"Find1", "Find...", QKeySequence(QStringLiteral("Ctrl+F")), true},
            {"FindNext1", "Find &Next", QKeySequence(QStringLiteral("F3")), true},
            {"About1", "&About...", {}, true},
            {"CopyVerb1", "&Copy Verb", {}, true},
        };
        for (const auto &item : items) {
            auto *action = form.findChild<QAction *>(QLatin1String(item.name));
            QVERIFY2(action, item.name);
            QCOMPARE(action->text(), QLatin1String(item.caption));
            QCOMPARE(action->shortcut(), item.shortcut);
            QCOMPARE(action->isVisible(), item.visible);
        }
        QCOMPARE(w.File1->title(), QStringLiteral("&File"));
        QCOMPARE(w.Edit1->title(), QStringLiteral("&Edit"));
        QVERIFY(!w.Options1->menuAction()->isVisible());
        QVERIFY(!w.aot->isChecked());
        // The visible menu bar: File, Edit and the About command itself.
        QStringList bar;
        for (QAction *a : w.MainMenu1->actions())
            bar << a->text();
        QCOMPARE(bar, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"),
                                   QStringLiteral("&About...")}));

        QCOMPARE(w.DescLabel->text(), QStringLiteral("Description:"));
        QCOMPARE(w.UseLabel->text(), QStringLiteral("Use:"));
        // A screen reader names each field by its label, and typing changes neither field.
        for (const auto &[label, field] :
             {std::pair{w.DescLabel, w.Desc}, std::pair{w.UseLabel, w.Use}}) {
            const auto labels =
                QAccessible::queryAccessibleInterface(field)->relations(QAccessible::Label);
            QVERIFY2(labels.size() == 1 && labels.first().first->object() == label,
                     qPrintable(label->text()));
            field->setText(QStringLiteral("kept"));
            QTest::keyClicks(field, QStringLiteral("typed"));
            QTest::keyClick(field, Qt::Key_Backspace);
            QCOMPARE(field->text(), QStringLiteral("kept"));
            field->clear();
        }
        QCOMPARE(NextTabStop(w.Editor), w.Desc);
        QCOMPARE(NextTabStop(w.Desc), w.Use);
        QCOMPARE(form.ProgramName(), QStringLiteral("Dravel"));
        QCOMPARE(form.ProgramVersion(), QStringLiteral("2.0"));
    }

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

    void failedReloadIsReportedAndShowsTheEmptyTree()
    {
        TMainForm form;
        const test::MainWindowParts w(form);
        QVERIFY(Start(form));
        std::filesystem::remove(env_->DataPath());
        std::filesystem::create_directory(env_->DataPath());
        auto report = CollectReport();
        w.ReloadDataFile1->trigger();
#if defined(_WIN32) // Windows refuses to open a directory as a file
        QCOMPARE(report->text, QStringLiteral("File access denied."));
#else
        QCOMPARE(report->text, QStringLiteral("I/O error 21."));
#endif
        QVERIFY(report->centred);
        QCOMPARE(w.NodeCount(), 0);
    }

    // A data file far larger than the memory allowed: the reload fails where its allocation
    // fails, is reported as out of memory, leaves the tree and the raw lines as any failure at
    // that point does, and the window goes on to load a file that fits.
    void outOfMemoryIsReportedAndTheWindowGoesOn()
    {
#if defined(_WIN32)
        QSKIP("Windows sets no address-space limit that a test could lower");
#else
        if (!AddressSpaceLimitWorks)
            QSKIP("a sanitizer's own address-space reservations defeat a lowered RLIMIT_AS");
        TMainForm form;
        const test::MainWindowParts w(form);
        QVERIFY(Start(form));
        const std::string path = env_->DataPath();
        // What the fields show for node 2, a verb, selected anew: its usage from the raw lines.
        const auto UsageOfNode2 = [&] {
            w.Use->clear();
            w.Editor->clearSelection();
            w.Editor->setCurrentIndex(w.Model()->IndexOf(2));
            return w.Use->text().isEmpty() ? std::string("(no line)") : w.Use->text().toStdString();
        };
        const auto reloadWith = [&](const std::string &head) {
            WriteData(head);
            std::filesystem::resize_file(path, std::uintmax_t{16} << 30); // sparse: costs no disk
            auto report = test::AnswerNextMessageBox(
                [](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); });
            w.ReloadDataFile1->trigger();
            test::CancelPendingAnswers();
            std::string seen =
                (report->seen ? report->text : QStringLiteral("(no report)")).toStdString() + " " +
                std::to_string(w.NodeCount()) +
                (w.Editor->isExpanded(w.Model()->index(0, 0)) ? " open " : " shut ");
            return seen + UsageOfNode2();
        };
        const std::string outcome = test::RunInChild([&] {
            const rlimit limit{AddressSpaceInUse() + (rlim_t{512} << 20), RLIM_INFINITY};
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                return std::string("(no limit)");
            // The tree's reader runs out on an endless line; then the raw lines' splitter cannot
            // take the whole file in, after a complete tree; then a file that fits loads whole.
            std::string out = reloadWith("1.0\r\n.Cat\r\nsin(x)|d\r\n") + "; ";
            out += reloadWith("1.0\r\n.Cat\r\nsin(x)|d\r\nEOF\r\n") + "; ";
            WriteData(Sample);
            auto report = test::AnswerNextMessageBox(
                [](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); });
            w.ReloadDataFile1->trigger();
            test::CancelPendingAnswers();
            return out + (report->seen ? "(report)" : "") + std::to_string(w.NodeCount()) + " " +
                   UsageOfNode2();
        });
        std::filesystem::remove(path);
        QCOMPARE(
            QString::fromStdString(outcome),
            QStringLiteral("Out of memory. 3 shut sin(double x); Out of memory. 3 open (no line); "
                           "6 strlen(const char *s)"));
#endif
    }

    // At any width every part stays whole and apart: no caption clipped, no control over
    // another, the tree above the panel of details and both across the whole window; the fields
    // start right of their labels, end at the window's right edge and grow one for one with it.
    void layoutKeepsEveryPartWholeAtAnyWidth()
    {
        TMainForm form;
        const test::MainWindowParts w(form);
        QVERIFY(Start(form));
        const auto inForm = [&](const QWidget *part) {
            return QRect(part->mapTo(&form, QPoint(0, 0)), part->size());
        };
        const auto captionFits = [](const QLabel *label) {
            return label->fontMetrics().horizontalAdvance(label->text()) <=
                   label->contentsRect().width();
        };
        std::optional<int> fieldWidthLessClient;
        for (const int clientWidth : {362, 200, 800}) {
            const QByteArray what = "at " + QByteArray::number(clientWidth);
            form.resize(clientWidth, 400);
            QCOMPARE(form.width(), clientWidth);
            QVERIFY2(captionFits(w.DescLabel) && captionFits(w.UseLabel), what);
            const QWidget *parts[] = {w.Editor, w.DescLabel, w.UseLabel, w.Desc, w.Use};
            for (const QWidget *a : parts) {
                QVERIFY2(QRect(QPoint(0, 0), form.size()).contains(inForm(a)),
                         what + " " + a->objectName().toLatin1());
                for (const QWidget *b : parts)
                    QVERIFY2(a == b || !inForm(a).intersects(inForm(b)),
                             what + " " + a->objectName().toLatin1() + " over " +
                                 b->objectName().toLatin1());
            }
            QCOMPARE(inForm(w.Editor).bottom() + 1, inForm(w.BotPanel).top());
            QCOMPARE(inForm(w.BotPanel).bottom() + 1, form.height());
            QCOMPARE(w.Editor->width(), clientWidth);
            QCOMPARE(w.BotPanel->width(), clientWidth);
            QCOMPARE(w.BotPanel->height(), 47);
            // The fields share their left edge, at 72 or right of the labels where the desktop's
            // font makes those wider, and their width.
            QVERIFY2(w.Desc->x() >= 72, what);
            QCOMPARE(w.Use->x(), w.Desc->x());
            QCOMPARE(w.Use->width(), w.Desc->width());
            const int rightGap = clientWidth - inForm(w.Desc).right() - 1;
            QVERIFY2(rightGap >= 0 && rightGap <= 2, what);
            if (!fieldWidthLessClient)
                fieldWidthLessClient = clientWidth - w.Desc->width();
            QCOMPARE(clientWidth - w.Desc->width(), *fieldWidthLessClient);
        }

        // Each level of the tree stands one indent step, 19 pixels, right of its parent's.
        w.ExpandAll1->trigger();
        const QModelIndex root = w.Model()->index(0, 0);
        const QModelIndex category = w.Model()->index(0, 0, root);
        const QModelIndex verb = w.Model()->index(0, 0, category);
        QCOMPARE(w.Editor->visualRect(category).x() - w.Editor->visualRect(root).x(), 19);
        QCOMPARE(w.Editor->visualRect(verb).x() - w.Editor->visualRect(category).x(), 19);

        // Neither a key nor a double click opens an item for editing.
        w.Editor->setFocus();
        w.Editor->setCurrentIndex(verb);
        QTest::keyClick(w.Editor, Qt::Key_F2);
        QTest::mouseDClick(w.Editor->viewport(), Qt::LeftButton, {},
                           w.Editor->visualRect(verb).center());
        QVERIFY(!w.Editor->findChild<QLineEdit *>());
        QCOMPARE(verb.data().toString(), QStringLiteral("strlen"));
    }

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

    void expandAllAndCollapseAll()
    {
        TMainForm form;
        const test::MainWindowParts w(form);
        QVERIFY(Start(form));
        const QModelIndex root = w.Model()->index(0, 0);
        w.ExpandAll1->trigger();
        for (int row = 0; row < 2; ++row)
            QVERIFY(w.Editor->isExpanded(w.Model()->index(row, 0, root)));
        QVERIFY(w.Editor->isExpanded(root));
        w.Collapse1->trigger();
        QVERIFY(!w.Editor->isExpanded(root));
        QVERIFY(!w.Editor->isExpanded(w.Model()->index(0, 0, root)));

        // An empty tree stays empty, and nothing is reported.
        std::filesystem::remove(env_->DataPath());
        auto report = CollectReport();
        w.ReloadDataFile1->trigger();
        QCOMPARE(report->text, QStringLiteral("File not found."));
        QVERIFY(report->centred);
        w.ExpandAll1->trigger();
        w.Collapse1->trigger();
        QCOMPARE(w.Model()->rowCount(), 0);
        QVERIFY(!QApplication::activeModalWidget());
    }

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
    // close stores where the window is. No stored value overflows anything on the way.
    void storedPositionIsKeptWithinTheWindowSystem_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("largest") << QStringLiteral("2147483647") << QStringLiteral("2147483647")
                                 << QPoint(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        QTest::newRow("smallest") << QStringLiteral("-2147483648") << QStringLiteral("-2147483648")
                                  << QPoint(-QWIDGETSIZE_MAX, -QWIDGETSIZE_MAX);
        QTest::newRow("off the screen")
            << QStringLiteral("-4") << QStringLiteral("40000") << QPoint(-4, 40000);
    }

    void storedPositionIsKeptWithinTheWindowSystem()
    {
        QFETCH(QString, left);
        QFETCH(QString, top);
        QFETCH(QPoint, position);
        StoreValues({{"MF_Left", left}, {"MF_Top", top}});
        TMainForm form;
#if defined(_WIN32)
        // Seen under wine: the window's frame comes to stand 2 pixels right of a negative left
        // edge asked for (the offscreen platform of Qt's Windows build).
        if (position.x() < 0)
            QEXPECT_FAIL("", "a negative left edge lands 2 pixels off on offscreen Windows", Abort);
#endif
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

    void alwaysOnTopToggleKeepsTheWindowsState()
    {
        TMainForm form;
        const test::MainWindowParts w(form);
        QVERIFY(Start(form));
        w.Use->setText(QStringLiteral("kept"));
        const QModelIndex category = w.Model()->index(0, 0, w.Model()->index(0, 0));
        w.Editor->setCurrentIndex(category);
        const QRect frame = form.frameGeometry();
        emit w.Options1->aboutToShow();
        QVERIFY(w.aot->isChecked());
        w.aot->trigger();
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(form.isVisible());
        QCOMPARE(form.frameGeometry(), frame);
        QCOMPARE(w.Use->text(), QStringLiteral("kept"));
        QCOMPARE(w.Editor->currentIndex(), category);
        QCOMPARE(w.NodeCount(), 6);
        emit w.Options1->aboutToShow();
        QVERIFY(!w.aot->isChecked());
    }

    // A file whose lines end in LF alone is one header line to the tree: its row shows the start
    // of it on one line and its tooltip a bounded part.
    void lfOnlyFileShowsOneBoundedRow()
    {
        std::string file = "2.0\n.C\n";
        while (file.size() < 300'000)
            file += "fopen(p, m)|Opens\n";
        file += "lastword(x)|d\nEOF\n";
        WriteData(file);
        TMainForm form;
        const test::MainWindowParts w(form);
        QVERIFY(Start(form));
        const QModelIndex root = w.Model()->index(0, 0);
        const QString row = root.data().toString();
        QCOMPARE(row.size(), DisplayCodec::RowChars + 1);
        QVERIFY(row.startsWith(QString::fromUtf16(u"Dravel File v2.0\u240A.C\u240Afopen(p, m)")));
        QVERIFY(row.endsWith(QChar(0x2026)));
        const QStringList tip = root.data(Qt::ToolTipRole).toString().split(QLatin1Char('\n'));
        QCOMPARE(tip.size(), DisplayCodec::TipLines);
        QCOMPARE(tip.front().size(), DisplayCodec::TipLineChars);
        QVERIFY(tip.back().endsWith(QChar(0x2026)));
        w.Editor->viewport()->repaint(); // drawn without the text being laid out as lines
    }

    void displayCodecFollowsTheFile()
    {
        WriteData("2.0 \xC3\x84\r\n.C\r\nf(x)|d\r\nEOF\r\n");
        TMainForm form;
        const test::MainWindowParts w(form);
        QVERIFY(Start(form));
        QCOMPARE(w.Model()->index(0, 0).data().toString(),
                 QString::fromUtf16(u"Dravel File v2.0 \u00C4"));
        // One byte that is no UTF-8 anywhere in the file, even after the end marker, makes it 1252.
        WriteData("2.0 \xC3\x84\r\n.C\r\nf(x)|d\r\nEOF\r\n\xE4\r\n");
        w.ReloadDataFile1->trigger();
        QCOMPARE(w.Model()->index(0, 0).data().toString(),
                 QString::fromUtf16(u"Dravel File v2.0 \u00C3\u201E"));
        // So does one in a verb that only the tree reads, past a NUL.
        WriteData(std::string("h\r\n.Cat\r\nfoo(x)|d\0z\r\ncaf\xE9(x)|y\r\nEOF\r\n", 37));
        w.ReloadDataFile1->trigger();
        const QModelIndex category = w.Model()->index(0, 0, w.Model()->index(0, 0));
        QCOMPARE(w.Model()->index(1, 0, category).data().toString(),
                 QString::fromUtf16(u"caf\u00E9"));
    }
};

QTEST_MAIN(MainFormTest)
#include "mainfrm_test.moc"
