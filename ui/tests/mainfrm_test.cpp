#include "base/programfacts.h"
#include "ui/MainFrm.h"

#include "mainwindowtest.h"
#include "testutil.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace dravel;

namespace {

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

class MainFormTest : public test::MainWindowFixture {
    Q_OBJECT

private:
    // The next widget that Tab moves the focus to.
    static QWidget *NextTabStop(QWidget *w)
    {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(w->window()));
        return w;
    }

private slots:
    void initTestCase() { MakeEnvironment(); }
    void init() { ResetForCase(); }
    void cleanupTestCase() { env_.reset(); }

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
        QCOMPARE(form.ProgramVersion(), QString::fromLatin1(ProgramVersionText));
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
