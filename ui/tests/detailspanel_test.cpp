/*
 * Tests the details panel in two settings: inside a main window that loads a written data file,
 * and alone, with texts and a codec handed straight to ShowDetails. The window tests reload the
 * file where they need other data, select a tree node by number, then read the line edits, the
 * tooltip, the accessibility interface or the clipboard. One environment serves the whole run,
 * while the window and the handles to its parts are built anew for each test, so no selection
 * carries over.
 */
#include "ui/MainFrm.h"
#include "ui/detailspanel.h"
#include "ui/textcodec.h"

#include "mainwindowtest.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <string>
#include <utility>

using namespace dravel;

namespace {

const QString Ellipsis(QChar(0x2026));

// The size is passed on so that a NUL byte would not end the text; each byte gives one character.
QString Latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// The panel of details below the tree, in the window: its fields' tooltips, what a screen
// reader is told of them, and the whole texts it holds and copies.
class DetailsPanelTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::WindowTestEnvironment> env_;
    std::unique_ptr<TMainForm> form_;
    // Built from *form_, so it is created after the form and released before it; the declaration
    // order gives the same sequence on destruction.
    std::unique_ptr<test::MainWindowParts> w_;
    void WriteData(const std::string &bytes) { env_->WriteData(bytes); }
    // Nodes are numbered in file order from the root, 0: with one category and two verbs, the
    // category is 1 and the verbs are 2 and 3.
    void Select(int node) { w_->Editor->setCurrentIndex(w_->Model()->IndexOf(node)); }

private slots:
    void initTestCase() { env_ = std::make_unique<test::WindowTestEnvironment>(); }

    void init()
    {
        // Settings and data must be in place before the window is shown, because its first
        // activation loads them.
        env_->ResetSettings();
        WriteData(test::VerbSample);
        form_ = std::make_unique<TMainForm>();
        w_ = std::make_unique<test::MainWindowParts>(*form_);
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QTRY_COMPARE(w_->NodeCount(), 11);
    }

