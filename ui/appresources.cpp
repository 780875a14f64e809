#include "appresources.h"

#include <QString>

static void RegisterDravelResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)registered;
}

namespace dravel {

QIcon ProgramIcon()
{
    RegisterDravelResources();
    return QIcon(QStringLiteral(":/dravel/dravel.xpm"));
}

QIcon TreeImage(int index)
{
    RegisterDravelResources();
    static const char *const names[] = {":/dravel/category.xpm", ":/dravel/verb.xpm", ":/dravel/root.xpm"};
    return index >= 0 && index < 3 ? QIcon(QLatin1String(names[index])) : QIcon();
}

} // namespace dravel
