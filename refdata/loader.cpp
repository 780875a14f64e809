#include "loader.h"

#include "linereader.h"
#include "rawlines.h"
#include "reftree.h"
#include "textparts.h"

namespace dravel {

namespace {

constexpr std::string_view RootPrefix = "Dravel File v";
constexpr std::string_view EndMarker = "EOF";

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
    std::string line;
    reader.ReadLine(line);

    std::string rootText(RootPrefix);
    rootText += line;
    const int root = tree.AddTopLevel(rootText, RootImage);

    int category = ReferenceTree::NoNode;
    while (reader.ReadLine(line) && line != EndMarker) {
        if (line.empty())
            continue;
        if (line.front() == '.') {
            category = tree.AddChild(root, RemoveAll('.', line), CategoryImage);
            continue;
        }
        if (category == ReferenceTree::NoNode)
            category = tree.AddChild(root, std::string_view(), CategoryImage);
        tree.AddChild(category, NamePart(line), VerbImage);
    }

    source.Close();
    tree.SetExpanded(root, true);
}

void ReloadData(ReferenceTree &tree, RawLines &lines, const std::string &path)
{
    LoadTree(tree, path);
    ReloadRawLines(lines, path);
}

} // namespace dravel
