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
#include <memory>

namespace dravel {

#if defined(_WIN32)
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

constexpr int SettleInterval = 15; // ms
constexpr int SettleTicks = 40;    // in the right place this many times in a row: done
constexpr int MostTicks = 200;

} // namespace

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
