/*
 * Leaves the browser and the file name encoding to Qt, and names no tooltip colours.
 */
#include "desktop.h"

#include <QDesktopServices>
#include <QUrl>
#include <QtGlobal>

namespace dravel {

std::vector<std::string> WindowSystemArguments()
{
    // A variable that is set but empty counts as unset, so the arguments are still given.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return {};
    return {"-platform", "xcb;wayland"};
}

void OpenWebAddress(const char *address)
{
    static_cast<void>(QDesktopServices::openUrl(QUrl(QString::fromLatin1(address))));
}

QString SystemText(const char *text)
{
    return QString::fromLocal8Bit(text);
}

std::optional<TipColours> SystemTipColours()
{
    return std::nullopt;
}

} // namespace dravel
