#pragma once

#include <QTreeView>

class QMenu;

namespace dravel {

// The tree control: a right press does not move the selection (the popup copies the verb on
// display), an item shows its tooltip (the start of its text) only when the text does not fit, the
// lines that join items are drawn dotted, and the selection is drawn highlighted only while the
// tree has the focus.
class TTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TTreeView(QWidget *parent = nullptr);
    void SetPopup(QMenu *popup) { popup_ = popup; }

protected:
    // The copy keys copy no item's text; Shift+F10 opens the popup.
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void drawBranches(QPainter *painter, const QRect &rect,
                      const QModelIndex &index) const override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QMenu *popup_ = nullptr;
};

} // namespace dravel
