#pragma once

#include "refdata/reftree.h"

#include <QIcon>
#include <QObject>

#include <array>

namespace dravel {

// The tree's images, as the window's image list numbers them.
enum TreeImageIndex : int { CategoryImage = 0, VerbImage = 1, RootImage = 2 };

// The image shown beside a node of each kind, for the normal and the selected state alike.
inline int ImageIndexOf(NodeKind kind)
{
    switch (kind) {
    case NodeKind::Root:
        return RootImage;
    case NodeKind::Category:
        return CategoryImage;
    case NodeKind::Verb:
        break;
    }
    return VerbImage;
}

// The images built into Dravel.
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
