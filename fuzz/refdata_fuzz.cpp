// Feeds arbitrary bytes through both readers of the data file, the tree loader, the details
// lookup and the search.
#include "refdata/linereader.h"
#include "refdata/loader.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"
#include "refdata/search.h"
#include "refdata/textparts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

class FuzzSource : public dravel::ByteSource {
public:
    explicit FuzzSource(std::string_view bytes) : bytes_(bytes) {}
    std::size_t Read(char *buffer, std::size_t size) override
    {
        // Small, varying pieces put line ends across buffer boundaries.
        const std::size_t piece = 1 + (pos_ * 7 + bytes_.size()) % 13;
        const std::size_t n = std::min({size, piece, bytes_.size() - pos_});
        std::memcpy(buffer, bytes_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    void Close() override {}

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    FuzzSource source(bytes);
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
