/*
 * Keeps a verb's two texts as bytes with their codec, and fills the fields with a bounded decoding
 * of them. Copying decodes the kept bytes again, so it does not depend on what a field could draw.
 * The fields follow the panel's width, and an event filter on both decides at each tooltip request
 * whether the text is cut off.
 */
#include "detailspanel.h"

#include "clippedtext.h"
#include "readonlyfield.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

#include <algorithm>
#include <limits>

namespace dravel {

namespace {

// Sizes of the panel's parts, in pixels at 96 dots per inch.
constexpr int PanelHeight = 47;
constexpr int FieldLeft = 72;
constexpr int FieldMargin = 1;
constexpr int FieldHeight = 21;

// The room a line edit gives its text.
int TextRoom(const QLineEdit &field)
{
    // The style works out the text's rectangle from this option, so it must describe the field as
    // the line edit would itself: same frame width, sunken, no extra features.
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.rect = field.contentsRect();
    option.lineWidth =
        field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field)
                         : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents = field.style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, &field)
                               .marginsRemoved(field.textMargins());
    // QLineEdit keeps two pixels free on each side of its text.
    constexpr int TextMargin = 2;
    return contents.width() - 2 * TextMargin;
}

} // namespace

DetailsPanel::DetailsPanel(QWidget *parent) : QWidget(parent)
{
    ReadOnlyFieldAccessible::Install(); // Desc and Use are announced as read-only
    setObjectName(QStringLiteral("BotPanel"));
    setFixedHeight(PanelHeight);

    descLabel_ = new QLabel(QStringLiteral("Description:"), this);
    descLabel_->setObjectName(QStringLiteral("DescLabel"));
    descLabel_->move(8, 6);
    descLabel_->adjustSize();
    useLabel_ = new QLabel(QStringLiteral("Use:"), this);
    useLabel_->setObjectName(QStringLiteral("UseLabel"));
    useLabel_->move(8, 27);
    useLabel_->adjustSize();

    // The fields start at 72, or right of their labels where the desktop's font makes those wider.
    fieldLeft_ = std::max(
        FieldLeft, std::max(descLabel_->geometry().right(), useLabel_->geometry().right()) + 5);
    // FieldWidth reads fieldLeft_, so that must be set first. With the wider label ending at 80,
    // the fields start at 85 instead of 72.
    const int fieldWidth = FieldWidth(); // and follows the panel's (resizeEvent)
    desc_ = new QLineEdit(this);
    desc_->setObjectName(QStringLiteral("Desc"));
    desc_->setReadOnly(true);
    desc_->setGeometry(fieldLeft_, 2, fieldWidth, FieldHeight);
    use_ = new QLineEdit(this);
    use_->setObjectName(QStringLiteral("Use"));
    use_->setReadOnly(true);
    use_->setGeometry(fieldLeft_, 26, fieldWidth, FieldHeight);
    // Qt cuts a text at 32767 characters by default; what a field draws is bounded here.
    desc_->setMaxLength(std::numeric_limits<int>::max());
    use_->setMaxLength(std::numeric_limits<int>::max());
    descLabel_->setBuddy(desc_);
    useLabel_->setBuddy(use_);
    desc_->setAccessibleName(QStringLiteral("Description:"));
    use_->setAccessibleName(QStringLiteral("Use:"));

    // The fields receive their own tooltip events; the filter lets the panel answer them without
    // subclassing QLineEdit.
    desc_->installEventFilter(this);
    use_->installEventFilter(this);
}

QList<QWidget *> DetailsPanel::ShortcutFields() const
{
    QList<QWidget *> fields;
    // The search goes through nested children as well, and the focus policy leaves out the labels.
    for (QWidget *child : findChildren<QWidget *>())
        if (child->focusPolicy() != Qt::NoFocus)
            fields.append(child);
    return fields;
}

int DetailsPanel::FieldWidth() const
{
    // A panel 400 wide with its fields at 72 gives 327: they cover columns 72 to 398 and leave 399
    // free.
    return width() - fieldLeft_ - FieldMargin;
}

void DetailsPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    desc_->resize(FieldWidth(), desc_->height());
    use_->resize(FieldWidth(), use_->height());
}

void DetailsPanel::ShowDetails(const DisplayCodec &codec, std::string_view usage,
                               std::string_view description)
{
    // The codec is stored before the texts are decoded, since the calls below and later copies use
    // codec_, not the argument.
    codec_ = codec;
    usage_.assign(usage);
    description_.assign(description);
    use_->setText(codec_.DecodeStart(usage_, DisplayChars));
    // setText leaves the caret at the end, which would scroll a long text to its tail.
    use_->setCursorPosition(0);
    desc_->setText(codec_.DecodeStart(description_, DisplayChars));
    desc_->setCursorPosition(0);
}

void DetailsPanel::CopyUse()
{
    if (usage_.empty())
        return;
    // The selection covers only what the field draws; the clipboard gets the full text from
    // UseText, without the ellipsis.
    use_->selectAll();
    QGuiApplication::clipboard()->setText(UseText());
}

bool DetailsPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip && (watched == desc_ || watched == use_)) {
        auto *field = static_cast<QLineEdit *>(watched);
        auto *help = static_cast<QHelpEvent *>(event);
        // The tip shows the field's bounded text, so its size is limited too. When the text fits,
        // a tip still open from the other field is taken down.
        if (TextIsClipped(field->fontMetrics(), field->text(), TextRoom(*field)))
            QToolTip::showText(help->globalPos(), field->text(), field);
        else
            QToolTip::hideText();
        // Handled in both cases, so the field does not go on to process the request itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dravel
