#pragma once

#include <QString>

#include <exception>
#include <utility>

namespace dravel {

// The text of the default error report: the message with a "." appended when it is not empty
// and its last byte sorts after "." (so a letter, digit or ":" gets one; ".", "!", ")" or a
// blank does not).
QString ErrorReportText(const QString &message);

// Shows the default error report: a modal box titled "Dravel" with the critical icon and one
// OK button.
void ShowErrorReport(const QString &message);

// Runs an event handler. A Failure (or any other exception) that leaves it ends the handler
// there and its message goes to report, so no exception reaches Qt's event loop. This is the
// one place in Dravel that catches. Returns whether the handler ran to its end.
template <typename Handler, typename Report>
bool GuardedReporting(Handler &&handler, Report &&report) noexcept {
    QString message;
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception &e) {
        message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        message = QStringLiteral("Unexpected error");
    }
    std::forward<Report>(report)(message);
    return false;
}

// Runs an event handler; a failure that leaves it is shown by the default error report at once.
template <typename Handler> bool Guarded(Handler &&handler) noexcept {
    return GuardedReporting(std::forward<Handler>(handler), ShowErrorReport);
}

} // namespace dravel
