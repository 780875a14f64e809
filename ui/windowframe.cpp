#include "windowframe.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace dravel {

QPoint CentredIn(const QRect &area, const QSize &size)
{
    return {area.left() + std::max(0, (area.width() - size.width()) / 2),
            area.top() + std::max(0, (area.height() - size.height()) / 2)};
}

const QScreen *CentringScreen(const QWidget *anchor)
{
    if (anchor && anchor->isVisible()) {
        // The monitor that shows the window's middle; the window's own screen when none does.
        if (const QScreen *screen = QGuiApplication::screenAt(anchor->frameGeometry().center()))
            return screen;
        return anchor->screen();
    }
    return QGuiApplication::primaryScreen();
}

// ---- The rules ------------------------------------------------------------------------------

std::optional<QMargins> FrameRules::KnownFrame() const
{
    const std::optional<QMargins> frame = source_.ReportedFrame();
    if (!frame || frame->isNull() || frame->left() < 0 || frame->top() < 0 || frame->right() < 0 ||
        frame->bottom() < 0)
        return std::nullopt;
    return frame;
}

QRect FrameRules::Outer() const
{
    const QRect client = source_.Client();
    const QPoint at = source_.ClientOnScreen().value_or(client.topLeft());
    return QRect(at, client.size()).marginsAdded(KnownFrame().value_or(QMargins()));
}

QRect FrameRules::OuterOf(const Wanted &wanted, const QMargins &frame) const
{
    if (const auto *outer = std::get_if<QRect>(&wanted))
        return *outer;
    const auto &centring = std::get<Centring>(wanted);
    const QSize size = centring.client.value_or(source_.Client().size()).grownBy(frame);
    return QRect(CentredIn(centring.area, size), size);
}

QRect FrameRules::WantedOuter() const
{
    if (wanted_)
        return OuterOf(*wanted_, KnownFrame().value_or(guess_));
    if (hold_) // where the window was just put, which the window system may not show yet
        return QRect(hold_->client, source_.Client().size())
            .marginsAdded(KnownFrame().value_or(QMargins()));
    return Outer();
}

QPoint FrameRules::Clamped(const QPoint &point) const
{
    const int least = source_.LeastCoordinate();
    const int most = source_.MostCoordinate();
    return {std::clamp(point.x(), least, most), std::clamp(point.y(), least, most)};
}

void FrameRules::Note(const QPoint &client)
{
    if (std::find(earlier_.begin(), earlier_.end(), client) != earlier_.end())
        return;
    constexpr std::size_t Kept = 16;
    if (earlier_.size() >= Kept)
        earlier_.erase(earlier_.begin());
    earlier_.push_back(client);
}

void FrameRules::Place(const QRect &outer)
{
    Want(outer, QMargins());
}

void FrameRules::Centre(const QRect &area, const std::optional<QMargins> &guess)
{
    if (!KnownFrame() && source_.Shown() == WindowShown::Hidden)
        source_.RequestFrame();
    Want(Centring{area, std::nullopt}, guess.value_or(QMargins()));
}

void FrameRules::CentreWhenRestored(const QRect &area)
{
    wanted_ = Centring{area, source_.Client().size()};
    guess_ = QMargins();
    whenRestored_ = true;
    maximisedSeen_ = source_.Shown() == WindowShown::Maximised;
    frameSteps_ = 0;
    hold_.reset();
}

void FrameRules::Want(const Wanted &wanted, const QMargins &guess)
{
    wanted_ = wanted;
    guess_ = guess;
    whenRestored_ = false;
    frameSteps_ = 0;
    hold_.reset();
    const WindowShown shown = source_.Shown();
    if (shown == WindowShown::Minimised || shown == WindowShown::Maximised)
        return; // the window manager's bounds now; applied once the window is restored
    if (const std::optional<QMargins> frame = KnownFrame()) {
        ApplyKnown(*frame);
        // A window not shown yet is centred again at the size it shows (a message box sizes
        // itself as it is shown).
        if (shown == WindowShown::Hidden && std::holds_alternative<Centring>(wanted))
            wanted_ = wanted;
        return;
    }
    // As well as can be for now: Qt asks the window manager to put the frame's top-left corner
    // there, and the client area gets what the guessed frame leaves of the size.
    const QRect outer = OuterOf(wanted, guess);
    const QPoint at = Clamped(outer.topLeft());
    const QSize client(std::max(1, outer.width() - guess.left() - guess.right()),
                       std::max(1, outer.height() - guess.top() - guess.bottom()));
    Note(at);
    Note(at + QPoint(guess.left(), guess.top()));
    source_.PlaceOuter(at, client);
}

