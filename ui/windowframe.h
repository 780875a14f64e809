#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QByteArray;
class QScreen;
class QWidget;

namespace dravel {

// Where Dravel's windows go: the main window's stored placement, the first show and the restore
// of a maximised start centred, the dialogs centred; all of it by the window's outer frame.
//
// Why this takes more than a move: a window manager puts its frame (border and title bar) around
// a top-level window only once the window is mapped, and reports its size some time after that
// (_NET_FRAME_EXTENTS), without any event of the window's own. Until then Qt's frame margins are
// its own reckoning from the window's parents, and while kwin is still framing a new window they
// come out as nonsense (negative, from the 1 by 1 window it wraps the client in first). And a
// window manager may finish its own placement of a new or restored window after Dravel's (mutter
// and kwin did on a busy machine, mutter also for the restore of a window that started
// maximised). So:
//   - before the first map the frame is asked for (_NET_REQUEST_FRAME_EXTENTS, EWMH 1.4), where
//     the window manager answers that, so that even the first placement is by the outer frame;
//     and the first map waits until the window manager no longer manages a window of the same
//     id (that of a program that has just ended; X hands its ids on to the next), whose end
//     would wipe the new window's state (mutter, openbox and xfwm4 did, on a busy machine);
//   - a placement asked for while the frame is not known is applied again, whole, once it is
//     (the wait: FrameSteps of StepInterval);
//   - and then held for a while against the window manager's late placement: a window found
//     back where it stood before Dravel placed it, or off by exactly its frame's offset, is put
//     back. A window found anywhere else was moved by the user, and stays there.
// Qt's own record of a window's position is where it last asked the window to be, not where the
// window manager has it, so what is read back comes from the window system itself.

// How a top-level window is shown.
enum class WindowShown { Hidden, Normal, Minimised, Maximised };

// The part that differs between window systems: what the window system tells of one top-level
// window and what it is asked to do with it. windowframe_x11.cpp has the X11 one (Qt's xcb
// platform, with the X server asked directly), windowframe_none.cpp the one for systems where Qt
// knows where its windows are. Positions are in screen pixels, the top-left corner of the client
// area (below the title bar) or of the outer frame as named.
class FrameSource {
public:
    virtual ~FrameSource() = default;

    virtual WindowShown Shown() const = 0;
    // The margins of the frame around the client area as the window manager reports them now,
    // nonsense included; nothing while it has reported none.
    virtual std::optional<QMargins> ReportedFrame() const = 0;
    // Where the window system has the client area now; nothing where it cannot be asked, and then
    // nothing is held against the window manager.
    virtual std::optional<QPoint> ClientOnScreen() const = 0;
    // The client rectangle as Qt has it.
    virtual QRect Client() const = 0;
    // The smallest and largest coordinate the window system can place a window at.
    virtual int LeastCoordinate() const = 0;
    virtual int MostCoordinate() const = 0;
    // Whether a program may place its top-level windows at all (Wayland leaves it to the
    // compositor).
    virtual bool CanPosition() const = 0;

    // Asks the window manager for the frame it will put around the window, before the window is
    // mapped; returns once it is reported or after a short while (and once the window manager
    // has let go of an earlier window of the same id). Nothing where it cannot be asked.
    virtual void RequestFrame() = 0;
    // Through Qt: the outer frame's top-left corner at frame and the client area at client's
    // size, for a window whose frame is not known yet.
    virtual void PlaceOuter(const QPoint &frame, const QSize &client) = 0;
    // Through Qt: the client area at client.
    virtual void PlaceClient(const QRect &client) = 0;
    // Straight to the window system: the client area's top-left corner at client (Qt, taking its
    // record of the window for where the window is, would see nothing to do).
    virtual void MoveClient(const QPoint &client) = 0;
};

// A FrameSource from what Qt knows of window, which is all there is where the window system
// places windows where Qt asks and tells Qt where they are; the X11 one asks the X server
// instead where Qt's record falls short.
class WidgetFrameSource : public FrameSource {
public:
    explicit WidgetFrameSource(QWidget &window) : window_(window) {}

    WindowShown Shown() const override;
    std::optional<QMargins> ReportedFrame() const override;
    std::optional<QPoint> ClientOnScreen() const override { return std::nullopt; }
    QRect Client() const override;
    int LeastCoordinate() const override;
    int MostCoordinate() const override;
    bool CanPosition() const override;
    void RequestFrame() override {}
    void PlaceOuter(const QPoint &frame, const QSize &client) override;
    void PlaceClient(const QRect &client) override;
    void MoveClient(const QPoint &client) override;

protected:
    QWidget &window_;
};

// The platform's FrameSource for window (windowframe_x11.cpp or windowframe_none.cpp).
std::unique_ptr<FrameSource> NativeFrameSource(QWidget &window);

// The top-left corner that centres something of size in area, never left of or above the area.
QPoint CentredIn(const QRect &area, const QSize &size);

// The one screen that windows are centred on: the monitor that shows the middle of anchor (the
// About box's main window), or the primary screen without one. Nothing without any screen.
const QScreen *CentringScreen(const QWidget *anchor = nullptr);

// The rules of one window's frame, over a FrameSource; WindowFrame runs them on a timer. Each
// Step() is one look at the window; Step() returns whether another is wanted.
class FrameRules {
public:
    // The wait for the frame and the hold: StepInterval ms a step; the frame is waited for
    // FrameSteps steps at most; a placement is held until the window has stood where it was put
    // SettledSteps steps in a row, or HoldSteps steps at most.
    static constexpr int StepInterval = 15;
    static constexpr int FrameSteps = 200;
    static constexpr int SettledSteps = 40;
    static constexpr int HoldSteps = 200;
    // A restored window is at rest when the window system has it in one place this many steps.
    static constexpr int RestingSteps = 6;

