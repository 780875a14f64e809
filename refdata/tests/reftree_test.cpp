#include "base/failure.h"
#include "refdata/reftree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace dravel;

namespace {

// A tree of any shape, built node by node, against the plain record of each node's parent
// kept alongside: parents, rows, children and texts must all agree with it.
TEST(ReferenceTree, AnyShapeKeepsParentsRowsAndChildren)
{
    // The level of each node in pre-order: runs of leaves, nodes whose children have children,
    // a leaf after a subtree, and two top-level nodes.
    const int levels[] = {0, 1, 2, 2, 1, 2, 3, 3, 2, 1, 1, 2, 3, 4, 2, 0, 1, 1};
    ReferenceTree tree;
    std::vector<int> parents;
    std::vector<int> path; // the last node of each level
    for (const int level : levels) {
        const std::string text = "n" + std::to_string(parents.size());
        const int parent =
            level == 0 ? ReferenceTree::NoNode : path[static_cast<std::size_t>(level - 1)];
        const int node = level == 0 ? tree.AddTopLevel(text) : tree.AddChild(parent, text);
        ASSERT_EQ(node, static_cast<int>(parents.size()));
        parents.push_back(parent);
        path.resize(static_cast<std::size_t>(level));
        path.push_back(node);
    }

    ASSERT_EQ(tree.Count(), static_cast<int>(parents.size()));
    std::vector<int> rows(parents.size(), 0);
    std::vector<int> childCounts(parents.size(), 0);
    int topLevel = 0;
    for (std::size_t i = 0; i < parents.size(); ++i)
        rows[i] = parents[i] == ReferenceTree::NoNode
                      ? topLevel++
                      : childCounts[static_cast<std::size_t>(parents[i])]++;
    for (int node = 0; node < tree.Count(); ++node) {
        SCOPED_TRACE(node);
        const auto i = static_cast<std::size_t>(node);
        EXPECT_EQ(tree.Text(node), "n" + std::to_string(node));
        EXPECT_EQ(tree.Level(node), levels[i]);
        EXPECT_EQ(tree.Parent(node), parents[i]);
        EXPECT_EQ(tree.Row(node), rows[i]);
        EXPECT_EQ(tree.ChildCount(node), childCounts[i]);
        if (parents[i] != ReferenceTree::NoNode)
            EXPECT_EQ(tree.Child(parents[i], rows[i]), node);
        else
            EXPECT_EQ(tree.TopLevel(rows[i]), node);
    }
    EXPECT_EQ(tree.TopLevelCount(), 2);
    EXPECT_EQ(tree.ParentNodes(), (std::vector<std::int32_t>{0, 1, 4, 5, 10, 11, 12, 15}));
}

TEST(ReferenceTree, RefusesNodesItCannotTake)
{
    ReferenceTree tree;
    int node = tree.AddTopLevel("root");
    for (int level = 1; level <= ReferenceTree::MaxLevel; ++level)
        node = tree.AddChild(node, "deeper");
    const int count = tree.Count();
    EXPECT_THROW(tree.AddChild(node, "too deep"), Failure);
    EXPECT_EQ(tree.Count(), count);

    // A parent off the last path would break the pre-order.
    ReferenceTree flat;
    const int root = flat.AddTopLevel("root");
    const int first = flat.AddChild(root, "a");
    flat.AddChild(root, "b");
    EXPECT_THROW(flat.AddChild(first, "late"), Failure);
    EXPECT_EQ(flat.Count(), 3);
}

} // namespace