    void cleanup()
    {
        w_.reset();
        form_.reset();
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    void cleanupTestCase() { env_.reset(); }

    // A field shows its whole text as a tooltip while the text is wider than the field, and no
    // tooltip once it fits.
    void fieldShowsItsTextAsATooltipOnlyWhenClipped()
    {
        const QString longDesc =
            QStringLiteral("Converts the initial portion of the string s to a double, "
                           "skipping leading white space, and stores the end.");
        WriteData("2.0 H\r\n.Cat\r\nshort(x)|Short.\r\nlong(const char *s, char **end, int base, "
                  "unsigned flags, void *context)|" +
                  longDesc.toStdString() + "\r\nEOF\r\n");
        w_->ReloadDataFile1->trigger();
        const auto tipOf = [](QLineEdit *field) {
            // Hiding may take effect with a delay, so the tip of the previous field has to be gone
            // before this one is asked; if it stays, the text returned here matches no
            // expectation.
            QToolTip::hideText();
            if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000))
                return QStringLiteral("(an earlier tooltip stays up)");
            QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), field->mapToGlobal(QPoint(4, 4)));
            QApplication::sendEvent(field, &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        struct Case {
            int node;
            int clientWidth;
            bool clipped;
        };
        // Node 3 is tried at two widths to show that the width of the field decides, not the
        // length of the text.
        const Case cases[] = {{2, 362, false}, {3, 362, true}, {3, 1900, false}};
        for (const Case &c : cases) {
            const QByteArray what =
                QByteArray::number(c.node) + " at " + QByteArray::number(c.clientWidth);
            form_->resize(c.clientWidth, form_->height());
            Select(c.node);
            for (QLineEdit *field : {w_->Desc, w_->Use}) {
                // Without this check an empty field would pass, since its text equals the empty
                // string of a missing tooltip.
                QVERIFY2(!field->text().isEmpty(), what);
                QCOMPARE(tipOf(field), c.clipped ? field->text() : QString());
            }
        }
        QCOMPARE(w_->Desc->text(), longDesc);
    }

    // A screen reader is told that both fields are read-only, not editable, and still reads their
    // text, caret, selection and character places.
    void fieldsAreAnnouncedReadOnly()
    {
        Select(7);
        for (QLineEdit *field : {w_->Desc, w_->Use}) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
            QVERIFY(accessible);
            QCOMPARE(accessible->role(), QAccessible::EditableText);
            QVERIFY(accessible->state().readOnly);
            QVERIFY(!accessible->state().editable);
            QVERIFY(!accessible->editableTextInterface());
            QCOMPARE(accessible->text(QAccessible::Name), field->accessibleName());
            QCOMPARE(accessible->text(QAccessible::Value), field->text());

            QAccessibleTextInterface *text = accessible->textInterface();
            QVERIFY(text);
            QCOMPARE(text->characterCount(), field->text().size());
            QCOMPARE(text->text(0, text->characterCount()), field->text());
            // The end offset is exclusive: 2 to 5 gives the three characters at 2, 3 and 4. The
            // selection of 1 to 4 below counts the same way.
            QCOMPARE(text->text(2, 5), field->text().mid(2, 3));
            text->setSelection(0, 1, 4);
            QCOMPARE(field->selectedText(), field->text().mid(1, 3));
            int start = -1, end = -1;
            QCOMPARE(text->selectionCount(), 1);
            text->selection(0, &start, &end);
            QCOMPARE(std::pair(start, end), std::pair(1, 4));
            text->removeSelection(0);
            QCOMPARE(text->selectionCount(), 0);
            text->setCursorPosition(3);
            QCOMPARE(field->cursorPosition(), 3);
            const QRect third = text->characterRect(3);
            QVERIFY(!third.isEmpty());
            QVERIFY(QRect(field->mapToGlobal(QPoint(0, 0)), field->size()).contains(third));
            // A point just inside the rectangle, one pixel from its left edge and at half height,
            // has to lead back to offset 3.
            QCOMPARE(text->offsetAtPoint(third.topLeft() + QPoint(1, third.height() / 2)), 3);
        }
        QCOMPARE(w_->Desc->text(), QStringLiteral("Converts s to a double."));
    }

    // The panel holds every byte, whatever the length; a field draws the start of a text too
    // long to lay out, and every character of any other.
    void fieldsHoldTheWholeTextAndDrawABoundedStart_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("short") << 12;
        QTest::newRow("past Qt's default maximum length") << 40'006;
        QTest::newRow("all the field draws") << int(DetailsPanel::DisplayChars);
        QTest::newRow("longer than a field draws") << 100'000;
    }
    void fieldsHoldTheWholeTextAndDrawABoundedStart()
    {
        QFETCH(int, length);
        // Three characters go to the L and the brackets, so length 12 gives nine x's.
        const std::string usage =
            "L(" + std::string(static_cast<std::size_t>(length) - 3, 'x') + ")";
        const std::string description(static_cast<std::size_t>(length), 'd');
        QWidget window;
        DetailsPanel panel(&window);
        DisplayCodec codec;
        panel.ShowDetails(codec, usage, description);

        QCOMPARE(panel.UseText(), Latin1(usage));
        QCOMPARE(panel.DescText(), Latin1(description));
        const auto drawn = [](const std::string &text) {
            return text.size() <= std::size_t(DetailsPanel::DisplayChars)
                       ? Latin1(text)
                       : Latin1(text.substr(0, DetailsPanel::DisplayChars)) + Ellipsis;
        };
        QCOMPARE(panel.Use()->text(), drawn(usage));
        QCOMPARE(panel.Desc()->text(), drawn(description));
        QCOMPARE(panel.Use()->cursorPosition(), 0);
    }

    // The texts keep the encoding they were shown in, when a reload chooses another one.
    void textsKeepTheirEncoding()
    {
        QWidget window;
        DetailsPanel panel(&window);
        DisplayCodec codec;
        // Neither byte forms valid UTF-8 here: 0xC4 is followed by p, and 0xE4 by nothing.
        // Decoding them again after the switch would therefore give other texts than the ones
        // expected.
        panel.ShowDetails(codec, "\xC4pfel(x)", "\xE4");
        codec.SetUtf8(true);
        QCOMPARE(panel.UseText(), QString::fromUtf16(u"\u00C4pfel(x)"));
        QCOMPARE(panel.DescText(), QString::fromUtf16(u"\u00E4"));
    }

    // Ctrl+C copies the whole call form on display, however long: the line edit's own limit of
    // 32767 characters cut it silently once.
    void copyPutsTheWholeCallFormOnTheClipboard()
    {
        // 2 + 40,003 + 1 makes 40,006 characters, past the line edit's default limit yet drawn
        // whole; the other form has 100,000, more than a field draws, so its copy cannot come from
        // the drawn text.
        const std::string longForm = "L(" + std::string(40'003, 'x') + ")";
        const std::string longerForm = "M(" + std::string(99'997, 'y') + ")";
        const std::string description(70'000, 'd');
        WriteData("1.0\r\n.C\r\n" + longForm + "|" + description + "\r\n" + longerForm +
                  "|d\r\nEOF\r\n");
        w_->ReloadDataFile1->trigger();
        QTRY_COMPARE(w_->NodeCount(), 4);
        auto *panel = dynamic_cast<DetailsPanel *>(w_->BotPanel);
        QVERIFY(panel);

        struct Case {
            int node;
            const std::string &form;
        };
        for (const Case &c : {Case{2, longForm}, Case{3, longerForm}}) {
            // A known text goes in first, so that a shortcut that copies nothing is noticed.
            QGuiApplication::clipboard()->setText(QStringLiteral("before"));
            Select(c.node);
            // The focus is on the tree, so the key press does not reach a field's own copy
            // handling.
            w_->Editor->setFocus();
            QTest::keyClick(w_->Editor, Qt::Key_C, Qt::ControlModifier);
            const QString copied = QGuiApplication::clipboard()->text();
            QCOMPARE(copied.size(), qsizetype(c.form.size()));
            QCOMPARE(copied, Latin1(c.form));
            // For the longer form this is just the drawn start, though the clipboard holds all of
            // it.
            QCOMPARE(w_->Use->selectedText(), w_->Use->text());
        }
        // The first verb's description, held whole; its call form drawn whole.
        Select(2);
        QCOMPARE(panel->DescText(), Latin1(description));
        QCOMPARE(w_->Use->text(), Latin1(longForm));
    }
};

QTEST_MAIN(DetailsPanelTest)
#include "detailspanel_test.moc"
