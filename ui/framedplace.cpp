#include "framedplace.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#if !defined(_WIN32)
#include <xcb/xcb.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace dravel {

namespace {

// The window manager's frame around a window as Qt sees it: nothing while there is none, or
// while Qt's margins make no sense.
std::optional<QMargins> QtFrame(const QWidget &window)
{
    if (!window.isVisible() || !window.windowHandle())
        return std::nullopt;
    const QMargins frame = window.windowHandle()->frameMargins();
    if (frame.isNull() || frame.left() < 0 || frame.top() < 0 || frame.right() < 0 ||
        frame.bottom() < 0)
        return std::nullopt;
    return frame;
}

} // namespace

#if defined(_WIN32)
std::optional<QMargins> KnownFrame(const QWidget &window)
{
    return QtFrame(window);
}

// No X server: Windows puts the window where Qt asks and tells Qt where it is.
std::optional<QPoint> ClientPositionOnScreen(const QWidget &)
{
    return std::nullopt;
}

void PlaceFramed(QWidget &window, const QRect &client)
{
    window.setGeometry(client);
}
#else
namespace {

xcb_connection_t *XConnection(const QWidget &window)
{
    // The offscreen platform answers as an X application too, without a connection.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection() ||
        !window.windowHandle() || !window.isVisible() || window.devicePixelRatio() != 1)
        return nullptr;
    return x11->connection();
}

using Reply = std::unique_ptr<void, void (*)(void *)>;

Reply Owned(void *reply)
{
    return Reply(reply, std::free);
}

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    const Reply reply = Owned(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    if (!reply)
        return XCB_ATOM_NONE;
    return static_cast<xcb_intern_atom_reply_t *>(reply.get())->atom;
}

// The 32-bit values of a window's property of type CARDINAL or ATOM, empty when it is not set.
std::vector<std::uint32_t> Values(xcb_connection_t *connection, xcb_window_t window,
                                  xcb_atom_t property, xcb_atom_t type)
{
    if (property == XCB_ATOM_NONE)
        return {};
    const Reply reply = Owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr));
    const auto *value = static_cast<xcb_get_property_reply_t *>(reply.get());
    if (!value || value->type != type || value->format != 32)
        return {};
    const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(value));
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(value) / 4);
}

constexpr int SettleInterval = 15; // ms
constexpr int SettleTicks = 40;    // in the right place this many times in a row: done
constexpr int MostTicks = 200;

} // namespace

std::optional<QMargins> KnownFrame(const QWidget &window)
{
    xcb_connection_t *connection = XConnection(window);
    if (!connection)
        return QtFrame(window);
    static const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    const std::vector<std::uint32_t> frame =
        Values(connection, static_cast<xcb_window_t>(window.winId()), extents, XCB_ATOM_CARDINAL);
    if (frame.size() == 4) {
        // left, right, top, bottom
        const QMargins margins(static_cast<int>(frame[0]), static_cast<int>(frame[2]),
                               static_cast<int>(frame[1]), static_cast<int>(frame[3]));
        return margins.isNull() ? std::nullopt : std::optional<QMargins>(margins);
    }
    // Not set: not yet, where the window manager sets it; Qt's reckoning where it never does.
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    static const xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
    for (std::uint32_t atom : Values(connection, screens.data->root, supported, XCB_ATOM_ATOM))
        if (atom == extents)
            return std::nullopt;
    return QtFrame(window);
}

std::optional<QPoint> ClientPositionOnScreen(const QWidget &window)
{
    xcb_connection_t *connection = XConnection(window);
    if (!connection)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto free = [](void *reply) { std::free(reply); };
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), free);
    if (!geometry)
        return std::nullopt;
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(free)> place(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr),
        free);
    if (!place)
        return std::nullopt;
    return QPoint(place->dst_x, place->dst_y);
}

void PlaceFramed(QWidget &window, const QRect &client)
{
    window.setGeometry(client);
    if (!XConnection(window))
        return;
    // One watch a window: a newer placement replaces an older one.
    const QString name = QStringLiteral("dravel-place-framed");
    delete window.findChild<QTimer *>(name, Qt::FindDirectChildrenOnly);
    auto *watch = new QTimer(&window);
    watch->setObjectName(name);
    watch->setInterval(SettleInterval);
    auto ticks = std::make_shared<int>(0);
    auto settled = std::make_shared<int>(0);
    QObject::connect(watch, &QTimer::timeout, watch, [&window, client, watch, ticks, settled] {
        xcb_connection_t *connection = XConnection(window);
        const std::optional<QPoint> now = ClientPositionOnScreen(window);
        if (!connection || !now || window.isMaximized() || window.isMinimized() ||
            ++*ticks > MostTicks || (*now == client.topLeft() && ++*settled >= SettleTicks)) {
            watch->deleteLater();
            return;
        }
        if (*now == client.topLeft())
            return;
        *settled = 0;
        // Straight to the X server: Qt takes its record of the window for where it is and
        // would see nothing to do.
        const std::uint32_t position[] = {static_cast<std::uint32_t>(client.x()),
                                          static_cast<std::uint32_t>(client.y())};
        xcb_configure_window(connection, static_cast<xcb_window_t>(window.winId()),
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        xcb_flush(connection);
    });
    watch->start();
}

#endif

} // namespace dravel
