#include "reftree.h"

#include "base/failure.h"

#include <algorithm>
#include <cstring>

namespace dravel {

void ReferenceTree::Clear()
{
    textEnds_.Clear();
    meta_.Clear();
    pool_.Clear();
    topLevel_ = {};
    parents_ = {};
    children_ = {};
    parentsAt_ = {};
    lists_ = {};
    lastPath_ = {};
    longTexts_ = {};
    longBytes_ = 0;
    image_.reset();
    imageSize_ = 0;
    readOnlyEnd_ = FileImageGap;
    pendingInImage_ = false;
    runStarted_ = false;
}

void ReferenceTree::ShrinkToFit()
{
    textEnds_.ShrinkToFit();
    meta_.ShrinkToFit();
    pool_.ShrinkToFit();
    // An image no text lies in is given back.
    if (image_ && !TextsInImage())
        image_.reset();
}

int ReferenceTree::NodeAtText(std::size_t offset) const
{
    // The first node whose text ends after offset; a node with an empty text holds no byte.
    const std::uint32_t *ends = textEnds_.Data();
    const std::uint32_t *found = std::upper_bound(ends, ends + textEnds_.Size(), offset);
    return static_cast<int>(found - ends);
}

int ReferenceTree::RecordOf(int parent) const
{
    // A view asks about one node after another: the last answer is often the next one.
    if (recordHint_ < parents_.size() && parents_[recordHint_] == parent)
        return static_cast<int>(recordHint_);
    const auto it = std::lower_bound(parents_.begin(), parents_.end(), parent);
    if (it == parents_.end() || *it != parent)
        return -1;
    recordHint_ = static_cast<std::size_t>(it - parents_.begin());
    return static_cast<int>(recordHint_);
}

int ReferenceTree::Parent(int node) const
{
    const int level = Level(node);
    if (level == 0)
        return NoNode;
    // The nearest node before this one a level up; it has children, this one among them.
    const auto up = static_cast<std::size_t>(level - 1);
    const std::vector<std::int32_t> &candidates = parentsAt_[up];
    std::size_t *const hint = up < parentHints_.size() ? &parentHints_[up] : nullptr;
    if (hint && *hint < candidates.size() && candidates[*hint] < node &&
        (*hint + 1 == candidates.size() || candidates[*hint + 1] > node))
        return candidates[*hint];
    const auto it = std::upper_bound(candidates.begin(), candidates.end(), node) - 1;
    if (hint)
        *hint = static_cast<std::size_t>(it - candidates.begin());
    return *it;
}

int ReferenceTree::Row(int node) const
{
    const int parent = Parent(node);
    if (parent == NoNode)
        return static_cast<int>(std::lower_bound(topLevel_.begin(), topLevel_.end(), node) -
                                topLevel_.begin());
    const Children &c = children_[static_cast<std::size_t>(RecordOf(parent))];
    if (c.list < 0)
        return node - parent - 1;
    const auto &list = lists_[static_cast<std::size_t>(Level(parent))];
    const auto first = list.begin() + c.list;
    return static_cast<int>(std::lower_bound(first, first + c.count, node) - first);
}

int ReferenceTree::ChildCountOfParent(int parent) const
{
    return children_[static_cast<std::size_t>(RecordOf(parent))].count;
}

int ReferenceTree::Child(int node, int row) const
{
    const Children &c = children_[static_cast<std::size_t>(RecordOf(node))];
    if (c.list < 0)
        return node + 1 + row;
    return lists_[static_cast<std::size_t>(Level(node))][static_cast<std::size_t>(c.list + row)];
}

void ReferenceTree::SetExpanded(int node, bool expanded)
{
    std::uint8_t &meta = meta_[static_cast<std::size_t>(node)];
    meta = static_cast<std::uint8_t>(expanded ? meta | ExpandedBit : meta & LevelMask);
}

void ReferenceTree::SetAllExpanded(bool expanded)
{
    for (const std::int32_t node : parents_)
        SetExpanded(node, expanded);
}

void ReferenceTree::UseImage(std::shared_ptr<Storage> previous, std::size_t readOnlyEnd,
                             std::size_t size)
{
    image_ = std::move(previous);
    imageSize_ = size;
    readOnlyEnd_ = image_ ? std::max(readOnlyEnd, FileImageGap) : FileImageGap;
}

void ReferenceTree::AppendPending(std::string_view piece)
{
    if (pendingInImage_) {
        MovePendingToPool();
        runContiguous_ = false;
    }
    if (piece.size() > UINT32_MAX - TextBytes())
        throw Failure("Unable to insert an item");
    pool_.Append(piece.data(), piece.size());
    // Bytes gathered before the file's are a prefix; after them, the text is no run of them.
    if (runStarted_)
        runContiguous_ = false;
}

void ReferenceTree::AppendPendingAt(std::string_view piece, std::uint64_t at)
{
    if (piece.empty())
        return;
    if (at > static_cast<std::size_t>(-1) / 2)
        return AppendPending(piece);
    if (piece.size() > UINT32_MAX - TextBytes())
        throw Failure("Unable to insert an item");
    const std::size_t offset = FileImageGap + static_cast<std::size_t>(at);
    if (pendingInImage_) {
        if (offset == pendingTo_ && PutInThisLoadsImage(piece, offset)) {
            pendingTo_ = offset + piece.size();
            return;
        }
        return AppendPending(piece);
    }
    // The text is gathered in the pool until it is long: a short one never touches the image.
    const std::size_t inPool = pool_.Size() - Texts().size();
    if (!runStarted_) {
        // The prefix gathered before the file's first byte goes right before it, in the gap.
        runStarted_ = true;
        runContiguous_ = inPool == 0 || (at == 0 && inPool <= FileImageGap);
        runFrom_ = offset - inPool;
    } else if (runContiguous_ && offset != runFrom_ + inPool) {
        runContiguous_ = false;
    }
    pool_.Append(piece.data(), piece.size());
    const std::size_t size = inPool + piece.size();
    if (runContiguous_ && size >= LongTextMin) {
        const std::string_view run(pool_.Data() + Texts().size(), size);
        if (PutInThisLoadsImage(run, runFrom_)) {
            pool_.Truncate(Texts().size());
            pendingInImage_ = true;
            pendingFrom_ = runFrom_;
            pendingTo_ = runFrom_ + size;
        } else {
            runContiguous_ = false;
        }
    }
}

// Puts piece at offset in the image: written where the image is the tree's own (the gap, and
// past readOnlyEnd_), compared where it holds another's bytes. False when they differ there.
bool ReferenceTree::PutInImage(std::string_view piece, std::size_t offset)
{
    const std::size_t end = offset + piece.size();
    if (!image_) {
        image_ = std::make_shared<Storage>();
        image_->AllocateAligned(std::max(end, FileImageGap + imageSize_));
        readOnlyEnd_ = FileImageGap;
    }
    if (end > image_->Capacity()) {
        const std::size_t capacity = image_->Capacity();
        image_->Resize(std::max(end, capacity + capacity / 2));
    }
    char *const bytes = image_->Data();
    const std::size_t compareFrom = std::clamp(FileImageGap, offset, end);
    const std::size_t compareTo = std::clamp(readOnlyEnd_, compareFrom, end);
    if (std::memcmp(bytes + compareFrom, piece.data() + (compareFrom - offset),
                    compareTo - compareFrom) != 0)
        return false;
    std::memcpy(bytes + offset, piece.data(), compareFrom - offset);
    // Bytes the image holds already are not written again: the pages of a mapped image that
    // were never written read as zeros without taking memory, and so a sparse file's hole
    // costs none.
    const std::string_view rest = piece.substr(compareTo - offset);
    if (!image_->Mapped() || std::memcmp(bytes + compareTo, rest.data(), rest.size()) != 0)
        std::memcpy(bytes + compareTo, rest.data(), rest.size());
    return true;
}

// Puts piece at offset in the image, or, where the last load's image holds other bytes there,
// in an image of this load's own while that can still be made.
bool ReferenceTree::PutInThisLoadsImage(std::string_view piece, std::size_t offset)
{
    return PutInImage(piece, offset) || (LeavePreviousImage() && PutInImage(piece, offset));
}

bool ReferenceTree::TextsInImage() const
{
    return std::any_of(longTexts_.begin(), longTexts_.end(),
                       [&](const LongText &t) { return t.bytes == image_; });
}

// The file differs from the last load's image that the texts are compared with: while no text
// of this load lies in it, the load goes on in an image of its own, so that the raw lines read
// next can take it (the last load's lines keep theirs until then). False when one does.
bool ReferenceTree::LeavePreviousImage()
{
    if (!image_ || readOnlyEnd_ == FileImageGap || TextsInImage())
        return false;
    auto own = std::make_shared<Storage>();
    own->AllocateAligned(std::max(pendingInImage_ ? pendingTo_ : 0, FileImageGap + imageSize_));
    if (pendingInImage_)
        std::memcpy(own->Data() + pendingFrom_, image_->Data() + pendingFrom_,
                    pendingTo_ - pendingFrom_);
    image_ = std::move(own);
    readOnlyEnd_ = FileImageGap;
    return true;
}

// The text gathered in the image goes on in the pool: its bytes do not lie one after the
// other in the file, or differ from the image's.
void ReferenceTree::MovePendingToPool()
{
    pool_.Append(image_->Data() + pendingFrom_, pendingTo_ - pendingFrom_);
    ForgetPendingInImage();
}

void ReferenceTree::ForgetPendingInImage() noexcept
{
    if (!pendingInImage_)
        return;
    pendingInImage_ = false;
    const std::size_t from = std::max(pendingFrom_, readOnlyEnd_);
    if (from < pendingTo_)
        image_->Discard(from, pendingTo_);
}

int ReferenceTree::AddTopLevelPending()
{
    CheckRoom(NoNode, 0);
    const int record = MakeRoomFor(NoNode, 0, 0);
    return LinkPending(NoNode, 0, record);
}

int ReferenceTree::AddChildPending(int parent)
{
    CheckParent(parent);
    CheckRoom(parent, 0);
    const int level = Level(parent) + 1;
    const int record = MakeRoomFor(parent, level, 0);
    return LinkPending(parent, level, record);
}

int ReferenceTree::LinkPending(int parent, int level, int record)
{
    runStarted_ = false;
    if (!pendingInImage_)
        return Link(parent, level, record);
    const std::size_t size = pendingTo_ - pendingFrom_;
    if (size < LongTextMin) {
        pool_.MakeRoom(size);
        MovePendingToPool();
        return Link(parent, level, record);
    }
    if (longTexts_.size() == longTexts_.capacity())
        longTexts_.reserve(longTexts_.size() + longTexts_.size() / 2 + 4);
    const int node = Link(parent, level, record);
    longTexts_.push_back({node, image_, pendingFrom_, size});
    longBytes_ += size;
    pendingInImage_ = false;
    return node;
}

void ReferenceTree::DropPending() noexcept
{
    runStarted_ = false;
    pool_.Truncate(Texts().size());
    pool_.DiscardPast();
    ForgetPendingInImage();
}

std::string_view ReferenceTree::LongTextOf(int node, std::uint32_t start) const
{
    const auto it = std::lower_bound(longTexts_.begin(), longTexts_.end(), node,
                                     [](const LongText &t, int n) { return t.node < n; });
    if (it == longTexts_.end() || it->node != node)
        return {pool_.Data() + start, 0};
    return {it->bytes->Data() + it->offset, it->size};
}

int ReferenceTree::NextLongText(int node) const
{
    const auto it = std::lower_bound(longTexts_.begin(), longTexts_.end(), node,
                                     [](const LongText &t, int n) { return t.node < n; });
    return it == longTexts_.end() ? Count() : it->node;
}

std::vector<std::pair<std::size_t, std::size_t>> ReferenceTree::ImageRanges() const
{
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (const LongText &t : longTexts_)
        if (t.bytes == image_)
            ranges.emplace_back(t.offset, t.offset + t.size);
    return ranges;
}

void ReferenceTree::CopyOutOfImage(std::size_t from, std::size_t to)
{
    for (LongText &t : longTexts_) {
        if (t.bytes != image_ || t.offset >= to || t.offset + t.size <= from)
            continue;
        auto own = std::make_shared<Storage>();
        own->Resize(t.size);
        std::memcpy(own->Data(), image_->Data() + t.offset, t.size);
        t.bytes = std::move(own);
        t.offset = 0;
    }
}

int ReferenceTree::AddTopLevel(std::string_view prefix, std::string_view text)
{
    if (text.size() > UINT32_MAX - prefix.size())
        throw Failure("Unable to insert an item");
    const std::size_t size = prefix.size() + text.size();
    CheckRoom(NoNode, size);
    const int record = MakeRoomFor(NoNode, 0, size);
    pool_.Append(prefix.data(), prefix.size());
    pool_.Append(text.data(), text.size());
    return Link(NoNode, 0, record);
}

int ReferenceTree::AddChildSlow(int parent, std::string_view text)
{
    CheckParent(parent);
    CheckRoom(parent, text.size());
    const int level = Level(parent) + 1;
    const int record = MakeRoomFor(parent, level, text.size());
    pool_.Append(text.data(), text.size());
    return Link(parent, level, record);
}

void ReferenceTree::CheckParent(int parent) const
{
    // Keeping every new node last in pre-order keeps a node's index equal to its position.
    const bool onLastPath = parent >= 0 && parent < Count() &&
                            static_cast<std::size_t>(Level(parent)) < lastPath_.size() &&
                            lastPath_[static_cast<std::size_t>(Level(parent))] == parent;
    if (!onLastPath)
        throw Failure("Unable to insert an item");
}

void ReferenceTree::CheckRoom(int parent, std::size_t textSize) const
{
    if (Count() >= capacity_ || textSize > UINT32_MAX - TextBytes() ||
        (parent != NoNode && Level(parent) >= MaxLevel))
        throw Failure("Unable to insert an item");
}

namespace {

// Room for one more value, growing by half at least.
template <typename Vector> void RoomForOne(Vector &v)
{
    if (v.size() == v.capacity())
        v.reserve(v.size() + v.size() / 2 + 8);
}

} // namespace

// Makes room for one more node with a text of textSize bytes, so that adding it can no longer
// fail; the tree itself does not change. Returns parent's record, or -1 when it has none yet.
int ReferenceTree::MakeRoomFor(int parent, int level, std::size_t textSize)
{
    const int index = Count();
    pool_.MakeRoom(textSize);
    textEnds_.MakeRoom(1);
    meta_.MakeRoom(1);
    if (lastPath_.capacity() < MaxLevel + 1)
        lastPath_.reserve(MaxLevel + 1);
    if (parent == NoNode) {
        RoomForOne(topLevel_);
        return -1;
    }
    // The parent is on the last path, so it is the last node that got children or one of its
    // ancestors.
    const auto parentLevel = static_cast<std::size_t>(level - 1);
    // The records are in pre-order: a parent after the last one that has children has none yet.
    const int record = parents_.empty() || parents_.back() < parent ? -1
                       : parents_.back() == parent ? static_cast<int>(parents_.size()) - 1
                                                   : RecordOf(parent);
    if (parentsAt_.size() <= parentLevel)
        parentsAt_.resize(parentLevel + 1);
    if (lists_.size() <= parentLevel)
        lists_.resize(parentLevel + 1);
    if (record < 0) {
        RoomForOne(parents_);
        RoomForOne(children_);
        RoomForOne(parentsAt_[parentLevel]);
    }
    const Children c = record < 0 ? Children{} : children_[static_cast<std::size_t>(record)];
    auto &list = lists_[parentLevel];
    if (c.list < 0 && index != parent + 1 + c.count)
        list.reserve(list.size() + static_cast<std::size_t>(c.count) + list.size() / 2 + 8);
    else if (c.list >= 0)
        RoomForOne(list);
    return record;
}

// Adds the node whose text the pool ends with, in the room MakeRoomFor made.
int ReferenceTree::Link(int parent, int level, int record)
{
    const int index = Count();
    if (parent == NoNode) {
        topLevel_.push_back(index);
    } else {
        const auto parentLevel = static_cast<std::size_t>(level - 1);
        if (record < 0) {
            // A node gets its first child while it is the last node, so the records stay in
            // pre-order.
            parents_.push_back(parent);
            children_.emplace_back();
            parentsAt_[parentLevel].push_back(parent);
            record = static_cast<int>(children_.size()) - 1;
        }
        Children &c = children_[static_cast<std::size_t>(record)];
        auto &list = lists_[parentLevel];
        if (c.list < 0 && index != parent + 1 + c.count) {
            // A child has children of its own: the children are no longer a run.
            c.list = static_cast<std::int32_t>(list.size());
            for (int k = 0; k < c.count; ++k)
                list.push_back(parent + 1 + k);
        }
        if (c.list >= 0)
            list.push_back(index);
        ++c.count;
    }
    lastPath_.resize(static_cast<std::size_t>(level));
    lastPath_.push_back(index);
    textEnds_.PushBack(static_cast<std::uint32_t>(pool_.Size()));
    meta_.PushBack(static_cast<std::uint8_t>(level));
    return index;
}

} // namespace dravel
