#include "loader.h"

#include "datafile.h"
#include "encoding.h"
#include "linereader.h"
#include "rawlines.h"
#include "reftree.h"
#include "textparts.h"

#include "base/failure.h"
#include "base/programfacts.h"

#include <algorithm>

namespace dravel {

namespace {

// The root's text is this followed by the header line.
const std::string RootPrefix = std::string(ApplicationName) + " File v";
constexpr std::string_view EndMarker = "EOF";

bool TreeTextsAreUtf8(const ReferenceTree &tree)
{
    for (int i = 0; i < tree.Count(); ++i)
        if (!IsValidUtf8(tree.Text(i)))
            return false;
    return true;
}

} // namespace

namespace {

void LoadTreeInto(ReferenceTree &tree, const std::string &path, const RawLines *previous)
{
    tree.Clear();
    DataFile file(path);
    // The room a new file image is made with: the file's size, when the address space can
    // hold it (else the image grows as the long texts come).
    std::size_t size = 0;
    try {
        size = file.Size();
    } catch (const std::bad_alloc &) {
    }
    // The last load's image is shared only while no other tree keeps texts in it: the tree
    // writes in the parts the lines do not read.
    if (previous && previous->Image().use_count() == 1)
        tree.UseImage(previous->Image(), previous->ImageTextEnd(), size);
    else
        tree.UseImage(nullptr, 0, size);
    LoadTree(tree, file);
}

} // namespace

void LoadTree(ReferenceTree &tree, const std::string &path)
{
    LoadTreeInto(tree, path, nullptr);
}

void LoadTree(ReferenceTree &tree, const std::string &path, const RawLines &previous)
{
    LoadTreeInto(tree, path, &previous);
}

SharedImage ImageOf(ReferenceTree &tree)
{
    return {tree.Image(), tree.ImageRanges(),
            [&tree](std::size_t from, std::size_t to) { tree.CopyOutOfImage(from, to); }};
}

void ReloadRawLines(RawLines &lines, const std::string &path, ReferenceTree &tree)
{
    SharedImage share = ImageOf(tree);
    ReloadRawLines(lines, path, &share);
}

namespace {

// A line that spans reads of the file (a long one), taken as its parts arrive: what the tree
// keeps of it goes straight into the tree's texts, so that not even a line of gigabytes is held
// twice. The first few bytes wait, as "EOF" has to be told from a longer line first.
class LongLine final : public LinePieces {
public:
    LongLine(ReferenceTree &tree, int &root, int &category)
        : tree_(tree), root_(root), category_(category)
    {
    }

    // Starts the next line: the header line, or one after it.
    void Start(bool header)
    {
        header_ = header;
        length_ = 0;
        beforeParen_ = true;
        nameTooLong_ = false;
        inDots_ = true;
    }

    void Piece(std::string_view piece, std::uint64_t at) override
    {
        if (length_ == 0)
            start_ = at;
        if (length_ < sizeof head_) {
            const std::size_t n = std::min(piece.size(), sizeof head_ - length_);
            std::copy_n(piece.data(), n, head_ + length_);
            length_ += n;
            piece.remove_prefix(n);
            at += n;
            if (length_ < sizeof head_)
                return;
            Begin();
        }
        length_ += piece.size();
        Take(piece, at);
    }

    // Whether the line was long enough to go into the tree's texts; else it is Short().
    bool Long() const { return length_ >= sizeof head_; }
    std::string_view Short() const { return {head_, length_}; }

    // Adds the node of a long line, whose text has been gathered.
    void Finish()
    {
        if (header_) {
            root_ = tree_.AddTopLevelPending();
        } else if (head_[0] == '.') {
            category_ = tree_.AddChildPending(root_);
        } else if (!beforeParen_) {
            if (nameTooLong_)
                throw Failure("Unable to insert an item");
            tree_.AddChildPending(category_);
        } else {
            // No "(": the name part is empty.
            tree_.DropPending();
            tree_.AddChild(category_, std::string_view());
        }
    }

private:
    // The line is longer than "EOF": what it is decides what is kept of it.
    void Begin()
    {
        if (header_) {
            tree_.AppendPending(RootPrefix);
        } else if (head_[0] != '.' && category_ == ReferenceTree::NoNode) {
            category_ = tree_.AddChild(root_, std::string_view());
        }
        Take({head_, sizeof head_}, start_);
    }

