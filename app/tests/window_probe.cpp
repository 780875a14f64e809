// Tells what Windows itself has of a running program's windows, asks them things as the desktop
// does, and starts programs as the desktop's user does, for the checks on wine's desktop with a
// task bar (tests/e2e/harness/wine.py's WineDesktop). It runs on that desktop for the whole check
// and answers requests, one a line on its standard input, fields separated by tabs, in UTF-8:
//   windows   one line per visible top-level window, tab-separated: handle, "entry" when the task
//       bar shows the window (visible, unowned or an app window, no tool window) else "-", owner
//       handle, state (normal, minimised, maximised), outer bounds (GetWindowRect) as
//       left,top,width,height, title. (Wine answers no WM_GETICON from another process: the
//       icons are looked at in nativewindow_test.)
//   command <handle> minimize|restore|close   posts WM_SYSCOMMAND, as the task bar's entry and
//       the title bar's buttons do
//   place <handle> <left> <top> <width> <height>   moves and sizes the window, as a user's drag
//       does; asynchronously, so a busy program cannot hold the probe up
//   start <program> [<argument>...]   starts a program (CreateProcess), its output to NUL
//   open <file>   opens a file as the desktop does (ShellExecuteEx): a program, a shortcut; the
//       id of the program it started, or 0 when the shell does not tell (a shortcut under wine)
//   process <handle>   the id of the program that a window belongs to
//   exited <id>   "running", or "exited <code>", of a program that start, open or process named
//   end <id>   terminates such a program
// Each answer line starts with "= "; the answer ends with a line "." (after "! <reason>" for a
// request that failed). A program started here runs on this desktop; its windows' messages never
// go through the probe, so any lines it writes itself are not taken for answers.
#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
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

std::wstring Wide(const std::string &text)
{
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

BOOL CALLBACK List(HWND window, LPARAM)
{
    if (!IsWindowVisible(window))
        return TRUE;
    const HWND owner = GetWindow(window, GW_OWNER);
    const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
    const bool entry = !(extended & WS_EX_TOOLWINDOW) && (!owner || (extended & WS_EX_APPWINDOW));
    RECT r{};
    GetWindowRect(window, &r);
    // Another process's window text comes from the window system, not from a message its
    // program would have to answer.
    wchar_t title[512] = {};
    GetWindowTextW(window, title, 512);
    const char *state = IsIconic(window) ? "minimised" : IsZoomed(window) ? "maximised" : "normal";
    std::printf("= %p\t%s\t%p\t%s\t%ld,%ld,%ld,%ld\t%s\n", static_cast<void *>(window),
                entry ? "entry" : "-", static_cast<void *>(owner), state, r.left, r.top,
                r.right - r.left, r.bottom - r.top, Utf8(title).c_str());
    return TRUE;
}

HWND HandleArgument(const std::string &text)
{
    return reinterpret_cast<HWND>(
        static_cast<std::uintptr_t>(std::strtoull(text.c_str(), nullptr, 16)));
}

std::vector<std::string> Fields(const std::string &line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// The programs started for the check, by their id (index + 1).
std::vector<HANDLE> programs;

std::string Started(HANDLE process)
{
    programs.push_back(process);
    return "= " + std::to_string(programs.size()) + "\n";
}

HANDLE Program(const std::string &id)
{
    const std::size_t n = std::strtoull(id.c_str(), nullptr, 10);
    return n >= 1 && n <= programs.size() ? programs[n - 1] : nullptr;
}

std::string Failed(const std::string &what)
{
    return "! " + what + " (error " + std::to_string(GetLastError()) + ")\n";
}

std::string Start(const std::vector<std::string> &fields)
{
    std::wstring line;
    for (std::size_t i = 1; i < fields.size(); ++i)
        line += (i > 1 ? L" \"" : L"\"") + Wide(fields[i]) + L"\"";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE nul =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    PROCESS_INFORMATION info{};
    const BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   nullptr, &startup, &info);
    CloseHandle(nul);
    if (!ok)
        return Failed("cannot start " + fields[1]);
    CloseHandle(info.hThread);
    return Started(info.hProcess);
}

std::string Open(const std::string &file)
{
    const std::wstring path = Wide(file);
    SHELLEXECUTEINFOW shell{};
    shell.cbSize = sizeof shell;
    shell.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    shell.lpFile = path.c_str();
    shell.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&shell))
        return Failed("cannot open " + file);
    return shell.hProcess ? Started(shell.hProcess) : "= 0\n";
}

std::string ProcessOf(HWND window)
{
    DWORD id = 0;
    if (!GetWindowThreadProcessId(window, &id))
        return Failed("no window");
    const HANDLE process =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, id);
    return process ? Started(process) : Failed("cannot open the window's program");
}

// The answer to one request, without its closing ".".
std::string Answer(const std::vector<std::string> &fields)
{
    const std::string &what = fields[0];
    if (what == "windows" && fields.size() == 1) {
        std::fflush(stdout);
        EnumWindows(List, 0);
        std::fflush(stdout);
        return "";
    }
    if (what == "command" && fields.size() == 3) {
        const WPARAM code = fields[2] == "minimize"  ? SC_MINIMIZE
                            : fields[2] == "restore" ? SC_RESTORE
                            : fields[2] == "close"   ? SC_CLOSE
                                                     : 0;
        if (!code)
            return "! no command " + fields[2] + "\n";
        return PostMessageW(HandleArgument(fields[1]), WM_SYSCOMMAND, code, 0)
                   ? ""
                   : Failed("cannot post to " + fields[1]);
    }
    if (what == "place" && fields.size() == 6) {
        return SetWindowPos(HandleArgument(fields[1]), nullptr, std::atoi(fields[2].c_str()),
                            std::atoi(fields[3].c_str()), std::atoi(fields[4].c_str()),
                            std::atoi(fields[5].c_str()),
                            SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS)
                   ? ""
                   : Failed("cannot place " + fields[1]);
    }
    if (what == "start" && fields.size() >= 2)
        return Start(fields);
    if (what == "open" && fields.size() == 2)
        return Open(fields[1]);
    if (what == "process" && fields.size() == 2)
        return ProcessOf(HandleArgument(fields[1]));
    if ((what == "exited" || what == "end") && fields.size() == 2) {
        const HANDLE process = Program(fields[1]);
        if (!process)
            return "! no program " + fields[1] + "\n";
        if (what == "end")
            return TerminateProcess(process, 1) ? "" : Failed("cannot end " + fields[1]);
        DWORD code = 0;
        if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code))
            return "= running\n";
        return "= exited " + std::to_string(code) + "\n";
    }
    return "! cannot do: " + what + "\n";
}

} // namespace

int main()
{
    // The programs started here inherit NUL as their output, and not the probe's own pipes.
    for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT, 0);
    std::printf("= ready\n.\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::string answer = Answer(Fields(line));
        std::fputs(answer.c_str(), stdout);
        std::fputs(".\n", stdout);
        std::fflush(stdout);
    }
    return 0;
}
