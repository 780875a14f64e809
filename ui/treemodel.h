#pragma once

#include <QAbstractItemModel>
#include <QIcon>

#include <array>

namespace dravel {

class DisplayCodec;
class ReferenceTree;

// Shows the reference tree in place: an index's internal id is its node's pre-order number,
// texts are decoded when the view asks for them, and nothing is copied into items.
class ReferenceTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    ReferenceTreeModel(const ReferenceTree &tree, const DisplayCodec &codec,
                       std::array<QIcon, 3> images, QObject *parent = nullptr);

    QModelIndex IndexOf(int node) const;
    static int NodeOf(const QModelIndex &index);

    // Brackets a change of the whole tree; the view asks nothing in between.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const ReferenceTree &tree_;
    const DisplayCodec &codec_;
    std::array<QIcon, 3> images_;
};

} // namespace dravel