    // Takes piece, the bytes of the file at offset at. What is kept of the line goes into the
    // tree's file image where it is a run of the file's bytes, else into its pool.
    void Take(std::string_view piece, std::uint64_t at)
    {
        if (header_) {
            tree_.AppendPendingAt(piece, at);
        } else if (head_[0] == '.') {
            if (inDots_) {
                // The dots the name starts with are left out, not cut out.
                const std::size_t dots = std::min(piece.find_first_not_of('.'), piece.size());
                piece.remove_prefix(dots);
                at += dots;
                inDots_ = piece.empty();
            }
            if (piece.find('.') == std::string_view::npos)
                tree_.AppendPendingAt(piece, at);
            else
                tree_.AppendPending(RemoveAll('.', piece));
        } else if (beforeParen_) {
            // The name part ends at the first "(". Without one it is empty, so a name too long
            // for the tree fails only once a "(" comes; until then it is looked for, not kept.
            const std::size_t paren = piece.find('(');
            const std::string_view name = piece.substr(0, paren);
            if (!nameTooLong_ && tree_.TextRoomFor(name.size())) {
                tree_.AppendPendingAt(name, at);
            } else if (!nameTooLong_) {
                tree_.DropPending();
                nameTooLong_ = true;
            }
            beforeParen_ = paren == std::string_view::npos;
        }
    }

    ReferenceTree &tree_;
    int &root_;
    int &category_;
    bool header_ = true;
    char head_[4] = {};
    std::size_t length_ = 0;
    std::uint64_t start_ = 0; // where the line starts in the file
    bool beforeParen_ = true;
    bool nameTooLong_ = false;
    bool inDots_ = true; // a category's line, in the dots its name starts with
};

// Drops what a long line left gathered when the load ends before its node was added.
struct DropPendingText {
    ReferenceTree &tree;
    ~DropPendingText() { tree.DropPending(); }
};

} // namespace

void LoadTree(ReferenceTree &tree, ByteSource &source)
{
    SequentialReader reader(source);
    const DropPendingText dropPending{tree};
    int root = ReferenceTree::NoNode;
    int category = ReferenceTree::NoNode;
    LongLine longLine(tree, root, category);
    std::string_view line;
    bool pieced = false;

    longLine.Start(true);
    reader.ReadLine(line, longLine, pieced);
    if (pieced && longLine.Long())
        longLine.Finish();
    else
        root = tree.AddTopLevel(RootPrefix, pieced ? longLine.Short() : line);

    for (;;) {
        longLine.Start(false);
        if (!reader.ReadLine(line, longLine, pieced))
            break;
        if (pieced && longLine.Long()) {
            longLine.Finish();
            continue;
        }
        if (pieced)
            line = longLine.Short();
        if (line == EndMarker)
            break;
        if (line.empty())
            continue;
        if (line.front() == '.') {
            category = tree.AddChild(root, RemoveAll('.', line));
            continue;
        }
        if (category == ReferenceTree::NoNode)
            category = tree.AddChild(root, std::string_view());
        tree.AddChild(category, NamePart(line));
    }

    source.Close();
    tree.ShrinkToFit();
    tree.SetExpanded(root, true);
}

bool ShownTextsAreUtf8(const ReferenceTree &tree, const RawLines &lines)
{
    // Without a NUL the raw lines hold the whole file, and every text of the tree is a piece of
    // it cut at ASCII bytes, less some "." bytes, so it is UTF-8 when the file is. Past a NUL the
    // tree's reader reads on: its texts are checked themselves.
    return lines.IsUtf8() && (!lines.StoppedAtNul() || TreeTextsAreUtf8(tree));
}

bool ReloadShowsUtf8(const ReferenceTree &tree, const RawLines &lines, bool linesRead)
{
    return linesRead ? ShownTextsAreUtf8(tree, lines) : !tree.Empty() && TreeTextsAreUtf8(tree);
}

} // namespace dravel
