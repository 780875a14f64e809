#include "reftree.h"

#include "base/failure.h"

#include <stdexcept>

namespace dravel {

void ReferenceTree::Clear()
{
    nodes_ = {};
    pool_ = {};
    topLevel_ = {};
    childLists_ = {};
    parents_ = {};
}

int ReferenceTree::ChildCount(int node) const
{
    const int list = at(node).children;
    return list < 0 ? 0 : static_cast<int>(childLists_[static_cast<std::size_t>(list)].size());
}

int ReferenceTree::Child(int node, int row) const
{
    return childLists_[static_cast<std::size_t>(at(node).children)][static_cast<std::size_t>(row)];
}

int ReferenceTree::AddTopLevel(std::string_view text, int image)
{
    return Append(NoNode, text, image);
}

int ReferenceTree::AddChild(int parent, std::string_view text, int image)
{
    // Keeping every new node last in pre-order keeps a node's index equal to its position.
    int last = Count() - 1;
    while (last != NoNode && last != parent)
        last = Parent(last);
    if (parent == NoNode || last != parent)
        throw std::invalid_argument("ReferenceTree::AddChild: parent is not on the last path");
    return Append(parent, text, image);
}

int ReferenceTree::Append(int parent, std::string_view text, int image)
{
    if (Count() >= capacity_ || text.size() > UINT32_MAX ||
        (parent != NoNode && at(parent).level == UINT16_MAX))
        throw Failure("Unable to insert an item");

    Node node;
    node.textOffset = pool_.size();
    node.textLength = static_cast<std::uint32_t>(text.size());
    node.parent = parent;
    node.image = static_cast<std::uint8_t>(image);
    node.selectedImage = static_cast<std::uint8_t>(image);
    const int index = Count();
    std::vector<std::int32_t> *siblings = &topLevel_;
    if (parent != NoNode) {
        Node &p = nodes_[static_cast<std::size_t>(parent)];
        node.level = static_cast<std::uint16_t>(p.level + 1);
        if (p.children < 0) {
            p.children = static_cast<std::int32_t>(childLists_.size());
            childLists_.emplace_back();
            parents_.push_back(parent);
        }
        siblings = &childLists_[static_cast<std::size_t>(p.children)];
    }
    node.row = static_cast<std::int32_t>(siblings->size());
    siblings->push_back(index);
    pool_.append(text);
    nodes_.push_back(node);
    return index;
}

void ReferenceTree::SetAllExpanded(bool expanded)
{
    for (const std::int32_t node : parents_)
        nodes_[static_cast<std::size_t>(node)].expanded = expanded;
}

} // namespace dravel
