#include "clipboardhandover.h"

#include "windowframe.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace dravel {

// Elsewhere there is nothing to do: Windows keeps a program's clipboard text after it ends, and
// Qt waits for nothing there.
ClipboardHandover::ClipboardHandover()
{
    active_ = x11::Available();
    if (!active_)
        return;
    clipboardAtom_ = x11::Atom("CLIPBOARD");
    managerAtom_ = x11::Atom("CLIPBOARD_MANAGER");
    // The forms Dravel's text goes out in (Qt offers these for plain text).
    for (const char *name :
         {"UTF8_STRING", "STRING", "TEXT", "text/plain", "text/plain;charset=utf-8"})
        textAtoms_.push_back(x11::Atom(name));
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, &context_,
                     [this](QClipboard::Mode mode) {
                         if (mode == QClipboard::Clipboard)
                             readers_.clear();
                     });
    qGuiApp->installNativeEventFilter(this);
}

ClipboardHandover::~ClipboardHandover()
{
    if (active_ && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

bool ClipboardHandover::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    const std::optional<x11::SelectionRequest> request =
        x11::SelectionRequestIn(eventType, message);
    if (request && request->selection == clipboardAtom_ &&
        std::find(textAtoms_.begin(), textAtoms_.end(), request->target) != textAtoms_.end()) {
        const std::uint32_t client = x11::ClientOf(request->requestor);
        if (std::find(readers_.begin(), readers_.end(), client) == readers_.end())
            readers_.push_back(client);
    }
    return false; // Qt answers the request as always
}

void ClipboardHandover::Finish()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!active_ || !clipboard->ownsClipboard() || readers_.empty())
        return;
    const std::uint32_t owner = x11::SelectionOwner(managerAtom_);
    if (owner == 0 ||
        std::find(readers_.begin(), readers_.end(), x11::ClientOf(owner)) == readers_.end())
        return;
    clipboard->clear(QClipboard::Clipboard);
    x11::Flush();
}

} // namespace dravel