void FrameRules::ApplyKnown(const QMargins &frame)
{
    const Wanted wanted = *wanted_;
    const QRect outer = OuterOf(wanted, frame);
    wanted_.reset();
    whenRestored_ = false;
    const QSize client(std::max(1, outer.width() - frame.left() - frame.right()),
                       std::max(1, outer.height() - frame.top() - frame.bottom()));
    if (!source_.CanPosition()) {
        source_.PlaceClient(QRect(source_.Client().topLeft(), client));
        return;
    }
    // Where the window is now, and where it would be if the window manager took the position for
    // the client's or lifted the window by its frame: where a late placement of its own puts it.
    if (const std::optional<QPoint> now = source_.ClientOnScreen())
        Note(*now);
    Note(source_.Client().topLeft());
    // Every coordinate sent stays in the window system's range: X keeps them in 16 bits, and a
    // client position past the end wraps to the other.
    const QPoint at = Clamped(outer.topLeft() + QPoint(frame.left(), frame.top()));
    for (const QPoint offset : {QPoint(frame.left(), frame.top()), QPoint(0, frame.top())}) {
        Note(at - offset);
        Note(at + offset);
    }
    // A window centred is also put back from where it would stand centred by its client area
    // alone (mutter's own restore of a window that started maximised lands there).
    if (const auto *centring = std::get_if<Centring>(&wanted)) {
        const QPoint byClient = CentredIn(centring->area, client);
        Note(byClient);
        Note(byClient + QPoint(frame.left(), frame.top()));
    }
    source_.PlaceClient(QRect(at, client));
    hold_ = Hold{at};
}

void FrameRules::StateChanged()
{
    frameSteps_ = 0;
    restoring_.reset();
    maximisedSeen_ = maximisedSeen_ || source_.Shown() == WindowShown::Maximised;
}

bool FrameRules::Restored()
{
    const std::optional<QPoint> now = source_.ClientOnScreen();
    if (!now)
        return true;
    if (!restoring_ || restoring_->at != *now) {
        Note(*now);
        restoring_ = Restoring{*now, 0};
        return false;
    }
    return ++restoring_->steady >= RestingSteps;
}

bool FrameRules::Step()
{
    const WindowShown shown = source_.Shown();
    if (wanted_) {
        if (shown == WindowShown::Maximised)
            maximisedSeen_ = true;
        if (shown == WindowShown::Minimised || shown == WindowShown::Maximised)
            return false; // waits until the window is restored (StateChanged)
        // Qt may take a window for normal for a moment while the window manager maps it
        // maximised: only a window that was maximised is restored.
        if (whenRestored_ && (shown != WindowShown::Normal || !maximisedSeen_))
            return false;
        const std::optional<QMargins> frame = KnownFrame();
        // A restored window is centred once the window manager's restore has come to rest, so
        // that its own placement does not come after Dravel's.
        if (whenRestored_ && frame && !Restored() && ++frameSteps_ <= FrameSteps)
            return true;
        if (frame && shown != WindowShown::Hidden) {
            ApplyKnown(*frame);
            return true;
        }
        if (const std::optional<QPoint> now = source_.ClientOnScreen())
            Note(*now);
        if (++frameSteps_ > FrameSteps) {
            wanted_.reset(); // a window without a frame: it stays as it was placed
            return hold_.has_value();
        }
        return true;
    }
    if (!hold_)
        return false;
    if (++hold_->steps > HoldSteps || shown == WindowShown::Minimised ||
        shown == WindowShown::Maximised) {
        hold_.reset();
        return false;
    }
    if (shown == WindowShown::Hidden)
        return true; // not mapped yet
    const std::optional<QPoint> now = source_.ClientOnScreen();
    if (!now) {
        hold_.reset();
        return false;
    }
    if (*now == hold_->client) {
        if (++hold_->settled < SettledSteps)
            return true;
        hold_.reset();
        return false;
    }
    hold_->settled = 0;
    if (std::find(earlier_.begin(), earlier_.end(), *now) == earlier_.end()) {
        // Moved somewhere else than the window manager puts it of its own: by the user, who has
        // the last word.
        hold_.reset();
        return false;
    }
    source_.MoveClient(hold_->client);
    return true;
}

