#include "appresources.h"

#include <QPixmap>

// The drawings are XPM files, which are C source: they are compiled in as they are. Read from an
// array, an image needs neither the resource system nor Qt's image reader, which would first ask
// its plugins whether one of them reads XPM better; the eight images are made at every start.
namespace {
#include "resources/category-32.xpm"
#include "resources/category.xpm"
#include "resources/dravel-64.xpm"
#include "resources/dravel.xpm"
#include "resources/root-32.xpm"
#include "resources/root.xpm"
#include "resources/verb-32.xpm"
#include "resources/verb.xpm"
} // namespace

// One image drawn at its design size and at twice that size. The icon hands out the one that
// fits the screen: the design size at scale 1 as it was drawn, the larger drawing, with its own
// finer outlines and checks, at scale 2 instead of a blocky enlargement.
static QIcon BuiltInImage(const char *const *drawn, const char *const *doubled)
{
    QIcon icon;
    icon.addPixmap(QPixmap(drawn));
    icon.addPixmap(QPixmap(doubled));
    return icon;
}

namespace dravel {

QIcon ProgramIcon()
{
    return BuiltInImage(dravel_xpm, dravel_64_xpm);
}

QIcon TreeImage(int index)
{
    switch (index) {
    case CategoryImage:
        return BuiltInImage(category_xpm, category_2x_xpm);
    case VerbImage:
        return BuiltInImage(verb_xpm, verb_2x_xpm);
    case RootImage:
        return BuiltInImage(root_xpm, root_2x_xpm);
    default:
        return QIcon();
    }
}

TImageList::TImageList(QObject *parent)
    : QObject(parent), images_{TreeImage(CategoryImage), TreeImage(VerbImage), TreeImage(RootImage)}
{
    setObjectName(QStringLiteral("gfxs"));
}

} // namespace dravel
