#include "clipboardhandover.h"

#include <QClipboard>
#include <QGuiApplication>

#if !defined(_WIN32)
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace dravel {

#if defined(_WIN32)
// Windows keeps a program's clipboard text after it ends, and Qt waits for nothing there.
ClipboardHandover::ClipboardHandover() = default;
ClipboardHandover::~ClipboardHandover() = default;
void ClipboardHandover::Finish() {}
bool ClipboardHandover::nativeEventFilter(const QByteArray &, void *, qintptr *)
{
    return false;
}
#else
namespace {

std::uint32_t Intern(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(
        connection, 0, static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

} // namespace

ClipboardHandover::ClipboardHandover()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    connection_ = x11 ? x11->connection() : nullptr;
    if (!connection_)
        return;
    clipboardAtom_ = Intern(connection_, "CLIPBOARD");
    managerAtom_ = Intern(connection_, "CLIPBOARD_MANAGER");
    // The forms Dravel's text goes out in (Qt offers these for plain text).
    for (const char *name :
         {"UTF8_STRING", "STRING", "TEXT", "text/plain", "text/plain;charset=utf-8"})
        textAtoms_.push_back(Intern(connection_, name));
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, &context_,
                     [this](QClipboard::Mode mode) {
                         if (mode == QClipboard::Clipboard)
                             readers_.clear();
                     });
    qGuiApp->installNativeEventFilter(this);
}

ClipboardHandover::~ClipboardHandover()
{
    if (connection_ && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

std::uint32_t ClipboardHandover::ClientOf(std::uint32_t window) const
{
    return window & ~xcb_get_setup(connection_)->resource_id_mask;
}

bool ClipboardHandover::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
        return false;
    const auto *request = reinterpret_cast<const xcb_selection_request_event_t *>(event);
    if (request->selection == clipboardAtom_ &&
        std::find(textAtoms_.begin(), textAtoms_.end(), request->target) != textAtoms_.end()) {
        const std::uint32_t client = ClientOf(request->requestor);
        if (std::find(readers_.begin(), readers_.end(), client) == readers_.end())
            readers_.push_back(client);
    }
    return false; // Qt answers the request as always
}

void ClipboardHandover::Finish()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!connection_ || !clipboard->ownsClipboard() || readers_.empty())
        return;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection_,
                                      xcb_get_selection_owner(connection_, managerAtom_), nullptr),
        &std::free);
    if (!owner || owner->owner == XCB_NONE)
        return;
    if (std::find(readers_.begin(), readers_.end(), ClientOf(owner->owner)) == readers_.end())
        return;
    clipboard->clear(QClipboard::Clipboard);
    xcb_flush(connection_);
}

#endif

} // namespace dravel
