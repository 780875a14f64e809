#include "ui/MainFrm.h"
#include "ui/textcodec.h"
#include "ui/treemodel.h"

#include "mainwindowtest.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace dravel;

namespace {

const std::string &Sample = test::VerbSample;

} // namespace

class DetailsSearchTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::WindowTestEnvironment> env_;
    std::unique_ptr<TMainForm> form_;
    std::unique_ptr<test::MainWindowParts> w_;
    void WriteData(const std::string &bytes) { env_->WriteData(bytes); }

    // The offscreen platform gives the activation back to the window only when asked, and
    // shortcuts reach an active window alone. Tells whether the window became active.
    [[nodiscard]] bool Reactivate(QWidget *focus)
    {
        form_->activateWindow();
        if (!QTest::qWaitForWindowActive(form_.get()))
            return false;
        focus->setFocus();
        return true;
    }

    // Whether the search ran and showed no box, or showed its box: centred on the screen, OK
    // its default button and the one Escape presses.
    static bool NoBox(const std::shared_ptr<test::SeenBox> &box) { return box && !box->seen; }
    static bool Shown(const std::shared_ptr<test::SeenBox> &box)
    {
        if (box && box->seen && !(box->centred && box->okIsDefaultAndEscape))
            qWarning("the box was not centred, or OK was not its default and escape button");
        return box && box->seen && box->centred && box->okIsDefaultAndEscape;
    }

    QModelIndex Index(int node) const { return w_->Model()->IndexOf(node); }
    int Selected() const { return ReferenceTreeModel::NodeOf(w_->Editor->currentIndex()); }
    void Select(int node) { w_->Editor->setCurrentIndex(Index(node)); }

    // Answers the "Information" box that the next search shows, with the key given.
    static std::shared_ptr<test::SeenBox> AnswerBox(Qt::Key key = Qt::Key_Escape)
    {
        return test::AnswerNextMessageBox([key](QMessageBox *mb) { QTest::keyClick(mb, key); });
    }

    // Runs Find... by its shortcut from widget, types text into the prompt and confirms it with
    // Enter (or cancels with Escape). A box the search shows is answered and returned; null when
    // the search could not be run, the window not becoming active, or when the prompt was not
    // the one the command shows: centred, titled "Find Verb", "Text to Find:" over an empty
    // field of at most 255 characters.
    std::shared_ptr<test::SeenBox> Find(const QString &text, QWidget *from = nullptr,
                                        bool confirm = true)
    {
        auto box =
            std::make_shared<std::shared_ptr<test::SeenBox>>(std::make_shared<test::SeenBox>());
        auto promptAsShown = std::make_shared<bool>(false);
        test::AnswerNextModal([box, promptAsShown, text, confirm](QWidget *modal) {
            auto *prompt = qobject_cast<QInputDialog *>(modal);
            auto *field = prompt ? prompt->findChild<QLineEdit *>() : nullptr;
            if (!field) {
                modal->close();
                return;
            }
            *promptAsShown = prompt->windowTitle() == QStringLiteral("Find Verb") &&
                             test::CentredOnScreen(prompt) &&
                             prompt->labelText() == QStringLiteral("Text to Find:") &&
                             field->text().isEmpty() && field->maxLength() == 255;
            // QTest types ASCII only; other characters go in as an input method would put them.
            bool ascii = true;
            for (QChar c : text)
                ascii = ascii && c.unicode() < 0x80;
            if (ascii)
                QTest::keyClicks(field, text);
            else
                field->insert(text);
            if (confirm) {
                // The search runs once the prompt has closed; its box, if any, comes next.
                *box = test::AnswerNextMessageBox(
                    [](QMessageBox *mb) { QTest::keyClick(mb, Qt::Key_Return); });
            }
            QTest::keyClick(field, confirm ? Qt::Key_Return : Qt::Key_Escape);
        });
        if (!Reactivate(from ? from : w_->Editor)) {
            test::CancelPendingAnswers();
            return nullptr;
        }
        QTest::keyClick(from ? from : w_->Editor, Qt::Key_F, Qt::ControlModifier);
        // The search has run to its end: a box it did not show is not coming.
        test::CancelPendingAnswers();
        if (!*promptAsShown) {
            qWarning("the Find prompt did not come as the command shows it");
            return nullptr;
        }
        return *box;
    }

    std::shared_ptr<test::SeenBox> FindNext(QWidget *from = nullptr)
    {
        if (!Reactivate(from ? from : w_->Editor))
            return nullptr;
        auto box = AnswerBox();
        QTest::keyClick(from ? from : w_->Editor, Qt::Key_F3);
        test::CancelPendingAnswers();
        return box;
    }

