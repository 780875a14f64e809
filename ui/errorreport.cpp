/*
 * Punctuates an error message and shows it modally, returning once the box closes.
 */
#include "errorreport.h"

#include "modal.h"

#include "base/programfacts.h"

#include <QApplication>
#include <QMessageBox>

namespace dravel {

QString ErrorReportText(const QString &message)
{
    // Emptiness is tested first because back() needs at least one character.
    if (message.isEmpty() || message.back() <= QLatin1Char('.'))
        return message;
    return message + QLatin1Char('.');
}

void ShowErrorReport(const QString &message)
{
    // The active window, if any, becomes the parent, which RunModal reactivates afterwards.
    QMessageBox box(QMessageBox::Critical, QLatin1String(ApplicationName), ErrorReportText(message),
                    QMessageBox::Ok, QApplication::activeWindow());
    RunModal(box, DialogPlacement::CentredOnScreen);
}

} // namespace dravel
