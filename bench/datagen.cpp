/*
 * Builds a synthetic data file in memory and writes it out in blocks of about a megabyte.
 * WriteDataFile emits a header line, then a category line before each group of verbs, and takes
 * each name from VerbName. The content depends only on the verb count, so equal counts give
 * identical files.
 */
#include "datagen.h"

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace dravel::bench {

namespace {

constexpr std::array<std::string_view, 16> Actions = {
    "get",  "set",  "find",  "make",   "open", "read", "write", "close",
    "load", "save", "parse", "format", "scan", "copy", "move",  "test"};
constexpr std::array<std::string_view, 16> Objects = {
    "Buffer", "Window", "Record", "String", "Handle", "Folder", "Stream", "Socket",
    "Cursor", "Bitmap", "Region", "Thread", "Timer",  "Device", "Table",  "Value"};
constexpr std::array<std::string_view, 4> Arguments = {
    "(int handle)", "(const char *text, int length)", "(void *data, size_t size, int flags)",
    "(double x, double y)"};
constexpr std::string_view Filler =
    " It is one of the synthetic verbs Dravel's benchmarks load, search and look up, "
    "with a description long enough to fill its line.";

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

} // namespace

// The action changes with every index and the object with every sixteenth, so 17 gives
// "setWindow0000017". The words repeat after 256 verbs; the number keeps names unique.
std::string VerbName(std::size_t index)
{
    char digits[24];
    std::snprintf(digits, sizeof digits, "%07zu", index);
    std::string name(Actions[index % Actions.size()]);
    name += Objects[(index / Actions.size()) % Objects.size()];
    name += digits;
    return name;
}

std::uintmax_t WriteDataFile(const std::string &path, std::size_t verbs)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw std::runtime_error("Cannot create " + path);
    std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 20);

    std::string text = "2.0 Synthetic\r\n";
    std::uintmax_t size = 0;
    // Text collects until it reaches 1 MiB unless always is set; size grows only after a complete
    // write.
    const auto flush = [&](bool always) {
        if (!always && text.size() < (1 << 20))
            return;
        if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size())
            throw std::runtime_error("Cannot write " + path);
        size += text.size();
        text.clear();
    };

    for (std::size_t i = 0; i < verbs; ++i) {
        if (i % VerbsPerCategory == 0) {
            char category[32];
            std::snprintf(category, sizeof category, ".Category %04zu\r\n",
                          i / VerbsPerCategory + 1);
            text += category;
        }
        const std::size_t start = text.size();
        text += VerbName(i);
        text += Arguments[i % Arguments.size()];
        text += "|Verb ";
        text += std::to_string(i);
        text += '.';
        const std::size_t used = text.size() - start;
        // Two bytes stay reserved for CR LF. Verb 0 uses 36 bytes, so 42 of filler bring its line
        // to 80.
        if (used + 2 < LineLength)
            text += Filler.substr(0, LineLength - 2 - used);
        text += "\r\n";
        flush(false);
    }
    text += "EOF\r\n";
    flush(true);
    // The deleter discards fclose's result, so buffered data is forced out here, where a failure
    // can still throw.
    if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
        throw std::runtime_error("Cannot write " + path);
    return size;
}

} // namespace dravel::bench
