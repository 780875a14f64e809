// The window frame where Qt knows where its windows are (Windows, Wayland's own platform): Qt's
// view is the window system's, and there is no X server to speak to.
#include "windowframe.h"

#include "nativewindow.h"

#include <QByteArray>

namespace dravel {

std::unique_ptr<FrameSource> NativeFrameSource(QWidget &window)
{
    // On Windows the window's handle has the frame (nativewindow_windows.cpp).
    if (std::unique_ptr<FrameSource> handles = HandleFrameSource(window))
        return handles;
    return std::make_unique<WidgetFrameSource>(window);
}

namespace x11 {

bool Available()
{
    return false;
}

std::uint32_t Atom(const char *)
{
    return 0;
}

std::uint32_t SelectionOwner(std::uint32_t)
{
    return 0;
}

std::uint32_t ClientOf(std::uint32_t window)
{
    return window;
}

void Flush() {}

std::optional<SelectionRequest> SelectionRequestIn(const QByteArray &, const void *)
{
    return std::nullopt;
}

} // namespace x11

} // namespace dravel
