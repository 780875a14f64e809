// dravel_datagen N out.dat: writes a synthetic data file with N verbs.
#include "datagen.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <string_view>

int main(int argc, char **argv)
{
    std::size_t verbs = 0;
    // A wrong argument count leaves this empty, so argv[1] is read only when it exists.
    const std::string_view count = argc == 3 ? argv[1] : "";
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), verbs);
    // Comparing end with the end of the text rejects trailing characters, as in "12x". Bad usage
    // exits with 2, a failed write with 1.
    if (argc != 3 || count.empty() || error != std::errc() || end != count.data() + count.size()) {
        std::fprintf(stderr, "usage: %s VERBS OUT.dat\n", argc > 0 ? argv[0] : "dravel_datagen");
        return 2;
    }
    try {
        const auto size = dravel::bench::WriteDataFile(argv[2], verbs);
        std::printf("%s: %zu verbs, %ju bytes\n", argv[2], verbs, size);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