// ---- Qt's own view ------------------------------------------------------------------------------

WindowShown WidgetFrameSource::Shown() const
{
    if (!window_.isVisible())
        return WindowShown::Hidden;
    if (window_.isMinimized())
        return WindowShown::Minimised;
    if (window_.isMaximized() || window_.isFullScreen())
        return WindowShown::Maximised;
    return WindowShown::Normal;
}

std::optional<QMargins> WidgetFrameSource::ReportedFrame() const
{
    if (!window_.isVisible() || !window_.windowHandle())
        return std::nullopt;
    return window_.windowHandle()->frameMargins();
}

QRect WidgetFrameSource::Client() const
{
    return window_.geometry();
}

int WidgetFrameSource::LeastCoordinate() const
{
    return std::numeric_limits<int>::min();
}

int WidgetFrameSource::MostCoordinate() const
{
    return std::numeric_limits<int>::max();
}

// Qt's Wayland plugin has no way to learn or set a top-level window's position, which the Wayland
// protocol leaves to the compositor (QTBUG-80612): it reports the frame's offset from a made-up
// origin instead.
bool WidgetFrameSource::CanPosition() const
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void WidgetFrameSource::PlaceOuter(const QPoint &frame, const QSize &client)
{
    // move() places the frame's top-left corner; before the window is mapped Qt asks the window
    // manager to put the frame there.
    window_.resize(client);
    window_.move(frame);
}

void WidgetFrameSource::PlaceClient(const QRect &client)
{
    // The client rectangle itself, which the window manager places exactly: a move() or
    // resize() works from where Qt last saw the window, which under kwin may be where it was
    // before its frame was put around it, and lifts the window by its title bar.
    window_.setGeometry(client);
}

void WidgetFrameSource::MoveClient(const QPoint &client)
{
    window_.setGeometry(QRect(client, window_.size()));
}

// ---- One window's frame, on a timer ---------------------------------------------------------

WindowFrame::WindowFrame(QWidget &window, std::unique_ptr<FrameSource> source)
    : QObject(&window), window_(window), source_(std::move(source)), rules_(*source_)
{
    steps_.setInterval(FrameRules::StepInterval);
    QObject::connect(&steps_, &QTimer::timeout, this, [this] {
        if (!rules_.Step())
            steps_.stop();
    });
}

WindowFrame &WindowFrame::Of(QWidget &window)
{
    if (auto *frame = window.findChild<WindowFrame *>(QString(), Qt::FindDirectChildrenOnly))
        return *frame;
    return *new WindowFrame(window, NativeFrameSource(window));
}

void WindowFrame::Place(const QRect &outer)
{
    rules_.Place(outer);
    Watch();
}

void WindowFrame::Centre(const QRect &area, const QWidget *guide)
{
    std::optional<QMargins> guess;
    if (guide && guide != &window_)
        guess = Of(const_cast<QWidget &>(*guide)).KnownFrame();
    for (QWidget *other : QApplication::topLevelWidgets())
        if (!guess && other != &window_ && other->isVisible())
            guess = Of(*other).KnownFrame();
    rules_.Centre(area, guess);
    Watch();
}

void WindowFrame::CentreWhenRestored(const QRect &area)
{
    rules_.CentreWhenRestored(area);
    Watch();
}

void WindowFrame::StateChanged()
{
    rules_.StateChanged();
    Watch();
}

void WindowFrame::Watch()
{
    if (rules_.Busy() && !steps_.isActive())
        steps_.start();
}

} // namespace dravel
