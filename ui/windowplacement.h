#pragma once

#include "settings/placement.h"

#include <QTimer>

class QWidget;

namespace dravel {

// A top-level window as the placement store sees it: outer bounds, frame included, exactly as
// the window system reports them. Sizes are applied up to that of the whole desktop, positions
// as they are, so a window may lie off every screen; the save writes the size the window has.
// An outer size asked for before the window manager has put its frame around the window is
// applied again once the frame is known.
class WindowPlacement final : public PlacementTarget {
public:
    explicit WindowPlacement(QWidget &window);

    void Load() { LoadPlacementInto(*this); }
    void Save() const { SavePlacementFrom(*this); }
    // Tells that the window was minimised, restored or maximised: a size that waited for a
    // restored window's frame is looked for again.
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

private:
    bool IsPending() const { return pendingOuterWidth_ >= 0 || pendingOuterHeight_ >= 0; }
    bool FrameKnown() const;
    void WatchForFrame();
    void ApplyPendingOuterSize();

    QWidget &window_;
    // Outer size asked for before the window system reported the frame around the window.
    int pendingOuterWidth_ = -1;
    int pendingOuterHeight_ = -1;
    QTimer frameWatch_;
    int frameWatchTries_ = 0;
};

} // namespace dravel
