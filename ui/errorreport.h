#pragma once

#include "desktop.h"

#include <QString>

#include <exception>
#include <new>
#include <string>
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
// there and its message goes to report, so no exception reaches Qt's event loop. A failed
// allocation is reported as "Out of memory"; by the time the report runs, the handler's own
// frames have given back what they held. Should even the report fail, it is left out and the
// event loop still goes on. This is the one place in Dravel that catches. Returns whether the
// handler ran to its end.
template <typename Handler, typename Report>
bool GuardedReporting(Handler &&handler, Report &&report) noexcept
{
    const char *what = nullptr;
    std::string other;
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::bad_alloc &) {
        what = "Out of memory";
    } catch (const std::exception &e) {
        try {
            other = e.what();
            what = other.c_str();
        } catch (...) {
            what = "Out of memory";
        }
    } catch (...) {
        what = "Unexpected error";
    }
    try {
        std::forward<Report>(report)(SystemText(what));
    } catch (...) {
    }
    return false;
}

// Runs an event handler; a failure that leaves it is shown by the default error report at once.
template <typename Handler> bool Guarded(Handler &&handler) noexcept
{
    return GuardedReporting(std::forward<Handler>(handler), ShowErrorReport);
}

} // namespace dravel
