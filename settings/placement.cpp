/*
 * Carries a window's size, position and maximised state between a PlacementTarget and a
 * SettingsStore that lives for one call. Loading asks for the maximised flag first, since it
 * decides whether any number is needed; saving hands over the numbers, then the flag, and ends
 * with Commit().
 */
#include "placement.h"

#include "store.h"

namespace dravel {

namespace {

constexpr std::string_view WidthName = "MF_Width";
constexpr std::string_view HeightName = "MF_Height";
constexpr std::string_view TopName = "MF_Top";
constexpr std::string_view LeftName = "MF_Left";
constexpr std::string_view MaximizedName = "MF_Maximized";

} // namespace

void LoadPlacementInto(PlacementTarget &target)
{
    const SettingsStore store;
    if (store.ReadFlag(MaximizedName, false)) {
        target.SetMaximized();
        return;
    }
    target.SetWidth(store.ReadInteger(WidthName, 300));
    target.SetHeight(store.ReadInteger(HeightName, 380));
    if (!target.HasPosition())
        return;
    target.SetTop(store.ReadInteger(TopName, 20));
    target.SetLeft(store.ReadInteger(LeftName, 20));
}

void SavePlacementFrom(const PlacementTarget &target)
{
    SettingsStore store;
    store.WriteInteger(WidthName, target.Width());
    store.WriteInteger(HeightName, target.Height());
    if (target.HasPosition()) {
        store.WriteInteger(TopName, target.Top());
        store.WriteInteger(LeftName, target.Left());
    }
    store.WriteFlag(MaximizedName, target.IsMaximized());
    // Without this call the INI file would keep its old values.
    store.Commit();
}

} // namespace dravel
