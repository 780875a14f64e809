#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

class QEvent;
class QFrame;
class QHideEvent;
class QKeyEvent;
class QLabel;
class QObject;
class QPushButton;
class QRect;
class QShowEvent;

namespace dravel {

class ProgramIdentity;

// The About box: program name and version, credits, home page link and the memory status.
// Created once at start-up and shown with exec() each time; it refreshes its contents whenever
// it is shown, opens centred on the screen of the main window the first time and where it was
// left afterwards. Enter closes it, Escape does not; the close box does.
class TAboutForm : public QDialog {
    Q_OBJECT

public:
    explicit TAboutForm(const ProgramIdentity &identity, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *AddLabel(const char *name, const QRect &place, const QString &text,
                     Qt::Alignment alignment = Qt::AlignLeft);
    QFrame *AddBevel(const char *name, const QRect &place);
    QRect Scaled(const QRect &place) const;

    void FormActivate();
    void urlClick();
    void OKButtonClick();

    const ProgramIdentity &identity_;
    qreal scale_ = 1.0;
    bool shownBefore_ = false;
    QPoint lastPosition_;

    QLabel *ProgramIcon = nullptr;
    QLabel *PN = nullptr;
    QLabel *V = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Copyright = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *url = nullptr;
    QFrame *Bevel1 = nullptr;
    QLabel *PhMemT = nullptr;
    QLabel *PhMem = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *freephymem = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *UsMemP = nullptr;
    QFrame *Bevel2 = nullptr;
    QPushButton *OKButton = nullptr;
};

} // namespace dravel