private slots:
    void initTestCase() { env_ = std::make_unique<test::WindowTestEnvironment>(); }

    void init()
    {
        env_->ResetSettings();
        WriteData(Sample);
        form_ = std::make_unique<TMainForm>();
        w_ = std::make_unique<test::MainWindowParts>(*form_);
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        // Loaded, and where the placement puts the window when nothing is stored.
        QTRY_COMPARE(w_->NodeCount(), 11);
        QTRY_COMPARE(form_->frameGeometry(), QRect(20, 20, 300, 380));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    void cleanup()
    {
        w_.reset();
        form_.reset();
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    void cleanupTestCase() { env_.reset(); }

    void selectingAVerbShowsItsDetails()
    {
        Select(2);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Dravel - [Strings]"));
        QCOMPARE(w_->Use->text(), QStringLiteral("strlen(const char *s)"));
        QCOMPARE(w_->Desc->text(), QStringLiteral("Length of s."));

        // The root and the categories leave the caption and the fields alone.
        for (int node : {0, 5}) {
            Select(node);
            QCOMPARE(form_->windowTitle(), QStringLiteral("Dravel - [Strings]"));
            QCOMPARE(w_->Use->text(), QStringLiteral("strlen(const char *s)"));
        }

        // The second strlen shows the first line of that name, and its own category.
        Select(9);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Dravel - [Other]"));
        QCOMPARE(w_->Use->text(), QStringLiteral("strlen(const char *s)"));
        QCOMPARE(w_->Desc->text(), QStringLiteral("Length of s."));

        // Names differ in case: each finds its own line.
        Select(10);
        QCOMPARE(w_->Use->text(), QStringLiteral("Strdup(x)"));
        Select(4);
        QCOMPARE(w_->Use->text(), QStringLiteral("STRDUP(const char *s)"));

        // A reload keeps the caption and the fields; the next lookup uses the new lines.
        WriteData("2.0 New\r\n.Cat\r\nsin(float x)|New sine.\r\nEOF\r\n");
        w_->ReloadDataFile1->trigger();
        QCOMPARE(form_->windowTitle(), QStringLiteral("Dravel - [Strings]"));
        QCOMPARE(w_->Use->text(), QStringLiteral("STRDUP(const char *s)"));
        Select(2);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Dravel - [Cat]"));
        QCOMPARE(w_->Use->text(), QStringLiteral("sin(float x)"));
    }

    // The caption holds the category's text exactly, also where the text holds the "[*]" that
    // Qt otherwise reads as the place of a modified-marker; so does the title the window
    // system is given.
    void captionShowsTheCategoryAsItIs()
    {
        const std::string categories[] = {"a[*]b", "*", "[*][*]", "x[*]*][*", "[**]", "\x01\xE9"};
        std::string data = "2.0\r\n";
        for (const std::string &category : categories)
            data += "." + category + "\r\nv(x)|d\r\n";
        WriteData(data + "EOF\r\n");
        w_->ReloadDataFile1->trigger();
        for (int i = 0; i < int(std::size(categories)); ++i) {
            Select(2 * i + 2);
            // Not UTF-8, so each byte shows as its Windows-1252 character, here Latin-1's.
            const QString expected = QStringLiteral("Dravel - [") +
                                     QString::fromLatin1(categories[i]) + QLatin1Char(']');
            QCOMPARE(form_->windowHandle()->title(), expected);
            QCOMPARE(QAccessible::queryAccessibleInterface(form_.get())->text(QAccessible::Name),
                     expected);
        }
    }

    // A category longer than a tree row shows is cut inside the brackets: the caption keeps
    // "Dravel - [" and "]", and so does the title the window system is given.
    void longCaptionKeepsItsBrackets()
    {
        const std::string category(1200, 'C');
        WriteData("2.0\r\n." + category + "\r\nv(x)|d\r\nEOF\r\n");
        w_->ReloadDataFile1->trigger();
        Select(2);
        const QString expected = QStringLiteral("Dravel - [") +
                                 QString(DisplayCodec::RowChars, QLatin1Char('C')) +
                                 QChar(char16_t(0x2026)) + QLatin1Char(']');
        QCOMPARE(form_->windowTitle(), expected);
        QCOMPARE(form_->windowHandle()->title(), expected);
    }

    void verbsWithoutMatchingLinesOrNames()
    {
        // A verb without "(" has an empty name: the first line with an empty name part is the
        // header. A name found in no line leaves the fields as they were.
        WriteData("2.0 Header\r\n.Cat\r\nnoparen|d\r\nf(x)|F.\r\nEOF\r\n");
        w_->ReloadDataFile1->trigger();
        Select(3);
        QCOMPARE(w_->Use->text(), QStringLiteral("f(x)"));
        Select(2);
        QCOMPARE(w_->Use->text(), QString());
        QCOMPARE(w_->Desc->text(), QStringLiteral("2.0 Header"));
    }

    void copyPutsTheWholeUsageOnTheClipboard()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Nothing on display yet: the clipboard keeps what it had.
        QTest::keyClick(w_->Editor, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("before"));

        Select(3);
        // Ctrl+C in the description field, with part of it selected, still copies the usage.
        w_->Desc->setFocus();
        w_->Desc->setSelection(0, 6);
        QTest::keyClick(w_->Desc, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("strcpy(char *d, const char *s)"));
        QCOMPARE(w_->Use->selectedText(), w_->Use->text());
        QCOMPARE(QApplication::focusWidget(), w_->Desc);

        // With a category selected after the verb, the verb's usage is copied.
        clipboard->setText(QStringLiteral("before"));
        Select(1);
        QTest::keyClick(w_->Use, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("strcpy(char *d, const char *s)"));

        // The tree's other copy keys copy nothing, neither the node's label nor the usage; a
        // field's own copy keys copy its selection, as an edit control's do.
        clipboard->setText(QStringLiteral("before"));
        Select(2);
        w_->Editor->setFocus();
        QTest::keyClick(w_->Editor, Qt::Key_Insert, Qt::ControlModifier);
        QTest::sendKeyEvent(QTest::Click, w_->Editor, Qt::Key_Copy, QString(), Qt::NoModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
        w_->Desc->setFocus();
        w_->Desc->setSelection(0, 6);
        QTest::keyClick(w_->Desc, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("Length"));
    }

    void popupCopiesTheVerbOnDisplayNotTheOneRightClicked()
    {
        w_->ExpandAll1->trigger();
        Select(2);
        const QRect other = w_->Editor->visualRect(Index(6));
        QTest::mouseClick(w_->Editor->viewport(), Qt::RightButton, {}, other.center());
        QCOMPARE(Selected(), 2);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, other.center(),
                                    w_->Editor->viewport()->mapToGlobal(other.center()));
        QApplication::sendEvent(w_->Editor->viewport(), &menuEvent);
        QTRY_VERIFY(w_->CopyPop->isVisible());
        QTest::keyClick(w_->CopyPop, Qt::Key_C); // its accelerator
        QTRY_VERIFY(!w_->CopyPop->isVisible());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("strlen(const char *s)"));
        QCOMPARE(Selected(), 2);
    }

    void shortcutsReachTheMenuFromEveryControl()
    {
        for (QWidget *from : {static_cast<QWidget *>(w_->Editor), static_cast<QWidget *>(w_->Desc),
                              static_cast<QWidget *>(w_->Use)}) {
            from->setFocus();
            auto box = Find(QStringLiteral("sin"), from);
            QVERIFY(NoBox(box));
            QCOMPARE(Selected(), 6);
            box = FindNext(from);
            QVERIFY(Shown(box));
            QCOMPARE(box->text, QStringLiteral("Search string 'sin' not found."));

            WriteData("2.0 Reloaded\r\nEOF\r\n");
            QVERIFY(Reactivate(from));
            QTest::keyClick(from, Qt::Key_R, Qt::ControlModifier);
            QCOMPARE(w_->NodeCount(), 1);
            WriteData(Sample);
            QTest::keyClick(from, Qt::Key_R, Qt::ControlModifier);
            QCOMPARE(w_->NodeCount(), 11);
        }
    }

    void findSelectsMatchesInPreOrderFoldingAToZ()
    {
        // A match inside a collapsed category expands it and shows the verb's details.
        QVERIFY(!w_->Editor->isExpanded(Index(5)));
        QVERIFY(NoBox(Find(QStringLiteral("SIN"))));
        QCOMPARE(Selected(), 6);
        QVERIFY(w_->Editor->isExpanded(Index(5)));
        QCOMPARE(form_->windowTitle(), QStringLiteral("Dravel - [Math]"));
        QCOMPARE(w_->Use->text(), QStringLiteral("sin(double x)"));
        // Find Next goes on after the match: no other verb has "sin".
        QVERIFY(Shown(FindNext()));
        QCOMPARE(Selected(), 6);

        // Find starts again from the root; the root's own text matches first.
        QVERIFY(NoBox(Find(QStringLiteral("sample"))));
        QCOMPARE(Selected(), 0);
        QCOMPARE(w_->Use->text(), QStringLiteral("sin(double x)"));

        // "str" in pre-order, every node taking part, then past the last match twice.
        QVERIFY(NoBox(Find(QStringLiteral("Str"))));
        QCOMPARE(Selected(), 1);
        const int expected[] = {2, 3, 4, 7, 9, 10};
        for (int node : expected) {
            QVERIFY(NoBox(FindNext()));
            QCOMPARE(Selected(), node);
        }
        for (int i = 0; i < 2; ++i) {
            auto box = FindNext();
            QVERIFY(Shown(box));
            QCOMPARE(box->title, QStringLiteral("Information"));
            QCOMPARE(box->icon, QMessageBox::Information);
            QCOMPARE(box->text, QStringLiteral("Search string 'Str' not found."));
            QCOMPARE(Selected(), 10);
        }
    }

    void failedFindKeepsTheResumePoint()
    {
        QVERIFY(NoBox(Find(QStringLiteral("strcpy"))));
        auto box = Find(QStringLiteral("strl"));
        QVERIFY(NoBox(box));
        QCOMPARE(Selected(), 2);
        box = Find(QStringLiteral("nowhere"));
        QVERIFY(Shown(box));
        QCOMPARE(box->text, QStringLiteral("Search string 'nowhere' not found."));
        QCOMPARE(Selected(), 2);
        QCOMPARE(w_->FindNextCaption(), QStringLiteral("Find &Next (nowhere)"));
        box = FindNext();
        QVERIFY(Shown(box));
        QCOMPARE(box->text, QStringLiteral("Search string 'nowhere' not found."));
        // Find Next goes on after the last match, 2, whatever failed since: with "nowhere" now at
        // nodes 2 and 4, it finds the one at 4.
        WriteData("2.0 X\r\n.C\r\nnowhere(x)|a\r\nb(x)|b\r\nnowhere(y)|c\r\nEOF\r\n");
        w_->ReloadDataFile1->trigger();
        QVERIFY(NoBox(FindNext()));
        QCOMPARE(Selected(), 4);
        QCOMPARE(w_->Use->text(), QStringLiteral("nowhere(x)")); // the first line of that name
    }

    void findNextCaptionAndEmptySearches()
    {
        // Before any search: the empty text, from the root, and the caption left alone.
        auto box = FindNext();
        QVERIFY(Shown(box));
        QCOMPARE(box->text, QStringLiteral("Search string '' not found."));
        QCOMPARE(w_->FindNext1->text(), QStringLiteral("Find &Next"));

        // The caption changes before the command chosen by its shortcut runs: F3 with "a&b".
        box = Find(QStringLiteral("a&b"));
        QVERIFY(Shown(box));
        QCOMPARE(w_->FindNext1->text(), QStringLiteral("Find &Next"));
        box = FindNext();
        QVERIFY(Shown(box));
        QCOMPARE(w_->FindNext1->text(), QStringLiteral("Find &Next (a&b)"));

        // Find with an empty text: nothing matches, and the caption keeps the text before.
        box = Find(QString());
        QVERIFY(Shown(box));
        QCOMPARE(box->text, QStringLiteral("Search string '' not found."));
        QCOMPARE(w_->FindNextCaption(), QStringLiteral("Find &Next (a&b)"));
    }

    void cancelledPromptChangesNothing()
    {
        QVERIFY(NoBox(Find(QStringLiteral("strcpy"))));
        auto box = Find(QStringLiteral("sin"), nullptr, false);
        QVERIFY(NoBox(box));
        QCOMPARE(Selected(), 3);
        // Find Next still looks for "strcpy", after the match.
        QCOMPARE(w_->FindNextCaption(), QStringLiteral("Find &Next (strcpy)"));
        QVERIFY(Shown(FindNext()));
        QCOMPARE(Selected(), 3);
    }

    void reloadWithFewerNodesThanTheResumePoint()
    {
        QVERIFY(NoBox(Find(QStringLiteral("Strdup"))));
        QCOMPARE(Selected(), 4);
        WriteData("2.0 Small\r\n.Cat\r\nStrdup(x)|d\r\nEOF\r\n");
        w_->ReloadDataFile1->trigger();
        auto box = FindNext();
        QVERIFY(Shown(box));
        QCOMPARE(box->text, QStringLiteral("Search string 'Strdup' not found."));
        QVERIFY(NoBox(Find(QStringLiteral("Strdup"))));
        QCOMPARE(Selected(), 2);
    }

    void searchTextIsEncodedLikeTheScreen()
    {
        // Windows-1252: "Ä" is the byte 0xC4 and matches only itself, not "ä" (0xE4).
        WriteData("2.0 Latin\r\n.Cat\r\n\xC4pfel(x)|Apples.\r\n\xE4pfel(x)|apples.\r\nEOF\r\n");
        w_->ReloadDataFile1->trigger();
        QVERIFY(NoBox(Find(QString::fromUtf16(u"\u00C4PF"))));
        QCOMPARE(Selected(), 2);
        QCOMPARE(w_->Use->text(), QString::fromUtf16(u"\u00C4pfel(x)"));
        auto box = FindNext(); // "Äpf" does not match "äpfel"
        QVERIFY(Shown(box));
        QCOMPARE(Selected(), 2);
        box = Find(QString::fromUtf16(u"\u4E2D"));
        QVERIFY(Shown(box));
        QCOMPARE(box->text, QString::fromUtf16(u"Search string '\u4E2D' not found."));
    }
};

QTEST_MAIN(DetailsSearchTest)
#include "mainfrm_details_search_test.moc"
