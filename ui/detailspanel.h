#pragma once

#include "textcodec.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <string>
#include <string_view>

class QLabel;
class QLineEdit;

namespace dravel {

// The panel below the tree: the labels "Description:" and "Use:" and the two read-only fields
// beside them. The fields share one left edge; a field whose text is wider than the field shows
// the whole text as its tooltip, as the tree's items do.
//
// The panel holds the call form and the description on display whole, however long, and the
// copy puts the whole call form on the clipboard. What a field draws is bounded, as a tree row
// is: the first DisplayChars characters and an ellipsis after them, for a text laid out whole
// as one line takes a second for every ten million characters.
class DetailsPanel final : public QWidget {
public:
    // The most characters a field draws: the call forms and descriptions of real files by far.
    static constexpr qsizetype DisplayChars = qsizetype(1) << 16;

    // The fields span the panel's width, whatever it is.
    explicit DetailsPanel(QWidget *parent);

    QLabel *DescLabel() const { return descLabel_; }
    QLabel *UseLabel() const { return useLabel_; }
    QLineEdit *Desc() const { return desc_; }
    QLineEdit *Use() const { return use_; }

    // Every control of the panel that can take the keyboard focus: those whose own keys (a line
    // edit's Ctrl+C copies its selection) the window's shortcuts must win over.
    QList<QWidget *> ShortcutFields() const;

    // Shows a verb's call form in Use and its description in Desc, both decoded by codec as it
    // is now; the caret goes to the start of each.
    void ShowDetails(const DisplayCodec &codec, std::string_view usage,
                     std::string_view description);
    // The whole texts on display, every byte decoded, however much of them the fields draw.
    QString UseText() const { return codec_.Decode(usage_); }
    QString DescText() const { return codec_.Decode(description_); }
    // Selects all of Use and puts the whole call form on display on the clipboard as plain
    // text; with no call form on display the clipboard keeps what it holds.
    void CopyUse();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The fields' width: from their left edge to one pixel short of the panel's right edge.
    int FieldWidth() const;

    QLabel *descLabel_ = nullptr;
    QLabel *useLabel_ = nullptr;
    QLineEdit *desc_ = nullptr;
    QLineEdit *use_ = nullptr;
    int fieldLeft_ = 0;
    // What the fields show, as bytes, and the codec they were decoded with: a reload may
    // choose another one while they stay on display.
    DisplayCodec codec_;
    std::string usage_;
    std::string description_;
};

} // namespace dravel
