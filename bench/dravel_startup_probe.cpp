// Dravel as app/main.cpp starts it, with its data file beside this executable, ending once the
// tree has been painted with the data: the window is on screen and the data loaded (the load
// runs once the window is on screen).
#include "firstpaint.h"

#include "ui/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    dravel::ApplicationArguments arguments(argc, argv);
    QApplication app(arguments.Count(), arguments.Values());
    dravel::SetUpApplication();
    dravel::ProgramWindows windows;
    const dravel::TMainForm &form = windows.MainForm;
    new dravel::bench::EndOnFirstPaint(form.Editor->viewport(),
                                       [&form] { return !form.Tree().Empty(); });
    windows.MainForm.show();
    return QApplication::exec();
}
