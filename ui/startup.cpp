#include "startup.h"

#include "appresources.h"
#include "appstyle.h"
#include "base/programfacts.h"
#include "settings/placementstore.h"

#include <QApplication>

namespace dravel {

ApplicationArguments::ApplicationArguments(int argc, char **argv)
{
    for (int i = 0; i < argc; ++i)
        values_.emplace_back(argv[i]);
    if (values_.empty())
        values_.emplace_back("dravel");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Right after the program's name, so that a -platform the user gives still wins.
        values_.insert(values_.begin() + 1, {"-platform", "xcb;wayland"});
    }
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
    PlaceSettingsWhenHomeIsUnknown();
}

} // namespace dravel
