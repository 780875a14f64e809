#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dravel {

// Image kinds of the nodes, indexes into the window's image list.
enum NodeImage : int { CategoryImage = 0, VerbImage = 1, RootImage = 2 };

// The ordered tree of nodes the window shows. Nodes live in one array in pre-order, so a
// node's pre-order index is its position and the next node in pre-order is one step away;
// nodes are added at the end of the pre-order (as the last child of the last node or of one
// of its ancestors), which is how the data file builds them. Texts are bytes, kept in one pool.
class ReferenceTree {
public:
    static constexpr int NoNode = -1;

    explicit ReferenceTree(int capacity = INT_MAX) : capacity_(capacity) {}

    // Removes all nodes.
    void Clear();

    // Adds a node as the last top-level node. Throws Failure "Unable to insert an item" when
    // the tree is full.
    int AddTopLevel(std::string_view text, int image);
    // Adds a node as the last child of parent, which must be the last node or one of its
    // ancestors. Throws Failure "Unable to insert an item" when the tree is full.
    int AddChild(int parent, std::string_view text, int image);

    int Count() const { return static_cast<int>(nodes_.size()); }
    bool Empty() const { return nodes_.empty(); }

    std::string_view Text(int node) const
    {
        const Node &n = nodes_[static_cast<std::size_t>(node)];
        return {pool_.data() + n.textOffset, n.textLength};
    }
    int Image(int node) const { return at(node).image; }
    int SelectedImage(int node) const { return at(node).selectedImage; }
    int Level(int node) const { return at(node).level; }
    int Parent(int node) const { return at(node).parent; }
    // The node's position among its parent's children (or among the top-level nodes).
    int Row(int node) const { return at(node).row; }
    int ChildCount(int node) const;
    int Child(int node, int row) const;
    int TopLevelCount() const { return static_cast<int>(topLevel_.size()); }
    int TopLevel(int row) const { return topLevel_[static_cast<std::size_t>(row)]; }
    // The node after node in pre-order, or NoNode after the last one.
    int Next(int node) const { return node + 1 < Count() ? node + 1 : NoNode; }

    bool Expanded(int node) const { return at(node).expanded; }
    void SetExpanded(int node, bool expanded) { nodes_[static_cast<std::size_t>(node)].expanded = expanded; }
    // Sets the expanded flag of every node that has children.
    void SetAllExpanded(bool expanded);
    // The nodes that have children, in pre-order.
    const std::vector<std::int32_t> &ParentNodes() const { return parents_; }

private:
    struct Node {
        std::size_t textOffset = 0;
        std::uint32_t textLength = 0;
        std::int32_t parent = NoNode;
        std::int32_t row = 0;
        std::int32_t children = -1; // index into childLists_, -1 while the node has none
        std::uint16_t level = 0;
        std::uint8_t image = 0;
        std::uint8_t selectedImage = 0;
        bool expanded = false;
    };

    const Node &at(int node) const { return nodes_[static_cast<std::size_t>(node)]; }
    int Append(int parent, std::string_view text, int image);

    int capacity_;
    std::vector<Node> nodes_;
    std::string pool_;
    std::vector<std::int32_t> topLevel_;
    std::vector<std::vector<std::int32_t>> childLists_;
    std::vector<std::int32_t> parents_; // the owner of each child list
};

} // namespace dravel
