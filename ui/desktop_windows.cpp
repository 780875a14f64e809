#include "desktop.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

namespace dravel {

std::vector<std::string> WindowSystemArguments()
{
    return {}; // Windows has its one platform, "windows"
}

void OpenWebAddress(const char *address)
{
    // The shell's default operation on the address: the browser the user associates with it.
    static_cast<void>(ShellExecuteA(nullptr, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL));
}

QString SystemText(const char *text)
{
    // Windows' paths reach Dravel as UTF-8 (refdata/platform_windows.cpp).
    return QString::fromUtf8(text);
}

std::optional<TipColours> SystemTipColours()
{
    const auto colour = [](int index) {
        const COLORREF value = GetSysColor(index);
        return QColor(GetRValue(value), GetGValue(value), GetBValue(value));
    };
    return TipColours{colour(COLOR_INFOTEXT), colour(COLOR_INFOBK)};
}

} // namespace dravel
