// Dravel as app/main.cpp starts it, with its data file beside this executable, ending once the
// tree has been painted with the data: the window is on screen and the data loaded (the load
// runs once the window is on screen).
#include "firstpaint.h"

#include "ui/startup.h"

#include <QTreeView>

int main(int argc, char *argv[])
{
    return dravel::RunApplication(argc, argv, [](QWidget &form) {
        const auto *editor = form.findChild<QTreeView *>(QStringLiteral("Editor"));
        if (!editor)
            return false;
        new dravel::bench::EndOnFirstPaint(editor->viewport(),
                                           [editor] { return editor->model()->rowCount() > 0; });
        return true;
    });
}
