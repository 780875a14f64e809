/*
 * Drives the real main window with Qt Test: start-up load, reload, menus, layout, stored
 * placement, error reports and the decoding of the file's bytes. Cases that need a window build
 * their own TMainForm, and most pass it to Start, which shows it and waits until the first
 * activation has loaded the data file. An expected message box has to be armed with CollectReport
 * before the action that raises it, because the box is modal and holds up the caller. All cases
 * share one data file path, so the file and the settings are renewed before each of them.
 */
#include "ui/MainFrm.h"
#include "ui/about.h"
#include "ui/appresources.h"
#include "ui/errorreport.h"
#include "ui/textcodec.h"
#include "ui/treemodel.h"

#include "guitestutil.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace dravel;

namespace {

// Seven lines make six tree nodes: the header as root, two categories and three entries. The EOF
// line counts as a raw line but gives no node. The tests below rely on both numbers.
const std::string Sample = "2.0 Test\r\n.Strings\r\nstrlen(const char *s)|Length of s.\r\n"
                           "strcpy(char *d, const char *s)|Copies s.\r\n.Math\r\nsin(double x)|Sine.\r\n"
                           "EOF\r\n";

} // namespace

// Qt Test runs the private slots in order of declaration, apart from the ones it knows by name:
// initTestCase, init and cleanupTestCase, and those ending in _data, which supply the rows for the
// slot of the same name.
class MainFormTest : public QObject {
    Q_OBJECT

private:
    // Exists from initTestCase to cleanupTestCase. Destroying it deletes the data file beside the
    // executable.
    std::unique_ptr<test::WindowTestEnvironment> env_;
    void WriteData(const std::string &bytes) { env_->WriteData(bytes); }

    // Shows the window and waits for its first activation to have run.
    static void Start(TMainForm &form)
    {
        // A check that fails in here returns from Start only. The test is marked as failed, but
        // the calling slot carries on.
        form.show();
        QVERIFY(!form.IsFirstActivationPending());
        form.activateWindow();
        // Activation comes from the window system through the event loop, so it has to be waited
        // for. Placement may settle later still, and geometry compared before that would be
        // unreliable.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_VERIFY(!form.IsPlacementPending());
    }

    // The next widget that Tab moves the focus to.
    static QWidget *NextTabStop(QWidget *w)
    {
        // The focus chain also holds widgets that Tab skips, so those without Tab focus and the
        // hidden ones are passed over. isVisibleTo is asked rather than isVisible because the form
        // may not have been shown yet. The chain is a ring: a lone tab stop returns itself, and
        // without any the loop would not end.
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(w->window()));
        return w;
    }

    // Collects the next message box, closing it with its OK button.
    static std::shared_ptr<test::SeenBox> CollectReport()
    {
        // Returns at once with an empty record, which is filled in when a box appears. The click
        // closes the box and so lets the action that raised it go on. One call answers one dialog.
        return test::AnswerNextMessageBox([](QMessageBox *box) {
            QVERIFY(test::CentredOnScreen(box));
            box->button(QMessageBox::Ok)->click();
        });
    }

    // Reads through a fresh QSettings, which ResetSettings has pointed at the temporary directory.
    // A missing key gives an empty string, so it cannot pass for a stored "0".
    QString StoredValue(const char *name)
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Pennick"),
                           QStringLiteral("Dravel"));
        return settings.value(QLatin1String(name)).toString();
    }

