#include "startup.h"

#include "MainFrm.h"
#include "appresources.h"
#include "appstyle.h"
#include "base/programfacts.h"
#include "clipboardhandover.h"
#include "desktop.h"
#include "nativewindow.h"

#include <QApplication>

#include <utility>

namespace dravel {

ApplicationArguments::ApplicationArguments(int argc, char **argv)
{
    // The program's name alone: Dravel reads no arguments, and Qt must not read the user's
    // either (-reverse, -style, -qwindowtitle, -qwindowgeometry would change the window).
    values_.emplace_back(argc > 0 && argv[0] ? argv[0] : "dravel");
    for (std::string &argument : WindowSystemArguments())
        values_.push_back(std::move(argument));
    for (std::string &value : values_)
        pointers_.push_back(value.data());
    count_ = static_cast<int>(values_.size());
    pointers_.push_back(nullptr); // argv[argc] is a null pointer
}

void SetUpApplication()
{
    QApplication::setApplicationName(QLatin1String(ApplicationName));
    QApplication::setOrganizationName(QLatin1String(OrganizationName));
    // The id the window announces (Wayland's app id, the X window's desktop-file hints) is the
    // desktop entry's, so docks and task switchers match the window to its launcher.
    QGuiApplication::setDesktopFileName(QLatin1String(DesktopId));
    QApplication::setWindowIcon(ProgramIcon());
    QApplication::setStyle(new TAppStyle);
}

int RunApplication(int argc, char **argv,
                   const std::function<bool(QWidget &mainWindow)> &beforeShow)
{
    ApplicationArguments arguments(argc, argv);
    QApplication app(arguments.Count(), arguments.Values());
    SetUpApplication();
    ClipboardHandover clipboardHandover;
    ApplicationWindow applicationWindow; // the task-bar entry, before the windows it owns
    TMainForm form;
    applicationWindow.SetMainWindow(form);
    if (beforeShow && !beforeShow(form))
        return 1;
    form.show();
    const int result = QApplication::exec();
    clipboardHandover.Finish();
    return result;
}

} // namespace dravel
