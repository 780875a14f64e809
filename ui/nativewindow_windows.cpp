// Windows: the application window that holds the task-bar entry, the program icon on every
// top-level window, and the outer bounds of a window as GetWindowRect has them (with the
// resize borders that Windows 10 draws invisibly, about 7 pixels a side).
#include "nativewindow.h"

#include "windowframe.h"

#include "base/programfacts.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <windows.h>

#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

namespace dravel {

namespace {

constexpr wchar_t ApplicationClass[] = L"DravelApplicationWindow";
// Posted to the application window: give the activation on to the window the user works in.
constexpr UINT ActivateWorkingWindow = WM_APP + 1;

bool OnWindowsPlatform()
{
    return QGuiApplication::platformName() == QLatin1String("windows");
}

// The window's handle, made now when the window has none yet (a window shown for the first time
// takes its placement before Qt makes its handle), or nothing on a platform other than Windows'.
HWND HandleOf(const QWidget &window)
{
    if (!OnWindowsPlatform() || !window.isWindow())
        return nullptr;
    return reinterpret_cast<HWND>(window.winId());
}

HICON ProgramIcon(int widthMetric, int heightMetric)
{
    // Shared: the system keeps one copy, released with the program.
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                         GetSystemMetrics(widthMetric),
                                         GetSystemMetrics(heightMetric), LR_SHARED));
}

std::wstring Wide(const char *ascii)
{
    return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii));
}

// The offset of a window's workspace coordinates (those of WINDOWPLACEMENT) from the screen's:
// the work area of its monitor begins beside a task bar at the left or the top.
POINT WorkspaceOffset(HWND window)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if ((GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) ||
        !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return POINT{0, 0};
    return POINT{monitor.rcWork.left - monitor.rcMonitor.left,
                 monitor.rcWork.top - monitor.rcMonitor.top};
}

QRect RectOf(const RECT &r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

bool Place(HWND handle, const QRect &bounds)
{
    return SetWindowPos(handle, nullptr, bounds.left(), bounds.top(), bounds.width(),
                        bounds.height(), SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
}

// Bounds given to a window that is not on screen yet. Qt puts a window where it last had it as
// it shows it, and it learns of a hidden window's moves only later: the bounds are given again as
// Windows shows the window, and until then they are what the window's bounds read.
class PendingBounds final : public QObject, public QAbstractNativeEventFilter {
public:
    static PendingBounds &Of(QCoreApplication &application)
    {
        // One for each application object, gone with it.
        static QPointer<PendingBounds> made;
        if (!made || made->parent() != &application) {
            made = new PendingBounds(&application);
            application.installNativeEventFilter(made);
        }
        return *made;
    }

    std::optional<QRect> Find(HWND handle) const
    {
        const auto at = pending_.find(handle);
        return at == pending_.end() ? std::nullopt : std::optional<QRect>(at->second);
    }
    void Set(HWND handle, const QRect &bounds) { pending_[handle] = bounds; }

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_SHOWWINDOW && msg->wParam && msg->lParam == 0) {
            const auto at = pending_.find(msg->hwnd);
            if (at != pending_.end()) {
                const QRect bounds = at->second;
                pending_.erase(at);
                Place(msg->hwnd, bounds);
            }
        } else if (msg->message == WM_DESTROY) {
            pending_.erase(msg->hwnd);
        }
        return false;
    }

private:
    explicit PendingBounds(QObject *parent) : QObject(parent) {}
    std::map<HWND, QRect> pending_;
};

} // namespace

struct ApplicationWindow::State final : QAbstractNativeEventFilter {
    HWND window = nullptr;
    QPointer<QWidget> main;
    HICON big = nullptr;
    HICON small = nullptr;

    // Never made here: the main window may be on its way out.
    HWND MainHandle() const
    {
        return main ? reinterpret_cast<HWND>(main->internalWinId()) : nullptr;
    }

