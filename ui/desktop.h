#pragma once

#include <QColor>
#include <QString>

#include <optional>

#include <string>
#include <vector>

namespace dravel {

// What the desktop Dravel runs on does differently outside the window frame, one file a system
// (desktop_posix.cpp, desktop_windows.cpp, chosen by CMake).

// The arguments Qt is given after the program's name to choose the window system: on Linux X
// first, then Wayland, unless QT_QPA_PLATFORM already says; none where there is one system.
std::vector<std::string> WindowSystemArguments();

// Opens a web address in the user's browser; whether one could be started is not known.
void OpenWebAddress(const char *address);

// A failure's text as the report shows it: paths in it are in the system's own encoding for
// file names, the rest is ASCII.
QString SystemText(const char *text);

// The colours the system gives every program's tooltips, where it names them and the desktop's
// style would draw others: on Windows the information colours (COLOR_INFOTEXT on COLOR_INFOBK),
// which Qt's tooltip palette holds but its Windows style replaces by the visual theme's; none
// elsewhere, where the style draws the palette's own.
struct TipColours {
    QColor text;
    QColor background;
};
std::optional<TipColours> SystemTipColours();

} // namespace dravel
