// Tells what Windows itself has of a running program's windows, and asks them things as the
// desktop does, for tests/wine-windows.sh:
//   window_probe windows   one line per visible top-level window, tab-separated: handle,
//       "entry" when the task bar shows the window (visible, unowned or an app window, no tool
//       window) else "-", owner handle, state (normal, minimised, maximised), outer bounds
//       (GetWindowRect) as left,top,width,height, title in UTF-8. (Wine answers no WM_GETICON
//       from another process: the icons are looked at in nativewindow_test.)
//   window_probe command <handle> minimize|restore|close   posts WM_SYSCOMMAND, as the task
//       bar's entry and the title bar's buttons do
//   window_probe place <handle> <left> <top> <width> <height>   SetWindowPos, as a user's drag
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring &text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

BOOL CALLBACK List(HWND window, LPARAM)
{
    if (!IsWindowVisible(window))
        return TRUE;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    const HWND owner = GetWindow(window, GW_OWNER);
    const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
    const bool entry = !(extended & WS_EX_TOOLWINDOW) && (!owner || (extended & WS_EX_APPWINDOW));
    RECT r{};
    GetWindowRect(window, &r);
    wchar_t title[512] = {};
    GetWindowTextW(window, title, 512);
    const char *state = IsIconic(window) ? "minimised" : IsZoomed(window) ? "maximised" : "normal";
    std::printf("%p\t%s\t%p\t%s\t%ld,%ld,%ld,%ld\t%s\n", static_cast<void *>(window),
                entry ? "entry" : "-", static_cast<void *>(owner), state, r.left, r.top,
                r.right - r.left, r.bottom - r.top, Utf8(title).c_str());
    return TRUE;
}

HWND HandleArgument(const char *text)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(text, nullptr, 16)));
}

int Usage()
{
    std::fputs("usage: window_probe windows | command <handle> "
               "minimize|restore|close | place <handle> <l> <t> <w> <h>\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return Usage();
    const std::string what = argv[1];
    if (what == "windows") {
        EnumWindows(List, 0);
        return 0;
    }
    if (argc < 3)
        return Usage();
    const HWND window = HandleArgument(argv[2]);
    if (what == "command" && argc == 4) {
        const std::string command = argv[3];
        const WPARAM code = command == "minimize"  ? SC_MINIMIZE
                            : command == "restore" ? SC_RESTORE
                            : command == "close"   ? SC_CLOSE
                                                   : 0;
        if (!code)
            return Usage();
        return PostMessageW(window, WM_SYSCOMMAND, code, 0) ? 0 : 1;
    }
    if (what == "place" && argc == 7) {
        return SetWindowPos(window, nullptr, std::atoi(argv[3]), std::atoi(argv[4]),
                            std::atoi(argv[5]), std::atoi(argv[6]), SWP_NOZORDER | SWP_NOACTIVATE)
                   ? 0
                   : 1;
    }
    return Usage();
}
