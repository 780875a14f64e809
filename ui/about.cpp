#include "about.h"

#include "base/memorystatus.h"
#include "base/programfacts.h"
#include "desktop.h"
#include "errorreport.h"
#include "identity.h"
#include "windowframe.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHideEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace dravel {

namespace {

// The box is laid out in pixels for a font whose lines are this many pixels high.
constexpr int LayoutLineHeight = 13;

// Client area, in layout pixels.
constexpr int ClientWidth = 238;
constexpr int ClientHeight = 210;

// The application icon is shown at the standard icon size.
constexpr int IconSize = 32;

// Sets a label's text and widens it to fit: never narrower than its place in the layout (kept as
// its minimum width), growing to the left when right-aligned and to the right otherwise.
void SetFittedText(QLabel *label, const QString &text)
{
    label->setText(text);
    const QRect place = label->geometry();
    const int width = std::max(label->minimumWidth(), label->sizeHint().width());
    if (label->alignment() & Qt::AlignRight)
        label->setGeometry(place.x() + place.width() - width, place.y(), width, place.height());
    else
        label->setGeometry(place.x(), place.y(), width, place.height());
}

// The memory figures are ASCII.
QString MemoryText(const std::string &text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TAboutForm::TAboutForm(const ProgramIdentity &identity, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      identity_(identity)
{
    // Everything scales with the font, so larger fonts don't clip: by its line height, or by how
    // much wider than the layout's its captions come out, whichever is more, so that no caption
    // runs into the text beside it.
    const QString organization = QLatin1String(OrganizationName);
    struct Caption {
        const char *name;
        QRect place;
        QString text;
    };
    const Caption writtenBy{"Label3", QRect(48, 56, 157, 13),
                            QStringLiteral("Written by the ") + QLatin1String(ApplicationName) +
                                QStringLiteral(" developers")};
    const Caption copyright{"Copyright", QRect(48, 72, 178, 13),
                            QStringLiteral("Copyright \u00a9 2026 ") + organization};
    const Caption homePage{"Label4", QRect(48, 90, 59, 13), QStringLiteral("Home Page:")};
    const Caption totalMemory{"PhMemT", QRect(48, 120, 109, 13),
                              QStringLiteral("Total Physical Memory:")};
    const Caption freeMemory{"Label2", QRect(48, 136, 106, 13),
                             QStringLiteral("Free Physical Memory:")};
    const Caption inUse{"Label1", QRect(48, 152, 100, 13), QStringLiteral("Total Memory in Use:")};
    const QFontMetrics metrics(font());
    scale_ = static_cast<qreal>(metrics.height()) / LayoutLineHeight;
    for (const Caption *caption :
         {&writtenBy, &copyright, &homePage, &totalMemory, &freeMemory, &inUse})
        scale_ = std::max(scale_, static_cast<qreal>(metrics.horizontalAdvance(caption->text)) /
                                      caption->place.width());
    const auto addCaption = [this](const Caption &caption) {
        return AddLabel(caption.name, caption.place, caption.text);
    };
    setFixedSize(Scaled(QRect(0, 0, ClientWidth, ClientHeight)).size());
    setSizeGripEnabled(false);

    ProgramIcon =
        AddLabel("ProgramIcon", QRect(8, 8, 33, 33), QString(), Qt::AlignLeft | Qt::AlignTop);

    PN = AddLabel("PN", QRect(48, 8, 80, 16), QString());
    QFont nameFont = PN->font();
    nameFont.setPointSize(10);
    PN->setFont(nameFont);

    V = AddLabel("V", QRect(48, 24, 125, 13), QString());
    Label3 = addCaption(writtenBy);
    Copyright = addCaption(copyright);
    Label4 = addCaption(homePage);

    url = AddLabel("url", QRect(112, 90, 56, 13), organization);
    QFont linkFont = url->font();
    linkFont.setUnderline(true);
    url->setFont(linkFont);
    QPalette linkPalette = url->palette();
    linkPalette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    url->setPalette(linkPalette);
    url->setCursor(Qt::PointingHandCursor);
    url->setFocusPolicy(Qt::NoFocus);
    url->setAccessibleName(homePage.text + QLatin1Char(' ') + organization);
    url->setAccessibleDescription(QLatin1String(HomePageAddress));
    url->setToolTip(QLatin1String(HomePageAddress));
    SetFittedText(url, url->text()); // the underlined font may be wider
    url->installEventFilter(this);

    Bevel1 = AddBevel("Bevel1", QRect(48, 104, 185, 10));

    PhMemT = addCaption(totalMemory);
    PhMem = AddLabel("PhMem", QRect(207, 120, 25, 13), QString(), Qt::AlignRight);
    Label2 = addCaption(freeMemory);
    freephymem = AddLabel("freephymem", QRect(207, 136, 25, 13), QString(), Qt::AlignRight);
    Label1 = addCaption(inUse);
    UsMemP = AddLabel("UsMemP", QRect(207, 152, 17, 13), QString(), Qt::AlignRight);

    Bevel2 = AddBevel("Bevel2", QRect(48, 163, 185, 10));

    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(Scaled(QRect(95, 180, 75, 25)));
    OKButton->setDefault(true);
    OKButton->setFocusPolicy(Qt::StrongFocus);
    OKButton->installEventFilter(this);
    connect(OKButton, &QPushButton::clicked, this, [this] { Guarded([&] { OKButtonClick(); }); });
    OKButton->setFocus();
}

QRect TAboutForm::Scaled(const QRect &place) const
{
    // Scale the edges rather than the sizes, so that edges shared in the layout stay shared.
    const auto scale = [this](int v) { return static_cast<int>(std::lround(v * scale_)); };
    const int left = scale(place.x());
    const int top = scale(place.y());
    return QRect(left, top, scale(place.x() + place.width()) - left,
                 scale(place.y() + place.height()) - top);
}

QLabel *TAboutForm::AddLabel(const char *name, const QRect &place, const QString &text,
                             Qt::Alignment alignment)
{
    auto *label = new QLabel(this);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(alignment |
                        (alignment & Qt::AlignVertical_Mask ? Qt::Alignment() : Qt::AlignVCenter));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(Scaled(place));
    label->setMinimumWidth(label->width());
    SetFittedText(label, text);
    return label;
}

QFrame *TAboutForm::AddBevel(const char *name, const QRect &place)
{
    // An etched line along the bottom edge of the place: shadow above, highlight below.
    constexpr int LineHeight = 2;
    const QRect scaled = Scaled(place);
    auto *bevel = new QFrame(this);
    bevel->setObjectName(QLatin1String(name));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setLineWidth(1);
    bevel->setGeometry(scaled.x(), scaled.y() + scaled.height() - LineHeight, scaled.width(),
                       LineHeight);
    return bevel;
}

void TAboutForm::showEvent(QShowEvent *event)
{
    Guarded([&] {
        if (!event->spontaneous()) {
            // First showing: centred on the whole primary screen (not over the main window, as a
            // dialog would be by default), then on the monitor of the main window where that is
            // another one. Later showings: where the box was last hidden.
            if (!shownBefore_) {
                QWidget *main =
                    parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
                if (const QScreen *screen = CentringScreen(main))
                    WindowFrame::Of(*this).Centre(screen->geometry(), main);
                else
                    move(0, 0);
            } else {
                move(lastPosition_);
            }
            FormActivate();
        }
        QDialog::showEvent(event);
    });
}

void TAboutForm::hideEvent(QHideEvent *event)
{
    Guarded([&] {
        if (!event->spontaneous()) {
            lastPosition_ = pos();
            shownBefore_ = true;
        }
        QDialog::hideEvent(event);
    });
}

void TAboutForm::keyPressEvent(QKeyEvent *event)
{
    Guarded([&] {
        // Escape leaves the box open; only the OK button and the close box close it.
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    });
}

bool TAboutForm::eventFilter(QObject *watched, QEvent *event)
{
    bool handled = false;
    Guarded([&] {
        if (watched == url && event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton &&
                url->rect().contains(mouse->position().toPoint())) {
                urlClick();
                handled = true;
            }
        } else if (watched == OKButton && event->type() == QEvent::KeyPress) {
            // Enter presses the OK button only on its own, not with Shift, Ctrl or Alt.
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter &&
                (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
                handled = true;
        }
    });
    return handled || QDialog::eventFilter(watched, event);
}

void TAboutForm::FormActivate()
{
    ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(QSize(IconSize, IconSize)));
    SetFittedText(PhMem, MemoryText(TotalPhysicalMemoryText()));
    SetFittedText(UsMemP, MemoryText(MemoryLoadText()));
    SetFittedText(freephymem, MemoryText(FreePhysicalMemoryText()));
    setWindowTitle(QStringLiteral("About ") + identity_.ProgramName());
    SetFittedText(PN, identity_.ProgramName());
    SetFittedText(V, QStringLiteral("Version ") + identity_.ProgramVersion());
    url->setToolTip(QLatin1String(HomePageAddress));
}

void TAboutForm::urlClick()
{
    // Whether a browser could be started is not reported; the box stays open either way.
    OpenWebAddress(HomePageAddress);
}

void TAboutForm::OKButtonClick()
{
    accept();
}

} // namespace dravel
