// The start-up benchmark's baselines: a bare Qt program that shows an empty tree view and ends
// once the view has been painted; with --text the view shows one row of text, so the program
// also sets up the fonts and draws glyphs, as any window with text does.
#include "firstpaint.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QStandardItemModel model;
    QTreeView view;
    if (text) {
        model.appendRow(new QStandardItem(QStringLiteral("Dravel File v2.0")));
        view.setModel(&model);
    }
    new dravel::bench::EndOnFirstPaint(view.viewport());
    view.show();
    return QApplication::exec();
}
