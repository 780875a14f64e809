#include "loader.h"

#include "datafile.h"
#include "encoding.h"
#include "linereader.h"
#include "rawlines.h"
#include "reftree.h"
#include "textparts.h"

#include "base/programfacts.h"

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

void LoadTree(ReferenceTree &tree, const std::string &path)
{
    tree.Clear();
    DataFile file(path);
    LoadTree(tree, file);
}

void LoadTree(ReferenceTree &tree, ByteSource &source)
{
    SequentialReader reader(source);
    std::string_view line;
    reader.ReadLine(line);

    const int root = tree.AddTopLevel(RootPrefix, line);

    int category = ReferenceTree::NoNode;
    while (reader.ReadLine(line) && line != EndMarker) {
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
