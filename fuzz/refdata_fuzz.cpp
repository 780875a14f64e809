// Feeds arbitrary bytes through both readers of the data file, the tree loader, the details
// lookup, the display encoding and the search, and checks them against plain readings of the
// same rules.
#include "refdata_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    // Needles of one to four bytes taken from the input.
    std::vector<std::string_view> needles;
    for (std::size_t length = 1; length <= 4 && length <= bytes.size(); ++length)
        needles.push_back(bytes.substr(bytes.size() - length));
    // Small, varying pieces put line ends across buffer boundaries.
    dravel::fuzz::CheckDataFile(
        bytes, [size](std::size_t position) { return 1 + (position * 7 + size) % 13; }, needles);
    return 0;
}