    // A top-level window of Qt's about to show: the program icon, and no entry of its own.
    void Adopt(HWND handle)
    {
        const QWindow *shown = nullptr;
        for (const QWindow *w : QGuiApplication::topLevelWindows())
            if (w->handle() && reinterpret_cast<HWND>(w->winId()) == handle)
                shown = w;
        if (!shown || (shown->type() != Qt::Window && shown->type() != Qt::Dialog))
            return;
        if (big) {
            SetClassLongPtrW(handle, GCLP_HICON, reinterpret_cast<LONG_PTR>(big));
            SendMessageW(handle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
        }
        if (small) {
            SetClassLongPtrW(handle, GCLP_HICONSM, reinterpret_cast<LONG_PTR>(small));
            SendMessageW(handle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
        }
        if (handle == MainHandle())
            SetWindowSubclass(handle, &MainWindowProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
        // Qt sets a window's owner as it shows it, to its transient parent or to none: a window
        // without one is given the application window, before it is on screen.
        if (!GetWindow(handle, GW_OWNER)) {
            SetWindowLongPtrW(handle, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(window));
            const LONG_PTR extended = GetWindowLongPtrW(handle, GWL_EXSTYLE);
            if (extended & WS_EX_APPWINDOW)
                SetWindowLongPtrW(handle, GWL_EXSTYLE, extended & ~LONG_PTR(WS_EX_APPWINDOW));
        }
    }

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_SHOWWINDOW && msg->wParam && msg->lParam == 0 &&
            msg->hwnd != window) {
            Adopt(msg->hwnd);
        }
        return false;
    }

    // The main window's own messages before Qt's (Qt keeps WM_SYSCOMMAND from the application's
    // filters): its minimise box minimises the whole application to its entry, and Windows
    // hides the windows the application window owns.
    static LRESULT CALLBACK MainWindowProcedure(HWND handle, UINT message, WPARAM wParam,
                                                LPARAM lParam, UINT_PTR, DWORD_PTR data)
    {
        const State *state = reinterpret_cast<const State *>(data);
        if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MINIMIZE) {
            ShowWindow(state->window, SW_MINIMIZE);
            return 0;
        }
        if (message == WM_NCDESTROY)
            RemoveWindowSubclass(handle, &MainWindowProcedure, 1);
        return DefSubclassProc(handle, message, wParam, lParam);
    }

    // Minimised, the application hides its windows, and restored it shows them again. Windows
    // hides an owner's windows itself as it minimises the owner, but wine only its pop-ups:
    // those still on screen are hidden here, and shown again on the way back.
    std::vector<HWND> hidden;

    void HideOwnedWindows()
    {
        std::vector<HWND> shown;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND handle, LPARAM list) {
                if (IsWindowVisible(handle))
                    reinterpret_cast<std::vector<HWND> *>(list)->push_back(handle);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&shown));
        for (const HWND handle : shown) {
            for (HWND owner = GetWindow(handle, GW_OWNER); owner;
                 owner = GetWindow(owner, GW_OWNER))
                if (owner == window) {
                    hidden.push_back(handle);
                    ShowWindow(handle, SW_HIDE);
                    break;
                }
        }
    }

    void ShowHiddenWindows()
    {
        // The lowest first (EnumThreadWindows lists the topmost first), so the order stays.
        for (auto at = hidden.rbegin(); at != hidden.rend(); ++at)
            if (IsWindow(*at))
                ShowWindow(*at, SW_SHOWNA);
        hidden.clear();
    }

    // The window the user was working in: the main window, or the dialog that disables it.
    void ActivateWorking() const
    {
        HWND target = MainHandle();
        if (!target || IsIconic(window))
            return;
        target = GetLastActivePopup(target);
        if (IsWindowVisible(target) && IsWindowEnabled(target))
            SetForegroundWindow(target);
    }

    static LRESULT CALLBACK Procedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto *state = reinterpret_cast<State *>(GetWindowLongPtrW(handle, GWLP_USERDATA));
        if (state) {
            switch (message) {
            case WM_ACTIVATE:
                if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
                    PostMessageW(handle, ActivateWorkingWindow, 0, 0);
                return 0;
            case WM_SIZE:
                if (wParam == SIZE_MINIMIZED) {
                    state->HideOwnedWindows();
                } else if (wParam == SIZE_RESTORED && !state->hidden.empty()) {
                    state->ShowHiddenWindows();
                    PostMessageW(handle, ActivateWorkingWindow, 0, 0);
                }
                break;
            case WM_SETFOCUS:
                PostMessageW(handle, ActivateWorkingWindow, 0, 0);
                return 0;
            case ActivateWorkingWindow:
                state->ActivateWorking();
                return 0;
            case WM_CLOSE: // the entry's Close: the main window closes, as by its close box
                if (const HWND main = state->MainHandle())
                    PostMessageW(main, WM_CLOSE, 0, 0);
                return 0;
            default:
                break;
            }
        }
        return DefWindowProcW(handle, message, wParam, lParam);
    }
};

