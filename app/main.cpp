// Dravel: a small reference viewer for a list of verbs kept in dravel.dat beside the program.
#include "ui/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    dravel::ApplicationArguments arguments(argc, argv);
    QApplication app(arguments.Count(), arguments.Values());
    dravel::SetUpApplication();
    dravel::ProgramWindows windows;
    windows.MainForm.show();
    return QApplication::exec();
}
