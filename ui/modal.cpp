#include "modal.h"

#include "framedplace.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <optional>
#include <vector>

namespace dravel {

void CentreByFrame(QWidget &window, const QRect &area, const QWidget *guide)
{
    // The size the window will show: a dialog's layout decides it only as the dialog is shown.
    if (!window.isVisible())
        window.adjustSize();
    std::optional<QMargins> guess = guide ? KnownFrame(*guide) : std::nullopt;
    for (const QWidget *other : QApplication::topLevelWidgets())
        if (!guess && other != &window)
            guess = KnownFrame(*other);
    window.move(CentredIn(area, window.size().grownBy(guess.value_or(QMargins()))));

    // Then, once the frame is known, by the client rectangle itself (see WindowPlacement): a move
    // of the frame would lean on where Qt last saw the window.
    auto *watch = new QTimer(&window);
    watch->setInterval(15);
    auto tries = std::make_shared<int>(0);
    QObject::connect(watch, &QTimer::timeout, watch, [&window, area, watch, tries] {
        const std::optional<QMargins> frame = KnownFrame(window);
        if (!frame) {
            if (++*tries > 200 || !window.isVisible()) // no frame to be had: it stays as placed
                watch->deleteLater();
            return;
        }
        watch->deleteLater();
        const QPoint topLeft = CentredIn(area, window.size().grownBy(*frame));
        PlaceFramed(window, QRect(topLeft + QPoint(frame->left(), frame->top()), window.size()));
    });
    watch->start();
}

int RunModal(QDialog &dialog, DialogPlacement placement)
{
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (placement == DialogPlacement::CentredOnScreen) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            // A dialog that was moved is not placed over its parent by Qt.
            const QWidget *owner =
                dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
            CentreByFrame(dialog, screen->geometry(), owner);
        }
    }

    // Lower the other top-level windows through their platform windows: changing the widget's
    // own flags would recreate a visible window.
    std::vector<QPointer<QWindow>> lowered;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        QWindow *window = w->windowHandle();
        if (w != &dialog && w->isVisible() && window &&
            window->flags().testFlag(Qt::WindowStaysOnTopHint)) {
            window->setFlag(Qt::WindowStaysOnTopHint, false);
            lowered.push_back(window);
        }
    }
    const int result = dialog.exec();
    for (const QPointer<QWindow> &window : lowered)
        if (window)
            window->setFlag(Qt::WindowStaysOnTopHint, true);
    // Back to the window the dialog came from, as active as before it opened.
    if (QWidget *owner = dialog.parentWidget())
        owner->window()->activateWindow();
    return result;
}

} // namespace dravel
