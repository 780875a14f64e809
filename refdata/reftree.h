#pragma once

#include "storage.h"

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace dravel {

// What a node is, by its level: the root (0), a category (1) or a verb (2 and deeper).
enum class NodeKind { Root, Category, Verb };

// The ordered tree of nodes the window shows. Nodes live in pre-order, so a node's pre-order
// index is its position and the next node in pre-order is one step away; nodes are added at the
// end of the pre-order (as the last child of the last node or of one of its ancestors), which
// is how the data file builds them.
//
// A node costs five bytes besides its text: where its text ends in the one pool of texts, and
// its level with its expanded flag. The rest follows from the pre-order: a node's parent is the
// nearest node before it one level up, and the children of a node whose children have no
// children of their own (a category's verbs) are the nodes right after it. Only the nodes that
// have children keep a record, and only those whose children are not such a run keep a list.
//
// The text of a long line (64 KiB or more of it kept) is not in the pool: it stays where the
// line was read, in the load's file image (see FileImageGap), which the raw line list then takes
// as its block, so that such a line is held once. Such a node's text in the pool is empty.
class ReferenceTree {
public:
    static constexpr int NoNode = -1;
    // The deepest level a node can have.
    static constexpr int MaxLevel = 127;

    explicit ReferenceTree(int capacity = INT_MAX) : capacity_(capacity) {}

    // Removes all nodes.
    void Clear();

    // Adds a node as the last top-level node. Throws Failure "Unable to insert an item" when
    // the tree is full.
    int AddTopLevel(std::string_view text) { return AddTopLevel(std::string_view(), text); }
    // The same with the text prefix followed by text.
    int AddTopLevel(std::string_view prefix, std::string_view text);
    // Adds a node as the last child of parent, which must be the last node or one of its
    // ancestors. Throws Failure "Unable to insert an item" when the tree is full.
    int AddChild(int parent, std::string_view text)
    {
        // Most nodes are one more leaf in a run of leaves, the parent's last child so far: that
        // takes no more than appending the text and the node.
        if (!children_.empty() && parents_.back() == parent && children_.back().list < 0 &&
            pool_.Size() == textEnds_[textEnds_.Size() - 1] &&
            Count() == parent + 1 + children_.back().count && Count() < capacity_ &&
            text.size() <= UINT32_MAX - pool_.Size() - longBytes_) {
            textEnds_.MakeRoom(1);
            meta_.MakeRoom(1);
            pool_.Append(text.data(), text.size());
            const int index = Count();
            const int level = Level(parent) + 1;
            textEnds_.PushBack(static_cast<std::uint32_t>(pool_.Size()));
            meta_.PushBack(static_cast<std::uint8_t>(level));
            lastPath_.back() = index;
            ++children_.back().count;
            return index;
        }
        return AddChildSlow(parent, text);
    }
    // Gives back the room kept for further nodes; the tree still takes more.
    void ShrinkToFit();

    // Where the long texts of the next load go: into previous, the file image of the same file
    // that a raw line list read before, whose bytes from FileImageGap up to readOnlyEnd are
    // compared with the line read and never written (an unchanged file is then held once); else
    // into a new image made when the first long text comes, with room for size bytes of file.
    void UseImage(std::shared_ptr<Storage> previous, std::size_t readOnlyEnd, std::size_t size);

    // The text of the next node, gathered in pieces as a long line is read, so that the line is
    // never held twice: appended after the last node's text. Throws Failure "Unable to insert
    // an item" when the texts would grow past the most the tree holds.
    void AppendPending(std::string_view piece);
    // The same for piece, the bytes of the file at offset at: a text whose bytes lie one after
    // the other in the file (the bytes gathered before it being at most the root's prefix, when
    // at is 0) is kept in the file image.
    void AppendPendingAt(std::string_view piece, std::uint64_t at);
    // Whether more bytes still fit in the texts.
    bool TextRoomFor(std::size_t more) const { return more <= UINT32_MAX - TextBytes(); }
    // Adds the node whose text is the one gathered, as the last top-level node or the last
    // child of parent, as AddTopLevel and AddChild do.
    int AddTopLevelPending();
    int AddChildPending(int parent);
    // Drops the text gathered, giving its memory back. While a text is being gathered, nodes
    // are added by the two calls above alone.
    void DropPending() noexcept;

    int Count() const { return static_cast<int>(meta_.Size()); }
    bool Empty() const { return meta_.Empty(); }

    std::string_view Text(int node) const
    {
        const auto i = static_cast<std::size_t>(node);
        const std::uint32_t start = i == 0 ? 0 : textEnds_[i - 1];
        if (start == textEnds_[i] && !longTexts_.empty())
            return LongTextOf(node, start);
        return {pool_.Data() + start, textEnds_[i] - start};
    }
    // The first node at node or later whose text is a long one, kept outside the pool, or
    // Count() when there is none.
    int NextLongText(int node) const;
    // Every text in the pool, back to back in pre-order: node's text runs from TextBegin(node)
    // to TextEnd(node) in it (empty for a long text). The search walks it in one pass.
    std::string_view Texts() const { return {pool_.Data(), Empty() ? 0 : TextEnd(Count() - 1)}; }
    std::size_t TextBegin(int node) const
    {
        return node == 0 ? 0 : textEnds_[static_cast<std::size_t>(node) - 1];
    }
    std::size_t TextEnd(int node) const { return textEnds_[static_cast<std::size_t>(node)]; }
    // The node whose text holds the byte at offset in Texts().
    int NodeAtText(std::size_t offset) const;
    int Level(int node) const { return meta_[static_cast<std::size_t>(node)] & LevelMask; }
    NodeKind Kind(int node) const
    {
        const int level = Level(node);
        return level == 0 ? NodeKind::Root : level == 1 ? NodeKind::Category : NodeKind::Verb;
    }
    int Parent(int node) const;
    // The node's position among its parent's children (or among the top-level nodes).
    int Row(int node) const;
    int ChildCount(int node) const { return HasChildren(node) ? ChildCountOfParent(node) : 0; }
    // Whether the node has children: its first child would come right after it.
    bool HasChildren(int node) const
    {
        const auto i = static_cast<std::size_t>(node);
        return i + 1 < meta_.Size() && (meta_[i + 1] & LevelMask) > (meta_[i] & LevelMask);
    }
    int Child(int node, int row) const;
    int TopLevelCount() const { return static_cast<int>(topLevel_.size()); }
    int TopLevel(int row) const { return topLevel_[static_cast<std::size_t>(row)]; }

    bool Expanded(int node) const { return meta_[static_cast<std::size_t>(node)] & ExpandedBit; }
    void SetExpanded(int node, bool expanded);
    // Sets the expanded flag of every node that has children.
    void SetAllExpanded(bool expanded);
    // The nodes that have children, in pre-order.
    const std::vector<std::int32_t> &ParentNodes() const { return parents_; }

    // The file image the long texts lie in (empty when none does), and where they lie in it, in
    // order: what a raw line list reading the same file into it compares instead of writing.
    const std::shared_ptr<Storage> &Image() const { return image_; }
    std::vector<std::pair<std::size_t, std::size_t>> ImageRanges() const;
    // Gives each long text in the image that overlaps [from, to) a copy of its own, so that
    // those bytes of the image may change.
    void CopyOutOfImage(std::size_t from, std::size_t to);

private:
    static constexpr std::uint8_t LevelMask = 0x7F;
    static constexpr std::uint8_t ExpandedBit = 0x80;

    // The children of a node that has some: a run right after it, or a list.
    struct Children {
        std::int32_t count = 0;
        std::int32_t list = -1; // start in lists_[level], or -1 while they are a run
    };

    // The record of parent in children_, or -1 when it has no children.
    int RecordOf(int parent) const;
    int ChildCountOfParent(int parent) const;
    int MakeRoomFor(int parent, int level, std::size_t textSize);
    int Link(int parent, int level, int record);
    int AddChildSlow(int parent, std::string_view text);
    void CheckParent(int parent) const;
    void CheckRoom(int parent, std::size_t textSize) const;
    std::size_t TextBytes() const
    {
        return pool_.Size() + longBytes_ + (pendingInImage_ ? pendingTo_ - pendingFrom_ : 0);
    }
    std::string_view LongTextOf(int node, std::uint32_t start) const;
    // Adds the node whose text is the one gathered, in the room MakeRoomFor made.
    int LinkPending(int parent, int level, int record);
    bool PutInImage(std::string_view piece, std::size_t offset);
    bool PutInThisLoadsImage(std::string_view piece, std::size_t offset);
    // Whether a long text of this tree lies in the image.
    bool TextsInImage() const;
    bool LeavePreviousImage();
    void MovePendingToPool();
    void ForgetPendingInImage() noexcept;

    // A text kept outside the pool: in the file image, or in bytes of its own.
    struct LongText {
        std::int32_t node;
        std::shared_ptr<Storage> bytes;
        std::size_t offset;
        std::size_t size;
    };
    // A text gathered goes into the image once it is this long; a shorter one stays in the pool.
    static constexpr std::size_t LongTextMin = std::size_t(64) << 10;

    int capacity_;
    PodArray<std::uint32_t> textEnds_;
    PodArray<std::uint8_t> meta_; // level, and ExpandedBit
    PodArray<char> pool_;
    std::vector<std::int32_t> topLevel_;
    std::vector<std::int32_t> parents_; // the nodes that have children, in pre-order
    std::vector<Children> children_;    // parallel to parents_
    // By level: the nodes of that level that have children, in pre-order; and the children
    // lists of that level's nodes, one after the other (only one node of a level can still
    // get children at a time, so each list grows at the end).
    std::vector<std::vector<std::int32_t>> parentsAt_;
    std::vector<std::vector<std::int32_t>> lists_;
    // The last node and its ancestors, by level.
    std::vector<std::int32_t> lastPath_;
    // Where the last lookups found their answer: a record, and a parent for the first levels.
    mutable std::size_t recordHint_ = 0;
    mutable std::array<std::size_t, 4> parentHints_{};

    std::vector<LongText> longTexts_; // in pre-order, which is their order in the image
    std::size_t longBytes_ = 0;
    std::shared_ptr<Storage> image_;
    std::size_t imageSize_ = 0;              // the room a new image is made with
    std::size_t readOnlyEnd_ = FileImageGap; // the image's bytes before this are compared
    // The text being gathered in the image, while pendingInImage_.
    bool pendingInImage_ = false;
    std::size_t pendingFrom_ = 0;
    std::size_t pendingTo_ = 0;
    // While it is gathered in the pool: whether it is a run of the file's bytes (after a prefix
    // that fits in the gap), whose place in the image would start at runFrom_.
    bool runStarted_ = false;
    bool runContiguous_ = false;
    std::size_t runFrom_ = 0;
};

} // namespace dravel