ApplicationWindow::ApplicationWindow() : state_(std::make_unique<State>())
{
    if (!OnWindowsPlatform())
        return;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    state_->big = ProgramIcon(SM_CXICON, SM_CYICON);
    state_->small = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &State::Procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = state_->big;
    windowClass.hIconSm = state_->small;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    windowClass.lpszClassName = ApplicationClass;
    RegisterClassExW(&windowClass);
    // No size, so nothing of it shows but its entry; its title is the application title.
    const std::wstring title = Wide(ApplicationName);
    state_->window =
        CreateWindowExW(0, ApplicationClass, title.c_str(),
                        WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                        GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                        nullptr, nullptr, instance, nullptr);
    if (!state_->window)
        return; // the windows keep entries of their own
    SetWindowLongPtrW(state_->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state_.get()));
    // Its own icons too, not only its class's: the task bar asks the window.
    SendMessageW(state_->window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(state_->big));
    SendMessageW(state_->window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(state_->small));
    QCoreApplication::instance()->installNativeEventFilter(state_.get());
    ShowWindow(state_->window, SW_SHOWNOACTIVATE);
}

ApplicationWindow::~ApplicationWindow()
{
    if (!state_->window)
        return;
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(state_.get());
    if (const HWND main = state_->MainHandle())
        RemoveWindowSubclass(main, &State::MainWindowProcedure, 1);
    // Destroying an owner destroys the windows it owns: any still there are let go first.
    for (const QWindow *w : QGuiApplication::topLevelWindows()) {
        const HWND handle = w->handle() ? reinterpret_cast<HWND>(w->winId()) : nullptr;
        if (handle && GetWindow(handle, GW_OWNER) == state_->window)
            SetWindowLongPtrW(handle, GWLP_HWNDPARENT, 0);
    }
    SetWindowLongPtrW(state_->window, GWLP_USERDATA, 0);
    DestroyWindow(state_->window);
    UnregisterClassW(ApplicationClass, GetModuleHandleW(nullptr));
}

void ApplicationWindow::SetMainWindow(QWidget &mainWindow)
{
    state_->main = &mainWindow;
}

std::optional<QRect> NativeOuterBounds(const QWidget &window)
{
    const HWND handle = HandleOf(window);
    if (!handle)
        return std::nullopt;
    if (!IsWindowVisible(handle))
        if (QCoreApplication *application = QCoreApplication::instance())
            if (const std::optional<QRect> pending = PendingBounds::Of(*application).Find(handle))
                return pending;
    if (IsIconic(handle)) {
        // Minimised, the window is elsewhere: its bounds are those it is restored to.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        if (!GetWindowPlacement(handle, &placement))
            return std::nullopt;
        const POINT offset = WorkspaceOffset(handle);
        return RectOf(placement.rcNormalPosition).translated(offset.x, offset.y);
    }
    RECT rect;
    if (!GetWindowRect(handle, &rect))
        return std::nullopt;
    return RectOf(rect);
}

