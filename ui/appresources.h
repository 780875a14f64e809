#pragma once

#include <QIcon>
#include <QObject>

#include <array>

namespace dravel {

// The images built into Dravel. The resources live in a static library, whose registration the
// linker would drop, so every use goes through these functions, which register them first.
QIcon ProgramIcon();
QIcon TreeImage(int index); // category 0, verb 1, root 2

// The main window's three 16x16 tree images: category 0, verb 1, root 2.
class TImageList : public QObject {
    Q_OBJECT
public:
    explicit TImageList(QObject *parent = nullptr);
    const std::array<QIcon, 3> &Images() const { return images_; }

private:
    std::array<QIcon, 3> images_;
};

} // namespace dravel