    explicit FrameRules(FrameSource &source) : source_(source) {}

    // The frame around the window, once the window manager has reported one that makes sense.
    std::optional<QMargins> KnownFrame() const;
    // The outer bounds, frame included, where the window system has them now (Qt's record
    // where it cannot be asked).
    QRect Outer() const;
    // The outer bounds wanted and not yet applied by the known frame, or where the window is.
    QRect WantedOuter() const;

    // The outer frame at outer: applied now as well as the frame is known, and again, whole, once
    // it is known; then held.
    void Place(const QRect &outer);
    // The outer frame centred in area, at the size the client area has: by guess (the frame
    // of a window like it) while the window's own frame is not known, then by its own.
    void Centre(const QRect &area, const std::optional<QMargins> &guess = std::nullopt);
    // As Centre, but only when the window is next shown normal (a window maximised at its start
    // comes back centred at the size it has now).
    void CentreWhenRestored(const QRect &area);

    // The window was shown, hidden, minimised, maximised or restored.
    void StateChanged();
    bool Step();
    // Whether a placement waits for the frame or is held.
    bool Busy() const { return wanted_.has_value() || hold_.has_value(); }

private:
    struct Centring {
        QRect area;
        std::optional<QSize> client; // the size it comes back at, or the one it shows then
    };
    using Wanted = std::variant<QRect, Centring>; // outer bounds, or centred
    struct Hold {
        QPoint client;
        int steps = 0;
        int settled = 0;
    };

    struct Restoring {
        QPoint at;
        int steady = 0;
    };

    bool Restored();
    QPoint Clamped(const QPoint &point) const;
    QRect OuterOf(const Wanted &wanted, const QMargins &frame) const;
    void Want(const Wanted &wanted, const QMargins &guess);
    void ApplyKnown(const QMargins &frame);
    void Note(const QPoint &client);

    FrameSource &source_;
    std::optional<Wanted> wanted_;
    QMargins guess_; // the frame taken for the window's own while that is not known
    bool whenRestored_ = false;
    bool maximisedSeen_ = false; // since CentreWhenRestored
    int frameSteps_ = 0;
    std::optional<Hold> hold_;
    std::optional<Restoring> restoring_;
    // Where the window's client area was asked to be or was seen before the frame was applied:
    // where the window manager's late placement puts a window.
    std::vector<QPoint> earlier_;
};

// The frame rules of one top-level window, run by a timer: what Dravel's windows are placed and
// centred through. One a window, made on first use and living as long as the window.
class WindowFrame final : public QObject {
    Q_OBJECT
public:
    static WindowFrame &Of(QWidget &window);

    std::optional<QMargins> KnownFrame() const { return rules_.KnownFrame(); }
    QRect Outer() const { return rules_.Outer(); }
    QRect WantedOuter() const { return rules_.WantedOuter(); }
    int LeastCoordinate() const { return source_->LeastCoordinate(); }
    int MostCoordinate() const { return source_->MostCoordinate(); }
    bool CanPosition() const { return source_->CanPosition(); }
    // Whether a placement still waits for the frame or is held.
    bool Busy() const { return rules_.Busy(); }

    void Place(const QRect &outer);
    // Centred in area; until its own frame is known, by that of guide (a window already on
    // screen, framed by the same window manager) or of another of Dravel's windows.
    void Centre(const QRect &area, const QWidget *guide = nullptr);
    void CentreWhenRestored(const QRect &area);
    void StateChanged();

private:
    WindowFrame(QWidget &window, std::unique_ptr<FrameSource> source);
    void Watch();

    QWidget &window_;
    std::unique_ptr<FrameSource> source_;
    FrameRules rules_;
    QTimer steps_;
};

// The X server, for the units that speak to it beyond the frame (the clipboard handover):
// nothing, and no connection, outside X11.
namespace x11 {

// Whether the application speaks to an X server (Qt's xcb platform).
bool Available();
// The atom named name, 0 when it cannot be had.
std::uint32_t Atom(const char *name);
// The window that owns selection now, 0 for none.
std::uint32_t SelectionOwner(std::uint32_t selection);
// The X client that made window (its resource id base).
std::uint32_t ClientOf(std::uint32_t window);
void Flush();

// A SelectionRequest event among Qt's native events.
struct SelectionRequest {
    std::uint32_t selection;
    std::uint32_t target;
    std::uint32_t requestor;
};
std::optional<SelectionRequest> SelectionRequestIn(const QByteArray &eventType,
                                                   const void *message);

} // namespace x11

} // namespace dravel
