// Where there is no window handle to ask: Qt's own reckoning of a window is what Dravel has, and
// the task bar's entry is the main window's own.
#include "nativewindow.h"

#include "windowframe.h"

namespace dravel {

struct ApplicationWindow::State {};

ApplicationWindow::ApplicationWindow() = default;
ApplicationWindow::~ApplicationWindow() = default;

void ApplicationWindow::SetMainWindow(QWidget &) {}

std::optional<QRect> NativeOuterBounds(const QWidget &)
{
    return std::nullopt;
}

bool SetNativeOuterBounds(QWidget &, const QRect &)
{
    return false;
}

std::unique_ptr<FrameSource> HandleFrameSource(QWidget &)
{
    return nullptr;
}

} // namespace dravel
