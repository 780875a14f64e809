// Grows a small input into a data file of up to 12 MiB by repeating part of it, so that the
// readers, the tree and the search meet files and lines past every size where their arrays and
// buffers change how they work (1, 2 and 8 MiB, the 64 KiB read), and checks them as the
// small-input target does.
//
// The input: two bytes giving the file's size in steps of 192 bytes (low byte first), then a
// head, a body and a tail separated by 0xFF bytes. The file is the head, the body repeated as
// often as fits and the tail; without separators the whole rest is the body.
#include "refdata_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::size_t fileSize = (std::size_t(data[0]) | std::size_t(data[1]) << 8) * 192;
    const std::string_view rest(reinterpret_cast<const char *>(data) + 2, size - 2);
    std::string_view head, body = rest, tail;
    if (const std::size_t first = rest.find('\xff'); first != std::string_view::npos) {
        head = rest.substr(0, first);
        body = rest.substr(first + 1);
        if (const std::size_t second = body.find('\xff'); second != std::string_view::npos) {
            tail = body.substr(second + 1);
            body = body.substr(0, second);
        }
    }
    std::string file(head);
    file.reserve(std::max(fileSize, head.size() + tail.size()));
    while (!body.empty() && file.size() + tail.size() < fileSize)
        file.append(body.substr(0, fileSize - tail.size() - file.size()));
    file.append(tail);

    // Short needles from the end of the file, and the body repeated up to the longest text a
    // search takes, then the tail's first byte: a search that matches long runs and fails late.
    std::vector<std::string_view> needles;
    for (std::size_t length = 1; length <= 4 && length <= file.size(); ++length)
        needles.push_back(std::string_view(file).substr(file.size() - length));
    std::string repeated;
    while (!body.empty() && repeated.size() < 254)
        repeated.append(body.substr(0, 254 - repeated.size()));
    if (!tail.empty())
        repeated += tail.front();
    needles.push_back(repeated);

    // Pieces of up to 96 KiB put line ends on both sides of the reader's 64 KiB buffer.
    dravel::fuzz::CheckDataFile(
        file, [size](std::size_t position) { return 1 + (position * 7919 + size) % (96 * 1024); },
        needles);
    return 0;
}
