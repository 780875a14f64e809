// Prints the file that Dravel's settings go to once the settings have been placed as the
// program's start-up places them.
#include "settings/placementstore.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    dravel::PlaceSettingsWhenHomeIsUnknown();
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                             QStringLiteral("Pennick"), QStringLiteral("Dravel"));
    std::fputs(settings.fileName().toLocal8Bit().constData(), stdout);
    return 0;
}
