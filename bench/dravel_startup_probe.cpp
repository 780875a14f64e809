// Dravel as app/main.cpp starts it, with its data file beside this executable, ending once the
// tree has been painted: the window is on screen and the data loaded (the first show loads it).
#include "firstpaint.h"

#include "ui/MainFrm.h"
#include "ui/about.h"
#include "ui/appresources.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dravel"));
    QApplication::setOrganizationName(QStringLiteral("Pennick"));
    QApplication::setWindowIcon(dravel::ProgramIcon());

    dravel::TMainForm MainForm;
    dravel::TAboutForm AboutForm(MainForm, &MainForm);
    MainForm.SetAboutForm(&AboutForm);
    new dravel::bench::EndOnFirstPaint(MainForm.Editor->viewport());

    MainForm.show();
    return QApplication::exec();
}
