// Dravel: a small reference viewer for a list of verbs kept in dravel.dat beside the program.
#include "ui/MainFrm.h"
#include "ui/about.h"
#include "ui/appresources.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The application's name only: a display name would be appended to every window title.
    QApplication::setApplicationName(QStringLiteral("Dravel"));
    QApplication::setOrganizationName(QStringLiteral("Pennick"));
    QApplication::setWindowIcon(dravel::ProgramIcon());

    dravel::TMainForm MainForm;
    dravel::TAboutForm AboutForm(MainForm, &MainForm);
    MainForm.SetAboutForm(&AboutForm);

    MainForm.show();
    return QApplication::exec();
}
