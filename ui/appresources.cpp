#include "appresources.h"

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

// Reads one of the images. Naming the format keeps Qt from asking every image format plugin
// whether it can read the file, which loads them all (and their libraries) at start-up.
static QIcon BuiltInImage(const QString &path)
{
    RegisterDravelResources();
    return QIcon(QPixmap(path, "XPM"));
}

namespace dravel {

QIcon ProgramIcon()
{
    return BuiltInImage(QStringLiteral(":/dravel/dravel.xpm"));
}

QIcon TreeImage(int index)
{
    static const char *const names[] = {":/dravel/category.xpm", ":/dravel/verb.xpm", ":/dravel/root.xpm"};
    return index >= 0 && index < 3 ? BuiltInImage(QLatin1String(names[index])) : QIcon();
}

} // namespace dravel
