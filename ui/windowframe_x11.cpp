// The X11 half of the window frame: the X server asked directly where Qt's record falls short,
// and the few X calls of the clipboard handover.
#include "windowframe.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace dravel {

namespace {

// A reply of the X server, freed as xcb asks.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> Owned(T *reply)
{
    return Reply<T>(reply, &std::free);
}

xcb_connection_t *Connection()
{
    // The offscreen platform answers as an X application too, without a connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t AtomOf(xcb_connection_t *connection, const char *name)
{
    const auto reply = Owned(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t Root(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// The 32-bit values of a window's property of type CARDINAL or ATOM, empty when it is not set.
std::vector<std::uint32_t> Values(xcb_connection_t *connection, xcb_window_t window,
                                  xcb_atom_t property, xcb_atom_t type)
{
    if (property == XCB_ATOM_NONE)
        return {};
    const auto reply = Owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr));
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

// Whether the window manager says it supports hint (_NET_SUPPORTED).
bool Supported(xcb_connection_t *connection, xcb_atom_t hint)
{
    static const xcb_atom_t supported = AtomOf(connection, "_NET_SUPPORTED");
    for (const std::uint32_t atom : Values(connection, Root(connection), supported, XCB_ATOM_ATOM))
        if (atom == hint)
            return true;
    return false;
}

// How long the first show waits at most for the window manager's answer to the frame asked for;
// the window managers tried answer within a few milliseconds.
constexpr auto FrameAnswerWait = std::chrono::milliseconds(200);
constexpr auto FrameAnswerPoll = std::chrono::milliseconds(2);
// How long the first show waits at most for the window manager to let go of an ended program's
// window that had this window's id (mutter let go a quarter of a second after the new program
// had started, on two busy processors).
constexpr auto EarlierWindowWait = std::chrono::seconds(3);
constexpr auto EarlierWindowPoll = std::chrono::milliseconds(5);

// Whether the window manager lists window among the windows it manages (_NET_CLIENT_LIST).
bool Managed(xcb_connection_t *connection, xcb_window_t window)
{
    static const xcb_atom_t clients = AtomOf(connection, "_NET_CLIENT_LIST");
    for (const std::uint32_t listed :
         Values(connection, Root(connection), clients, XCB_ATOM_WINDOW))
        if (listed == window)
            return true;
    return false;
}

class X11FrameSource final : public WidgetFrameSource {
public:
    using WidgetFrameSource::WidgetFrameSource;

    std::optional<QMargins> ReportedFrame() const override
    {
        xcb_connection_t *connection = WindowConnection();
        if (!connection)
            return WidgetFrameSource::ReportedFrame();
        static const xcb_atom_t extents = AtomOf(connection, "_NET_FRAME_EXTENTS");
        const std::vector<std::uint32_t> frame =
            Values(connection, Id(), extents, XCB_ATOM_CARDINAL);
        if (frame.size() == 4) // left, right, top, bottom
            return QMargins(static_cast<int>(frame[0]), static_cast<int>(frame[2]),
                            static_cast<int>(frame[1]), static_cast<int>(frame[3]));
        // Not set: not yet, where the window manager sets it; Qt's reckoning where it never does.
        if (Supported(connection, extents))
            return std::nullopt;
        return WidgetFrameSource::ReportedFrame();
    }

    std::optional<QPoint> ClientOnScreen() const override
    {
        xcb_connection_t *connection = WindowConnection();
        if (!connection)
            return std::nullopt;
        const auto geometry =
            Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, Id()), nullptr));
        if (!geometry)
            return std::nullopt;
        const auto place = Owned(xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, Id(), geometry->root, 0, 0),
            nullptr));
        if (!place)
            return std::nullopt;
        return QPoint(place->dst_x, place->dst_y);
    }

    int LeastCoordinate() const override
    {
        return Connection() ? -32768 : WidgetFrameSource::LeastCoordinate();
    }

    int MostCoordinate() const override
    {
        return Connection() ? 32767 : WidgetFrameSource::MostCoordinate();
    }

    void RequestFrame() override
    {
        xcb_connection_t *connection = Connection();
        if (!connection || window_.devicePixelRatio() != 1)
            return;
        static const xcb_atom_t request = AtomOf(connection, "_NET_REQUEST_FRAME_EXTENTS");
        if (request == XCB_ATOM_NONE || !Supported(connection, request))
            return;
        window_.winId(); // the native window, not mapped yet
        // The X server gives a program the ids of one that has just ended, and a window manager
        // that has not yet seen that program's window go lists it still, under this window's
        // id. When it lets go of it, it wipes the state of a window by that id (EWMH: a window
        // withdrawn loses its _NET_WM_STATE), and a window mapped maximised or on top before
        // then comes up as neither. So the first map waits for that window to be let go of.
        const auto released = std::chrono::steady_clock::now() + EarlierWindowWait;
        while (Managed(connection, Id()) && std::chrono::steady_clock::now() < released)
            std::this_thread::sleep_for(EarlierWindowPoll);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = Id();
        message.type = request;
        xcb_send_event(connection, 0, Root(connection),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(connection);
        const auto until = std::chrono::steady_clock::now() + FrameAnswerWait;
        while (!ReportedFrame() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(FrameAnswerPoll);
    }

    void MoveClient(const QPoint &client) override
    {
        xcb_connection_t *connection = WindowConnection();
        if (!connection)
            return WidgetFrameSource::MoveClient(client);
        // The rules keep the position within X's 16 bits.
        const std::uint32_t position[] = {static_cast<std::uint32_t>(client.x()),
                                          static_cast<std::uint32_t>(client.y())};
        xcb_configure_window(connection, Id(), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        xcb_flush(connection);
    }

private:
    // The connection to ask about this window, nullptr where the X server cannot be asked: no X
    // server, no native window yet, or a scaled screen (the server's pixels are not Qt's).
    xcb_connection_t *WindowConnection() const
    {
        if (!window_.internalWinId() || window_.devicePixelRatio() != 1)
            return nullptr;
        return Connection();
    }

    xcb_window_t Id() const { return static_cast<xcb_window_t>(window_.internalWinId()); }
};

} // namespace

std::unique_ptr<FrameSource> NativeFrameSource(QWidget &window)
{
    return std::make_unique<X11FrameSource>(window);
}

namespace x11 {

bool Available()
{
    return Connection() != nullptr;
}

std::uint32_t Atom(const char *name)
{
    xcb_connection_t *connection = Connection();
    return connection ? AtomOf(connection, name) : std::uint32_t{XCB_ATOM_NONE};
}

std::uint32_t SelectionOwner(std::uint32_t selection)
{
    xcb_connection_t *connection = Connection();
    if (!connection)
        return XCB_NONE;
    const auto owner = Owned(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner ? owner->owner : std::uint32_t{XCB_NONE};
}

std::uint32_t ClientOf(std::uint32_t window)
{
    xcb_connection_t *connection = Connection();
    return connection ? window & ~xcb_get_setup(connection)->resource_id_mask : window;
}

void Flush()
{
    if (xcb_connection_t *connection = Connection())
        xcb_flush(connection);
}

std::optional<SelectionRequest> SelectionRequestIn(const QByteArray &eventType, const void *message)
{
    if (eventType != "xcb_generic_event_t")
        return std::nullopt;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
        return std::nullopt;
    const auto *request = reinterpret_cast<const xcb_selection_request_event_t *>(event);
    return SelectionRequest{request->selection, request->target, request->requestor};
}

} // namespace x11

} // namespace dravel
