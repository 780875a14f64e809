// Saves the window placement again and again, as many closing windows would, with its settings
// in the directory given: "settings_save_probe <directory> <set> <times>" saves value set <set>
// (MF_Width 1000 + set, MF_Height 2000 + set, MF_Top 3000 + set, MF_Left 4000 + set, MF_Maximized
// set % 2) <times> times, or until it is killed when <times> is 0.
#include "settings/placement.h"

#include <cstdlib>

namespace {

class FixedTarget final : public dravel::PlacementTarget {
public:
    explicit FixedTarget(int set) : set_(set) {}
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    void SetTop(int) override {}
    void SetLeft(int) override {}
    void SetMaximized() override {}
    int Width() const override { return 1000 + set_; }
    int Height() const override { return 2000 + set_; }
    int Top() const override { return 3000 + set_; }
    int Left() const override { return 4000 + set_; }
    bool IsMaximized() const override { return set_ % 2 != 0; }

private:
    int set_;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4)
        return 2;
    ::setenv("XDG_CONFIG_HOME", argv[1], 1);
    const FixedTarget target(std::atoi(argv[2]));
    const int times = std::atoi(argv[3]);
    for (int i = 0; times == 0 || i < times; ++i)
        dravel::SavePlacementFrom(target);
    return 0;
}
