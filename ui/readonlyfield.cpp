/*
 * Gives Qt's accessibility layer a text interface over read-only line edits. Install() registers a
 * factory, Qt calls it for a widget, and the object it returns then answers from the live field
 * through Field(), keeping no copy of text, caret or selection. Offsets count from 0 and an end
 * offset is exclusive.
 */
#include "readonlyfield.h"

#include <QLineEdit>

namespace dravel {

namespace {

QAccessibleInterface *ReadOnlyFieldFactory(const QString &className, QObject *object)
{
    // Plain QLineEdits only: a subclass may have an accessible of its own.
    auto *field = qobject_cast<QLineEdit *>(object);
    // state() relies on this read-only test and does not repeat it. A null result leaves the
    // widget to Qt's other factories.
    if (field && field->isReadOnly() && className == QLatin1String("QLineEdit"))
        return new ReadOnlyFieldAccessible(field);
    return nullptr;
}

} // namespace

ReadOnlyFieldAccessible::ReadOnlyFieldAccessible(QLineEdit *field)
    : QAccessibleWidget(field, QAccessible::EditableText)
{
}

void ReadOnlyFieldAccessible::Install()
{
    // The static's initialiser runs once however often Install() is called, so the factory is
    // never registered twice.
    static const bool installed = [] {
        QAccessible::installFactory(ReadOnlyFieldFactory);
        return true;
    }();
    (void)installed;
}

QLineEdit *ReadOnlyFieldAccessible::Field() const
{
    // The cast holds because the constructor accepts nothing but a QLineEdit.
    return static_cast<QLineEdit *>(widget());
}

QString ReadOnlyFieldAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return Field()->text();
    QString text = QAccessibleWidget::text(t);
    // A field without a name of its own is announced by its placeholder.
    if (t == QAccessible::Name && text.isEmpty())
        text = Field()->placeholderText();
    return text;
}

QAccessible::State ReadOnlyFieldAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.editable = false;
    state.selectableText = true;
    return state;
}

void *ReadOnlyFieldAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast must come before the conversion to void *: the text interface is a second base,
    // whose address differs from that of this object's start.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void ReadOnlyFieldAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // Without a selection selectionStart() is -1, so the zeros set above stand instead.
    if (selectionIndex != 0 || !Field()->hasSelectedText())
        return;
    *startOffset = Field()->selectionStart();
    *endOffset = Field()->selectionEnd();
}

int ReadOnlyFieldAccessible::selectionCount() const
{
    return Field()->hasSelectedText() ? 1 : 0;
}

void ReadOnlyFieldAccessible::addSelection(int startOffset, int endOffset)
{
    // A line edit holds one selection, so adding replaces the present one.
    setSelection(0, startOffset, endOffset);
}

void ReadOnlyFieldAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        Field()->deselect();
}

void ReadOnlyFieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // Offsets 2 and 5 become start 2, length 3.
    if (selectionIndex == 0)
        Field()->setSelection(startOffset, endOffset - startOffset);
}

int ReadOnlyFieldAccessible::cursorPosition() const
{
    return Field()->cursorPosition();
}

void ReadOnlyFieldAccessible::setCursorPosition(int position)
{
    Field()->setCursorPosition(position);
}

QString ReadOnlyFieldAccessible::text(int startOffset, int endOffset) const
{
    // A length of -1 would make mid() return the whole rest of the text.
    if (startOffset > endOffset)
        return QString();
    return Field()->text().mid(startOffset, endOffset - startOffset);
}

int ReadOnlyFieldAccessible::characterCount() const
{
    return static_cast<int>(Field()->text().size());
}

QRect ReadOnlyFieldAccessible::characterRect(int offset) const
{
    // Measured from the caret, which the field places after its own scrolling; the rectangle the
    // field reports for it is a few pixels wider on either side, centred on it.
    const QLineEdit *field = Field();
    const QString text = field->text();
    if (offset < 0 || offset >= text.size())
        return QRect();
    const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QFontMetrics metrics = field->fontMetrics();
    // With the caret centred at x 50 before character 3, and advances of 8 for one character and
    // 24 for three, character 1 starts at 50 + 8 - 24 = 34.
    const int left = caret.center().x() + metrics.horizontalAdvance(text.left(offset)) -
                     metrics.horizontalAdvance(text.left(field->cursorPosition()));
    const QRect local(left, caret.top(), metrics.horizontalAdvance(text.at(offset)),
                      caret.height());
    return QRect(field->mapToGlobal(local.topLeft()), local.size());
}

int ReadOnlyFieldAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = Field()->mapFromGlobal(point);
    // cursorPositionAt() gives a position even for points outside, hence the test.
    return Field()->rect().contains(local) ? Field()->cursorPositionAt(local) : -1;
}

void ReadOnlyFieldAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // Moving the caret to each end scrolls the field to show it.
    Field()->setCursorPosition(endIndex);
    // The start comes last, so it stays in view when the substring is wider than the field.
    Field()->setCursorPosition(startIndex);
}

QString ReadOnlyFieldAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // One run without attributes over the whole text.
    (void)offset;
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

} // namespace dravel
