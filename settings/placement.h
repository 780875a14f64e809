#pragma once

namespace dravel {

// The window whose placement is remembered between runs, as the load and save see it.
class PlacementTarget {
public:
    virtual ~PlacementTarget() = default;

    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual void SetTop(int top) = 0;
    virtual void SetLeft(int left) = 0;
    virtual void SetMaximized() = 0;

    // The outer bounds of the window, frame included.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int Top() const = 0;
    virtual int Left() const = 0;
    virtual bool IsMaximized() const = 0;

    // Whether the window system reports and sets the window's position. Where it does not (a
    // native Wayland session, whose compositor keeps window positions to itself), whatever
    // position the window reports is made up, so the stored one is neither applied nor replaced.
    virtual bool HasPosition() const { return true; }
};

// Applies the stored placement: MF_Maximized (default false) first; a maximised window reads
// nothing else. Otherwise MF_Width (300), MF_Height (380), MF_Top (20) and MF_Left (20), each
// applied before the next is read, so a failure (dravel::Failure) leaves the earlier ones applied.
// A target without a position reads neither MF_Top nor MF_Left.
void LoadPlacementInto(PlacementTarget &target);

// Stores MF_Width, MF_Height, MF_Top, MF_Left and MF_Maximized, all in one write of the store:
// either all of them are stored or, on a failure (dravel::Failure, naming MF_Width), none. In
// the Windows registry each value is written in turn instead: a failure names its value and
// leaves the earlier ones stored. A target without a position leaves the stored MF_Top and
// MF_Left as they are.
void SavePlacementFrom(const PlacementTarget &target);

} // namespace dravel
