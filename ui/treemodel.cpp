/*
 * Presents a ReferenceTree to Qt's views as a model of one column. Each valid index carries its
 * node number as internal id, so going from index to node needs no lookup, and texts, kinds and
 * row counts are read from the tree on demand.
 */
#include "treemodel.h"

#include "appresources.h"
#include "refdata/reftree.h"
#include "textcodec.h"

namespace dravel {

ReferenceTreeModel::ReferenceTreeModel(const ReferenceTree &tree, const DisplayCodec &codec,
                                       std::array<QIcon, 3> images, QObject *parent)
    : QAbstractItemModel(parent), tree_(tree), codec_(codec), images_(std::move(images))
{
}

QModelIndex ReferenceTreeModel::IndexOf(int node) const
{
    if (node < 0 || node >= tree_.Count())
        return {};
    // The row has to be the node's place under its own parent, as in index(): Qt compares row and
    // id, and two indexes of one node must be equal.
    return createIndex(tree_.Row(node), 0, static_cast<quintptr>(node));
}

int ReferenceTreeModel::NodeOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<int>(index.internalId()) : ReferenceTree::NoNode;
}

QModelIndex ReferenceTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Checked before the tree is asked, so Child() and TopLevel() only get rows that exist: of 6
    // top-level nodes, row 6 gives an invalid index.
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    const int node = parent.isValid() ? tree_.Child(NodeOf(parent), row) : tree_.TopLevel(row);
    return createIndex(row, 0, static_cast<quintptr>(node));
}

QModelIndex ReferenceTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    // A parent number outside the tree's range becomes the invalid index, Qt's sign for a
    // top-level item.
    return IndexOf(tree_.Parent(NodeOf(child)));
}

int ReferenceTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return tree_.TopLevelCount();
    return parent.column() == 0 ? tree_.ChildCount(NodeOf(parent)) : 0;
}

int ReferenceTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool ReferenceTreeModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return tree_.TopLevelCount() > 0;
    return parent.column() == 0 && tree_.HasChildren(NodeOf(parent));
}

QVariant ReferenceTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int node = NodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
        // A Windows-1252 text of 5000 bytes shows as 1000 characters and an ellipsis.
        return codec_.DecodeLine(tree_.Text(node));
    case Qt::ToolTipRole:
        return codec_.DecodeTip(tree_.Text(node));
    case Qt::DecorationRole: {
        // The array access is unchecked, so ImageIndexOf() must stay within 0 to 2.
        return images_[static_cast<std::size_t>(ImageIndexOf(tree_.Kind(node)))];
    }
    default:
        return {};
    }
}

Qt::ItemFlags ReferenceTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Telling the view which items never have children spares it a persistent index per verb
    // in Expand All, which makes Expand All, Collapse All and the next reload several times faster.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!tree_.HasChildren(NodeOf(index)))
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

} // namespace dravel
