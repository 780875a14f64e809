#pragma once

#include "settings/placement.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <optional>

class QWidget;

namespace dravel {

// A top-level window as the placement store sees it: outer bounds, frame included, exactly as
// the window system reports them. Sizes are applied up to that of the whole desktop, positions
// as they are where the window system can represent them (so a window may lie off every
// screen); the save writes where the window is. Bounds asked for before the window manager has
// put its frame around the window are applied again, all at once, once the frame is known; a
// window that started maximised is centred by its frame when it is first restored.
class WindowPlacement final : public PlacementTarget {
public:
    explicit WindowPlacement(QWidget &window);

    void Load() { LoadPlacementInto(*this); }
    void Save() const { SavePlacementFrom(*this); }
    // Tells that the window was minimised, restored or maximised: bounds that waited for a
    // restored window's frame are looked for again.
    void WindowStateChanged();

    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void SetTop(int top) override;
    void SetLeft(int left) override;
    void SetMaximized() override;
    int Width() const override;
    int Height() const override;
    int Top() const override;
    int Left() const override;
    bool IsMaximized() const override;
    bool HasPosition() const override;

    // The range of positions the window system can place a window at; a stored position
    // beyond it is brought to its nearest end.
    static int ClampPosition(int position);

private:
    bool IsPending() const
    {
        return pendingWidth_ || pendingHeight_ || pendingLeft_ || pendingTop_ || centreOnRestore_;
    }
    bool FrameKnown() const;
    // Where the window's frame really is.
    QPoint FrameTopLeft() const;
    void WatchForFrame();
    void ApplyPending();

    QWidget &window_;
    // Outer bounds asked for before the window system reported the frame around the window.
    std::optional<int> pendingWidth_, pendingHeight_, pendingLeft_, pendingTop_;
    // A window maximised at its start: restored, it gets this client size, its frame centred on
    // the primary screen.
    std::optional<QSize> centreOnRestore_;
    QTimer frameWatch_;
    int frameWatchTries_ = 0;
};

} // namespace dravel
