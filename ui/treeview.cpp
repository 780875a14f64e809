#include "treeview.h"

#include "clippedtext.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace dravel {

namespace {

// Paints the items of a view that has no focus as not selected: text and image as on any row.
class UnfocusedSelectionDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->widget && !option->widget->hasFocus())
            option->state &= ~QStyle::State_Selected;
    }
};

} // namespace

TTreeView::TTreeView(QWidget *parent) : QTreeView(parent)
{
    setItemDelegate(new UnfocusedSelectionDelegate(this));
}

void TTreeView::keyPressEvent(QKeyEvent *event)
{
    // QAbstractItemView puts the current item's text on the clipboard for the copy keys that
    // reach it (Ctrl+Insert, the Copy key; Ctrl+C is the menu's). The clipboard only ever gets
    // the call form on display, by the Copy command, so here they do nothing.
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        return;
    }
    // Shift+F10 is the desktops' other context-menu key: the popup opens at the selected node,
    // as for the Menu key (Qt's own, at the current item's middle).
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        const QRect item = visualRect(currentIndex());
        const QPoint at =
            viewport()->mapTo(this, item.isValid() ? item.center() : viewport()->rect().center());
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, mapToGlobal(at),
                               event->modifiers());
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TTreeView::mousePressEvent(QMouseEvent *event)
{
    // QAbstractItemView makes the item under a right press current; the popup must copy the verb
    // on display instead, so a right press leaves the selection alone.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void TTreeView::contextMenuEvent(QContextMenuEvent *event)
{
    if (popup_)
        popup_->popup(event->globalPos());
    event->accept();
}

bool TTreeView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QRect rect = visualRect(index);
        const QString text = index.data().toString();
        // The item's text starts right of its image and the gap the delegate keeps around it.
        const int room = viewport()->width() - (rect.left() + iconSize().width() + 8);
        if (index.isValid() && TextIsClipped(fontMetrics(), text, room))
            QToolTip::showText(help->globalPos(), index.data(Qt::ToolTipRole).toString(),
                               viewport(), rect);
        else
            QToolTip::hideText();
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void TTreeView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    // The style draws the expand buttons; the dotted lines that join each item to its parent
    // and its siblings are drawn here, as most styles draw none.
    QTreeView::drawBranches(painter, rect, index);
    const int indent = indentation();
    if (indent <= 0 || rect.width() < indent)
        return;
    const auto hasNextSibling = [this](const QModelIndex &i) {
        return model()->index(i.row() + 1, 0, i.parent()).isValid();
    };
    painter->save();
    QPen pen(palette().color(QPalette::Mid));
    pen.setStyle(Qt::DotLine);
    painter->setPen(pen);

    const int midY = rect.top() + rect.height() / 2;
    int left = rect.right() + 1 - indent; // the column of the item's own branch
    int midX = left + indent / 2;
    // A gap around the expand button of an item that has children.
    const int gap = model()->hasChildren(index) ? 5 : 0;
    const bool first = !index.parent().isValid() && index.row() == 0;
    if (!first)
        painter->drawLine(midX, rect.top(), midX, midY - gap);
    if (hasNextSibling(index))
        painter->drawLine(midX, midY + gap, midX, rect.bottom());
    painter->drawLine(midX + gap, midY, left + indent - 2, midY);

    for (QModelIndex ancestor = index.parent(); ancestor.isValid() && left - indent >= rect.left();
         ancestor = ancestor.parent()) {
        left -= indent;
        midX = left + indent / 2;
        if (hasNextSibling(ancestor))
            painter->drawLine(midX, rect.top(), midX, rect.bottom());
    }
    painter->restore();
}

void TTreeView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const
{
    // Without the focus (in another control, or in no window of Dravel) the selected row looks
    // like any other; the selection itself stays. The delegate draws the item; what the row
    // paints around it (the branch area, with some styles) takes these colours.
    if (hasFocus()) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    QStyleOptionViewItem plain = option;
    plain.palette.setBrush(QPalette::Highlight, option.palette.base());
    plain.palette.setBrush(QPalette::HighlightedText, option.palette.text());
    QTreeView::drawRow(painter, plain, index);
}

void TTreeView::focusInEvent(QFocusEvent *event)
{
    QTreeView::focusInEvent(event);
    viewport()->update(); // the view repaints only the current row, which need not be the selected
}

void TTreeView::focusOutEvent(QFocusEvent *event)
{
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

} // namespace dravel
