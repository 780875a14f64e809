#include "appresources.h"

#include "refdata/reftree.h"

#include <QPixmap>
#include <QString>

static void RegisterDravelResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)registered;
}

// Reads one image drawn at its design size and at twice that size. The icon hands out the one
// that fits the screen: the design size at scale 1 as it was drawn, the larger drawing, with
// its own finer outlines and checks, at scale 2 instead of a blocky enlargement. Naming the
// format keeps Qt from asking every image format plugin whether it can read the file, which
// loads them all (and their libraries) at start-up.
static QIcon BuiltInImage(const char *name, const char *doubleName)
{
    RegisterDravelResources();
    QIcon icon;
    for (const char *file : {name, doubleName})
        icon.addPixmap(QPixmap(QStringLiteral(":/dravel/") + QLatin1String(file), "XPM"));
    return icon;
}

namespace dravel {

QIcon ProgramIcon()
{
    return BuiltInImage("dravel.xpm", "dravel-64.xpm");
}

QIcon TreeImage(int index)
{
    static const char *const names[][2] = {{"category.xpm", "category-32.xpm"},
                                           {"verb.xpm", "verb-32.xpm"},
                                           {"root.xpm", "root-32.xpm"}};
    return index >= 0 && index < 3 ? BuiltInImage(names[index][0], names[index][1]) : QIcon();
}

TImageList::TImageList(QObject *parent)
    : QObject(parent), images_{TreeImage(CategoryImage), TreeImage(VerbImage), TreeImage(RootImage)}
{
    setObjectName(QStringLiteral("gfxs"));
}

} // namespace dravel
