#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace dravel {

// The panel below the tree: the labels "Description:" and "Use:" and the two read-only fields
// beside them. The fields share one left edge; a field whose text is wider than the field shows
// the whole text as its tooltip, as the tree's items do.
class DetailsPanel final : public QWidget {
public:
    // Lays the fields out for a window width wide.
    DetailsPanel(int width, QWidget *parent);

    QLabel *DescLabel() const { return descLabel_; }
    QLabel *UseLabel() const { return useLabel_; }
    QLineEdit *Desc() const { return desc_; }
    QLineEdit *Use() const { return use_; }

    // The fields' width in a window width wide: from their left edge to one pixel short of the
    // right edge.
    int FieldWidthFor(int width) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *descLabel_ = nullptr;
    QLabel *useLabel_ = nullptr;
    QLineEdit *desc_ = nullptr;
    QLineEdit *use_ = nullptr;
    int fieldLeft_ = 0;
};

} // namespace dravel
