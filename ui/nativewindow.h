#pragma once

#include <QRect>

#include <memory>
#include <optional>

class QWidget;

namespace dravel {

class FrameSource;

// What Dravel asks of the window system's own windows where Qt's reckoning is not what the
// system reports or does. On Windows (nativewindow_windows.cpp) through the window handles, on
// the "windows" platform only; elsewhere (nativewindow_none.cpp) there is nothing of the kind
// and Qt's own way stands.

// Windows' application window: a window of no size, titled with the application title and
// showing the program icon, that holds the program's one task-bar entry. It owns the program's
// top-level windows, so that they have no entries of their own: the entry reads "Dravel" while
// the main window's caption changes. Minimising the main window minimises the application to
// that entry, hiding its windows; restoring the entry shows them again. Closing the entry closes
// the main window. Every top-level window, and the window classes Qt registers for them, show
// the program icon MAINICON. Made before the main window and gone after it.
class ApplicationWindow {
public:
    ApplicationWindow();
    ~ApplicationWindow();
    ApplicationWindow(const ApplicationWindow &) = delete;
    ApplicationWindow &operator=(const ApplicationWindow &) = delete;

    // The window whose minimising minimises the application, and which the entry's Close closes.
    void SetMainWindow(QWidget &mainWindow);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The outer bounds of a top-level window, frame included, as the window system has them (on
// Windows GetWindowRect; of a minimised window the bounds it is restored to), or nothing where
// the window system is not asked (then Qt's frame geometry is what there is).
std::optional<QRect> NativeOuterBounds(const QWidget &window);

// Moves and sizes the window so that its outer bounds are bounds, as the window system counts
// them. False where the window system is not asked: then nothing was done.
bool SetNativeOuterBounds(QWidget &window, const QRect &bounds);

// The window frame's view of window through its handle (see windowframe.h): on Windows the frame
// and the client area where Windows has them, so that the window's outer bounds are
// GetWindowRect's, and every placement goes to Windows directly. Nothing on another platform.
std::unique_ptr<FrameSource> HandleFrameSource(QWidget &window);

} // namespace dravel
