#include "startup.h"

#include "appresources.h"
#include "settings/placementstore.h"

#include <QApplication>

namespace dravel {

void SetUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("Dravel"));
    QApplication::setOrganizationName(QStringLiteral("Pennick"));
    QApplication::setWindowIcon(ProgramIcon());
    PlaceSettingsWhenHomeIsUnknown();
}

} // namespace dravel
