#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace dravel {

// The arguments the application object is made with: the program's name, none of the user's
// arguments, and, unless the user chose a window system in QT_QPA_PLATFORM, "-platform
// xcb;wayland". The window's promises (kept on top, its position restored) need an X server: on
// a Wayland desktop Qt would otherwise pick native Wayland, where a window can neither stay on
// top nor learn or set its position. Qt tries the list in order, so XWayland is used when it
// answers and native Wayland only when no X server does. An argument rather than the
// environment, so that nothing the program starts (the browser) inherits the choice. On
// Windows, whose one window system is "windows", no -platform is added. Both must outlive the
// application object.
class ApplicationArguments {
public:
    ApplicationArguments(int argc, char **argv);
    int &Count() { return count_; }
    char **Values() { return pointers_.data(); }

private:
    std::vector<std::string> values_;
    std::vector<char *> pointers_;
    int count_ = 0;
};

// Names the application, tells the desktop which desktop entry it belongs to, gives it the
// program icon and the desktop's style with the few icons Dravel draws itself (TAppStyle). Only the
// application's name is set, no display name: Qt would append a display name to every window title.
void SetUpApplication();

// The program: the application object made with ApplicationArguments and set up, the clipboard's
// handover watched (ClipboardHandover), the main window made, shown and the event loop run, then
// the handover finished; returns the loop's exit code. beforeShow, when given, sees
// the main window before it is shown; if it returns false, the program ends at once with 1.
int RunApplication(int argc, char **argv,
                   const std::function<bool(QWidget &mainWindow)> &beforeShow = {});

} // namespace dravel
