#include "modal.h"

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
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            // A dialog that was moved is not placed over its parent by Qt.
            dialog.move(CentredIn(screen->geometry(),
                                  dialog.sizeHint().expandedTo(dialog.minimumSizeHint())));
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
