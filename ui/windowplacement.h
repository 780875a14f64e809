#pragma once

#include "settings/placement.h"

class QWidget;

namespace dravel {

class WindowFrame;

// A top-level window as the placement store sees it: outer bounds, frame included, exactly as
// the window system reports them. Sizes are applied up to that of the whole desktop, positions
// as they are where the window system can represent them (so a window may lie off every
// screen); the save writes where the window is. The window's frame (windowframe.h) applies the
// bounds by the frame the window manager reports; a window that started maximised is centred
// by its frame when it is first restored.
class WindowPlacement final : public PlacementTarget {
public:
    explicit WindowPlacement(QWidget &window);

    void Load() { LoadPlacementInto(*this); }
    void Save() const { SavePlacementFrom(*this); }
    // Tells that the window was minimised, restored or maximised.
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
    // A stored position brought within the range the window system can place a window at.
    int ClampPosition(int position) const;

    QWidget &window_;
    WindowFrame &frame_;
};

} // namespace dravel
