#include "startup.h"

#include "appresources.h"
#include "base/programfacts.h"

#include <QApplication>

namespace dravel {

void SetUpApplication()
{
    QApplication::setApplicationName(QLatin1String(ApplicationName));
    QApplication::setOrganizationName(QLatin1String(OrganizationName));
    QApplication::setWindowIcon(ProgramIcon());
}

} // namespace dravel
