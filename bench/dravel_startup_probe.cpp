// Dravel as app/main.cpp starts it, with its data file beside this executable, ending once the
// tree has been painted: the window is on screen and the data loaded (the first show loads it).
#include "firstpaint.h"

#include "ui/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    dravel::ApplicationArguments arguments(argc, argv);
    QApplication app(arguments.Count(), arguments.Values());
    dravel::SetUpApplication();
    dravel::ProgramWindows windows;
    new dravel::bench::EndOnFirstPaint(windows.MainForm.Editor->viewport());
    windows.MainForm.show();
    return QApplication::exec();
}
