// Feeds arbitrary bytes through both readers of the data file, the tree loader, the details
// lookup and the search.
#include "refdata/linereader.h"
#include "refdata/loader.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"
#include "refdata/search.h"
#include "refdata/textparts.h"

#include "memorysource.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    // Small, varying pieces put line ends across buffer boundaries.
    dravel::test::MemorySource source(std::string(bytes), [size](std::size_t position) {
        return 1 + (position * 7 + size) % 13;
    });
    dravel::ReferenceTree tree;
    dravel::LoadTree(tree, source);

    dravel::RawLines lines;
    lines.Assign(bytes);
    for (int i = 0; i < tree.Count(); ++i) {
        if (tree.Level(i) == 2)
            if (auto line = dravel::FindLineByName(lines, tree.Text(i))) {
                (void)dravel::UsagePart(lines.At(*line));
                (void)dravel::DescriptionPart(lines.At(*line));
            }
        if (tree.Parent(i) != dravel::ReferenceTree::NoNode &&
            tree.Child(tree.Parent(i), tree.Row(i)) != i)
            __builtin_trap();
    }
    const std::string_view needle = bytes.substr(0, std::min<std::size_t>(bytes.size(), 4));
    (void)dravel::FindNode(tree, needle, 0);
    return 0;
}