private slots:
    void initTestCase() { env_ = std::make_unique<test::WindowTestEnvironment>(); }

    // Runs before each test slot, and for slots with data before each row, so a case may delete or
    // replace the file without affecting the next.
    void init()
    {
        env_->ResetSettings();
        WriteData(Sample);
    }

    void cleanupTestCase() { env_.reset(); }

    // The images are read from the embedded XPM sources by name of format: each must come out
    // whole, at its drawn size, and the three tree images must differ.
    void readsTheBuiltInImages()
    {
        QList<QImage> tree;
        for (int index = 0; index < 3; ++index) {
            const QIcon icon = TreeImage(index);
            QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
            // Images of different formats compare as unequal whatever they show, so all three are
            // brought to one format before the comparison below.
            tree << icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
            QVERIFY(!tree.back().isNull());
        }
        QVERIFY(tree[0] != tree[1] && tree[1] != tree[2] && tree[0] != tree[2]);
        // An index one past the last image gives a null icon.
        QVERIFY(TreeImage(3).isNull());
        QCOMPARE(ProgramIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
    }

    void hasTheControlsAndMenusUnderTheirNames()
    {
        // The form is never shown here, so everything checked below has to be in place once the
        // constructor returns.
        TMainForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Dravel"));
        QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(form.DataFileName(), env_->DataPath());
        // The lookup goes by object name, not by member, so a renamed object fails here even if
        // the member keeps its name.
        for (const char *name : {"Editor", "BotPanel", "DescLabel", "UseLabel", "Desc", "Use", "MainMenu1",
                                 "File1", "Options1", "Edit1", "CopyPop"})
            QVERIFY2(form.findChild<QWidget *>(QLatin1String(name)), name);
        QVERIFY(form.findChild<QObject *>(QStringLiteral("gfxs")));

        struct Item {
            const char *name;
            const char *caption;
            QKeySequence shortcut;
            bool visible;
        };
        // An empty shortcut in a row is a requirement too: the action must have none.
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
        QCOMPARE(form.File1->title(), QStringLiteral("&File"));
        QCOMPARE(form.Edit1->title(), QStringLiteral("&Edit"));
        QVERIFY(!form.Options1->menuAction()->isVisible());
        QVERIFY(!form.aot->isChecked());
        // The visible menu bar: File, Edit and the About command itself.
        QStringList bar;
        // actions() lists hidden entries as well, so the comparison also shows that Options1 is
        // not among the bar's own actions.
        for (QAction *a : form.MainMenu1->actions())
            bar << a->text();
        QCOMPARE(bar, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&About...")}));

        QCOMPARE(form.DescLabel->text(), QStringLiteral("Description:"));
        QCOMPARE(form.UseLabel->text(), QStringLiteral("Use:"));
        QCOMPARE(form.DescLabel->buddy(), form.Desc);
        QCOMPARE(form.UseLabel->buddy(), form.Use);
        QVERIFY(form.Desc->isReadOnly() && form.Use->isReadOnly());
        QCOMPARE(form.Editor->indentation(), 19);
        QVERIFY(form.Editor->uniformRowHeights());
        QCOMPARE(form.Editor->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Tab must lead from the tree to the description and on to the use field, whatever other
        // widgets lie between them in the focus chain.
        QCOMPARE(NextTabStop(form.Editor), form.Desc);
        QCOMPARE(NextTabStop(form.Desc), form.Use);
        QCOMPARE(form.ProgramName(), QStringLiteral("Dravel"));
        QCOMPARE(form.ProgramVersion(), QStringLiteral("2.0"));
    }

    void firstActivationLoadsTheTreeOnce()
    {
        TMainForm form;
        // Attached before the load so that it checks the model's signals and indexes on every
        // change, the first fill and the later reload included. It reports inconsistencies as test
        // failures.
        QAbstractItemModelTester tester(form.Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        Start(form);
        QCOMPARE(form.Tree().Count(), 6);
        QCOMPARE(form.Lines().Count(), 7u);
        const QModelIndex root = form.Model()->index(0, 0);
        QCOMPARE(root.data().toString(), QStringLiteral("Dravel File v2.0 Test"));
        // After loading, the root is open and its categories are closed.
        QVERIFY(form.Editor->isExpanded(root));
        QVERIFY(!form.Editor->isExpanded(form.Model()->index(0, 0, root)));
        QCOMPARE(form.Model()->rowCount(root), 2);
        QCOMPARE(form.windowTitle(), QStringLiteral("Dravel"));
        QVERIFY(form.Use->text().isEmpty() && form.Desc->text().isEmpty());
        QCOMPARE(form.focusWidget(), form.Editor);

        // Later activations load nothing, even after the file changed.
        WriteData("other\r\nEOF\r\n");
        QEvent activate(QEvent::WindowActivate);
        // sendEvent delivers the event before it returns, so a reload caused by it would already
        // show in the count: the new file gives one node, not six.
        QApplication::sendEvent(&form, &activate);
        QCOMPARE(form.Tree().Count(), 6);

        // The view follows a reload; the model stays consistent throughout.
        form.ReloadDataFile1->trigger();
        // "other" becomes the root and EOF ends the file, which leaves a single node. The root's
        // text is the fixed prefix "Dravel File v" followed by the header line.
        QCOMPARE(form.Tree().Count(), 1);
        QCOMPARE(form.Model()->index(0, 0).data().toString(), QStringLiteral("Dravel File vother"));
    }

    void missingFileAtStartIsReportedOnceThenCtrlRLoadsIt()
    {
        std::filesystem::remove(env_->DataPath());
        TMainForm form;
        // Has to be armed before Start, since the first activation already tries to load and
        // raises the box.
        auto report = CollectReport();
        Start(form);
        // Start waits for activation and placement, not for the box, so the text is polled.
        QTRY_COMPARE(report->text, QStringLiteral("File not found."));
        QCOMPARE(report->title, QStringLiteral("Dravel"));
        QCOMPARE(report->icon, QMessageBox::Critical);
        QVERIFY(form.Tree().Empty());
        QCOMPARE(form.Model()->rowCount(), 0);

        WriteData(Sample);
        // Sent as a key press to the tree, not as a trigger of the action, so that the shortcut
        // itself is tested with the focus where it is after start.
        QTest::keyClick(form.Editor, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(form.Tree().Count(), 6);
        QCOMPARE(form.Model()->rowCount(), 1);
    }

    void failedReloadKeepsTheRawLines()
    {
        TMainForm form;
        Start(form);
        std::filesystem::remove(env_->DataPath());
        // A directory in place of the file can be opened but not read, so the reload fails at a
        // later step than it does with a missing file. init clears it away again before the next
        // case.
        std::filesystem::create_directory(env_->DataPath());
        auto report = CollectReport();
        form.ReloadDataFile1->trigger();
        // No polling is needed: trigger returns only after the modal box has been answered.
        QCOMPARE(report->text, QStringLiteral("I/O error 21."));
        QVERIFY(form.Tree().Empty());
        QCOMPARE(form.Model()->rowCount(), 0); // the view shows what the reload left
        // The two stores part ways on a failed reload: the tree is emptied, while the seven raw
        // lines of the earlier load stay.
        QCOMPARE(form.Lines().Count(), 7u);
    }

    // The last character decides. A letter, a digit or a colon gets a full stop, while a quote, a
    // closing bracket, a blank or existing end punctuation does not, and an empty message stays
    // empty.
    void errorReportAppendsAFullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << QStringLiteral("File not found") << QStringLiteral("File not found.");
        QTest::newRow("digit") << QStringLiteral("I/O error 5") << QStringLiteral("I/O error 5.");
        QTest::newRow("colon") << QStringLiteral("Failed to create key:") << QStringLiteral("Failed to create key:.");
        QTest::newRow("quote") << QStringLiteral("for 'MF_Width'") << QStringLiteral("for 'MF_Width'");
        QTest::newRow("full stop") << QStringLiteral("Done.") << QStringLiteral("Done.");
        QTest::newRow("bang") << QStringLiteral("Stop!") << QStringLiteral("Stop!");
        QTest::newRow("paren") << QStringLiteral("(x)") << QStringLiteral("(x)");
        QTest::newRow("blank") << QStringLiteral("Failed to create key ") << QStringLiteral("Failed to create key ");
        QTest::newRow("empty") << QString() << QString();
    }

    void errorReportAppendsAFullStop()
    {
        // The names and types fetched must match the columns added in the _data slot.
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorReportText(message), shown);
    }

    // In each row the field is 73 pixels narrower than the window: 362 - 289, 200 - 127 and 800 -
    // 727. It starts at 72, which leaves one pixel at the right edge.
    void resizeRuleKeepsTheFieldsAsWideAsTheWindow_data()
    {
        QTest::addColumn<int>("clientWidth");
        QTest::addColumn<int>("fieldWidth");
        QTest::newRow("design") << 362 << 289;
        QTest::newRow("narrow") << 200 << 127;
        QTest::newRow("wide") << 800 << 727;
    }

    void resizeRuleKeepsTheFieldsAsWideAsTheWindow()
    {
        QFETCH(int, clientWidth);
        QFETCH(int, fieldWidth);
        TMainForm form;
        Start(form);
        form.resize(clientWidth, 400);
        // The fields start at 72 unless the desktop's font makes their labels wider.
        const int left = form.Desc->x();
        QVERIFY(left >= 72);
        QVERIFY(form.DescLabel->geometry().right() < left && form.UseLabel->geometry().right() < left);
        QCOMPARE(form.Use->x(), left);
        // If wider labels push the fields to the right, their width shrinks by the same amount and
        // the right edge stays put. With left at 80 in a 362 pixel window, the width is 289 - 8 =
        // 281 and the field still ends at 361.
        QCOMPARE(form.Desc->width(), fieldWidth - (left - 72));
        QCOMPARE(form.Use->width(), form.Desc->width());
        QCOMPARE(form.BotPanel->height(), 47);
        QCOMPARE(form.BotPanel->width(), clientWidth);
        // The point just below the 47 pixel panel must fall on the form's height, so the panel
        // sits on the bottom edge.
        QCOMPARE(form.BotPanel->mapTo(&form, QPoint(0, 47)).y(), form.height());
        // The tree's lower edge meets the panel's upper edge, with neither gap nor overlap.
        QCOMPARE(form.Editor->mapTo(&form, QPoint(0, form.Editor->height())).y(),
                 form.BotPanel->mapTo(&form, QPoint(0, 0)).y());
    }

    void expandAllAndCollapseAll()
    {
        TMainForm form;
        Start(form);
        const QModelIndex root = form.Model()->index(0, 0);
        form.ExpandAll1->trigger();
        for (int row = 0; row < 2; ++row)
            QVERIFY(form.Editor->isExpanded(form.Model()->index(row, 0, root)));
        QVERIFY(form.Editor->isExpanded(root));
        form.Collapse1->trigger();
        // Collapsing closes the root as well as the categories, and the tree's own record of node
        // 0 must agree with the view.
        QVERIFY(!form.Editor->isExpanded(root));
        QVERIFY(!form.Editor->isExpanded(form.Model()->index(0, 0, root)));
        QVERIFY(!form.Tree().Expanded(0));

        // An empty tree stays empty, and nothing is reported.
        std::filesystem::remove(env_->DataPath());
        auto report = CollectReport();
        form.ReloadDataFile1->trigger();
        QCOMPARE(report->text, QStringLiteral("File not found."));
        form.ExpandAll1->trigger();
        form.Collapse1->trigger();
        QCOMPARE(form.Model()->rowCount(), 0);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void placementDefaultsThenRoundTripWithoutDrift()
    {
        {
            // The form is closed and destroyed within this block, so its settings are stored
            // before the checks that follow.
            TMainForm form;
            Start(form);
            // The stored numbers describe the outer frame, not the client area. Mixing the two
            // would shift or grow the window by the thickness of its frame on each run.
            QCOMPARE(form.frameGeometry(), QRect(20, 20, 300, 380));
            form.close();
        }
        QCOMPARE(StoredValue("MF_Width"), QStringLiteral("300"));
        QCOMPARE(StoredValue("MF_Maximized"), QStringLiteral("0"));
        {
            QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Pennick"),
                        QStringLiteral("Dravel"));
            // Only width and left are changed. Top and height must come back as the first run
            // saved them. The block ends before the next form starts, so the values are written
            // out by then.
            s.setValue(QStringLiteral("MF_Width"), QStringLiteral("420"));
            s.setValue(QStringLiteral("MF_Left"), QStringLiteral("7"));
        }
        // Each run starts from what the one before it saved, so an error of a single pixel shows
        // from the second run on.
        for (int run = 0; run < 5; ++run) {
            TMainForm form;
            Start(form);
            QCOMPARE(form.frameGeometry(), QRect(7, 20, 420, 380));
            form.Exit1->trigger();
            QVERIFY(!form.isVisible());
        }
        QCOMPARE(StoredValue("MF_Width"), QStringLiteral("420"));
        QCOMPARE(StoredValue("MF_Height"), QStringLiteral("380"));
        QCOMPARE(StoredValue("MF_Top"), QStringLiteral("20"));
        QCOMPARE(StoredValue("MF_Left"), QStringLiteral("7"));
    }

    void storedMaximisedStateIsApplied()
    {
        {
            QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Pennick"),
                        QStringLiteral("Dravel"));
            s.setValue(QStringLiteral("MF_Maximized"), QStringLiteral("1"));
            // A list of two strings is no usable width. With the maximised state stored, the form
            // must start without stumbling over it.
            s.setValue(QStringLiteral("MF_Width"), QStringList{QStringLiteral("1"), QStringLiteral("2")});
        }
        TMainForm form;
        Start(form);
        // The window system may carry out the maximising later, so the state is polled.
        QTRY_VERIFY(form.isMaximized());
        QCOMPARE(form.Tree().Count(), 6); // the wrong type of MF_Width was never read
        form.close();
        QCOMPARE(StoredValue("MF_Maximized"), QStringLiteral("1"));
    }

    void failedSaveKeepsTheWindowOpen()
    {
        TMainForm form;
        Start(form);
        // A regular file where the settings directory should be: nothing can be written.
        QFile blocker(env_->SettingsPath(QStringLiteral("Pennick")));
        // Opening for writing creates the empty file that blocks the directory.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto report = CollectReport();
        // Closing saves first. When that fails, the error is reported and the window refuses to
        // close. The message ends in a quote, so no full stop is added.
        form.close();
        QCOMPARE(report->text, QStringLiteral("Failed to set data for 'MF_Width'"));
        QVERIFY(form.isVisible());
        // With the obstacle gone the next close must succeed, so a failed save may not leave the
        // form stuck.
        QVERIFY(QFile::remove(blocker.fileName()));
        QVERIFY(form.close());
    }

    void alwaysOnTopToggleKeepsTheWindowsState()
    {
        TMainForm form;
        Start(form);
        form.Use->setText(QStringLiteral("kept"));
        const QModelIndex category = form.Model()->index(0, 0, form.Model()->index(0, 0));
        form.Editor->setCurrentIndex(category);
        const QRect frame = form.frameGeometry();
        // The menu is not in the bar, so its signal is sent by hand. The tick is brought up to
        // date at this moment: it is still off after construction, although the window already
        // stays on top.
        emit form.Options1->aboutToShow();
        QVERIFY(form.aot->isChecked());
        form.aot->trigger();
        // Qt hides a window when its flags are changed, so the toggle has to show it again,
        // without moving it or losing the text, the selection or the tree.
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(form.isVisible());
        QCOMPARE(form.frameGeometry(), frame);
        QCOMPARE(form.Use->text(), QStringLiteral("kept"));
        QCOMPARE(form.Editor->currentIndex(), category);
        QCOMPARE(form.Tree().Count(), 6);
        emit form.Options1->aboutToShow();
        QVERIFY(!form.aot->isChecked());
    }

    void displayCodecShowsEveryByte_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << false << QByteArray("strlen") << QStringLiteral("strlen");
        QTest::newRow("1252 euro") << false << QByteArray("\x80") << QString(QChar(0x20AC));
        // Windows-1252 assigns no character to these five bytes. Each is shown as the code point
        // of the same number, 0x81 as U+0081 for example, so that encoding can return the original
        // byte.
        QTest::newRow("1252 undefined") << false << QByteArray("\x81\x8D\x8F\x90\x9D")
                                        << QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D");
        QTest::newRow("1252 latin") << false << QByteArray("\xC4\xFF") << QString::fromUtf16(u"\u00C4\u00FF");
        // The two bytes C3 84 form one character. The hex escape ends before the "p", which is no
        // hex digit.
        QTest::newRow("utf8") << true << QByteArray("\xC3\x84pfel") << QString::fromUtf16(u"\u00C4pfel");
    }

    void displayCodecShowsEveryByte()
    {
        QFETCH(bool, utf8);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        DisplayCodec codec;
        codec.SetUtf8(utf8);
        const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        QCOMPARE(codec.Decode(view), shown);
        // The way back must give exactly the same bytes, so no two bytes may share one shown
        // character.
        QCOMPARE(codec.Encode(shown), std::optional<std::string>(std::string(view)));
    }

    void displayCodecFollowsTheFile()
    {
        DisplayCodec codec;
        // A new codec starts out as 1252, which has no byte for this character. Encoding then
        // yields nothing instead of a substitute.
        QCOMPARE(codec.Encode(QString::fromUtf16(u"\u4E2D")), std::nullopt);

        WriteData("2.0 \xC3\x84\r\n.C\r\nf(x)|d\r\nEOF\r\n");
        TMainForm form;
        Start(form);
        // C3 84 is valid UTF-8, and so is the rest of the file, so the root shows a single
        // character for the two bytes.
        QVERIFY(form.Codec().IsUtf8());
        QCOMPARE(form.Model()->index(0, 0).data().toString(), QString::fromUtf16(u"Dravel File v2.0 \u00C4"));
        // One byte that is no UTF-8 anywhere in the file, even after the end marker, makes it 1252.
        WriteData("2.0 \xC3\x84\r\n.C\r\nf(x)|d\r\nEOF\r\n\xE4\r\n");
        form.ReloadDataFile1->trigger();
        // E4 followed by a carriage return is not valid UTF-8. The choice holds for the whole
        // file, so the header's C3 84 is now read as two characters, U+00C3 and U+201E.
        QVERIFY(!form.Codec().IsUtf8());
        QCOMPARE(form.Model()->index(0, 0).data().toString(), QString::fromUtf16(u"Dravel File v2.0 \u00C3\u201E"));
    }
};

// Supplies main with the application object that the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(MainFormTest)
#include "mainform_test.moc"
