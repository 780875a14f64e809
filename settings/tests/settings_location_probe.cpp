// Prints the file that Dravel's settings go to after the program's own start-up.
#include "ui/startup.h"

#include <QApplication>
#include <QSettings>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    dravel::SetUpApplication();
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                             QStringLiteral("Pennick"), QStringLiteral("Dravel"));
    std::fputs(settings.fileName().toLocal8Bit().constData(), stdout);
    return 0;
}
