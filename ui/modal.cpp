#include "modal.h"

#include "windowframe.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <vector>

namespace dravel {

int RunModal(QDialog &dialog, DialogPlacement placement)
{
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (placement == DialogPlacement::CentredOnScreen) {
        if (const QScreen *screen = CentringScreen()) {
            // A dialog that was moved is not placed over its parent by Qt.
            const QWidget *owner =
                dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
            // The size the dialog will show: its layout decides it only as it is shown.
            if (!dialog.isVisible())
                dialog.adjustSize();
            WindowFrame::Of(dialog).Centre(screen->geometry(), owner);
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
