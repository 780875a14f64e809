// Dravel: a small reference viewer for a list of verbs kept in dravel.dat beside the program.
#include "ui/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    dravel::SetUpApplication();
    dravel::ProgramWindows windows;
    windows.MainForm.show();
    return QApplication::exec();
}