bool SetNativeOuterBounds(QWidget &window, const QRect &bounds)
{
    if (!OnWindowsPlatform() || !window.isWindow())
        return false;
    const HWND handle = reinterpret_cast<HWND>(window.winId());
    if (IsWindowVisible(handle) && (IsIconic(handle) || IsZoomed(handle))) {
        // The bounds it is restored to; it stays minimised or maximised.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        if (!GetWindowPlacement(handle, &placement))
            return false;
        const POINT offset = WorkspaceOffset(handle);
        placement.rcNormalPosition = RECT{bounds.left() - offset.x, bounds.top() - offset.y,
                                          bounds.left() - offset.x + bounds.width(),
                                          bounds.top() - offset.y + bounds.height()};
        placement.flags = 0;
        return SetWindowPlacement(handle, &placement);
    }
    if (!IsWindowVisible(handle))
        if (QCoreApplication *application = QCoreApplication::instance())
            PendingBounds::Of(*application).Set(handle, bounds);
    return Place(handle, bounds);
}

namespace {

// The window frame through the window's handle: the frame is what Windows puts around the client
// area (GetWindowRect against the client rectangle, the invisible resize borders included), known
// from the moment the handle exists, and placements go to Windows directly.
class HandleFrame final : public WidgetFrameSource {
public:
    explicit HandleFrame(QWidget &window) : WidgetFrameSource(window) {}

    std::optional<QMargins> ReportedFrame() const override
    {
        const std::optional<QRect> outer = NativeOuterBounds(window_);
        const std::optional<QRect> client = ClientRect();
        if (!outer || !client || IsIconic(Handle()))
            return std::nullopt;
        return QMargins(client->left() - outer->left(), client->top() - outer->top(),
                        outer->right() - client->right(), outer->bottom() - client->bottom());
    }
    std::optional<QPoint> ClientOnScreen() const override
    {
        const std::optional<QRect> client = ClientRect();
        return client ? std::optional<QPoint>(client->topLeft()) : std::nullopt;
    }
    QRect Client() const override { return ClientRect().value_or(window_.geometry()); }
    void PlaceOuter(const QPoint &frame, const QSize &client) override
    {
        const QMargins margins = ReportedFrame().value_or(QMargins());
        SetNativeOuterBounds(window_, QRect(frame, client.grownBy(margins)));
    }
    void PlaceClient(const QRect &client) override
    {
        SetNativeOuterBounds(window_, client.marginsAdded(ReportedFrame().value_or(QMargins())));
    }
    void MoveClient(const QPoint &client) override { PlaceClient(QRect(client, Client().size())); }

private:
    HWND Handle() const { return HandleOf(window_); }
    // The client area in screen pixels, of the bounds a hidden window was given if it has any.
    std::optional<QRect> ClientRect() const
    {
        const HWND handle = Handle();
        RECT client{};
        POINT origin{0, 0};
        RECT outer{};
        if (!handle || !GetClientRect(handle, &client) || !ClientToScreen(handle, &origin) ||
            !GetWindowRect(handle, &outer))
            return std::nullopt;
        QRect rect(origin.x, origin.y, client.right, client.bottom);
        // Bounds given to a hidden window that Windows has not had to apply yet: the client
        // area keeps its place in them.
        const std::optional<QRect> bounds = NativeOuterBounds(window_);
        if (bounds && *bounds != RectOf(outer))
            rect = QRect(rect.topLeft() - QPoint(outer.left, outer.top) + bounds->topLeft(),
                         rect.size() + bounds->size() - RectOf(outer).size());
        return rect;
    }
};

} // namespace

std::unique_ptr<FrameSource> HandleFrameSource(QWidget &window)
{
    if (!OnWindowsPlatform() || !window.isWindow())
        return nullptr;
    return std::make_unique<HandleFrame>(window);
}

} // namespace dravel
