// Dravel: a small reference viewer for a list of verbs kept in dravel.dat beside the program.
#include "ui/MainFrm.h"
#include "ui/clipboardhandover.h"
#include "ui/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    dravel::ApplicationArguments arguments(argc, argv);
    QApplication app(arguments.Count(), arguments.Values());
    dravel::SetUpApplication();
    dravel::ClipboardHandover clipboardHandover;
    dravel::TMainForm form;
    form.show();
    const int result = QApplication::exec();
    clipboardHandover.Finish();
    return result;
}
