#pragma once

#include "MainFrm.h"
#include "about.h"

namespace dravel {

// Names the application and gives it the program icon. Only the application's name is set, no
// display name: Qt would append a display name to every window title.
void SetUpApplication();

// The program's two windows in the order start-up creates them: the main window, then the
// About box, hidden until the About command shows it.
struct ProgramWindows {
    ProgramWindows() { MainForm.SetAboutForm(&AboutForm); }

    TMainForm MainForm;
    TAboutForm AboutForm{MainForm, &MainForm};
};

} // namespace dravel
