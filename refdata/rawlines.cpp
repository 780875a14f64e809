#include "rawlines.h"

#include "base/failure.h"
#include "linereader.h"

#include <cstring>

namespace dravel {

void RawLines::Clear()
{
    lines_.clear();
    lines_.shrink_to_fit();
    bytes_.reset();
    textSize_ = 0;
}

void RawLines::Assign(std::unique_ptr<char[]> bytes, std::size_t size)
{
    Clear();
    bytes_ = std::move(bytes);
    const char *const begin = bytes_.get();
    const char *nul = size ? static_cast<const char *>(std::memchr(begin, '\0', size)) : nullptr;
    const char *const end = nul ? nul : begin + size;
    textSize_ = static_cast<std::size_t>(end - begin);

    // The nearest CR and the nearest LF are each found with memchr and kept until passed, so
    // the block is scanned once for each of the two bytes.
    const auto find = [end](const char *from, char c) {
        const void *hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return hit ? static_cast<const char *>(hit) : end;
    };
    lines_.reserve(textSize_ / 48 + 16);
    const char *p = begin;
    const char *cr = p < end ? find(p, '\r') : end;
    const char *lf = p < end ? find(p, '\n') : end;
    while (p < end) {
        const char *q = cr < lf ? cr : lf;
        lines_.emplace_back(p, static_cast<std::size_t>(q - p));
        if (q < end && *q == '\r')
            ++q;
        if (q < end && *q == '\n')
            ++q;
        p = q;
        if (cr < p)
            cr = p < end ? find(p, '\r') : end;
        if (lf < p)
            lf = p < end ? find(p, '\n') : end;
    }
    if (lines_.capacity() - lines_.size() > lines_.size() / 8)
        lines_.shrink_to_fit();
}

void RawLines::Assign(std::string_view bytes)
{
    auto block = std::make_unique_for_overwrite<char[]>(bytes.size());
    std::memcpy(block.get(), bytes.data(), bytes.size());
    Assign(std::move(block), bytes.size());
}

void ReloadRawLines(RawLines &lines, const std::string &path)
{
    lines.Clear();
    DataFile file(path, "Cannot open file " + path);
    // Read as many bytes as the file held at opening; a file that shrinks meanwhile gives less.
    const std::size_t size = file.Size();
    auto block = std::make_unique_for_overwrite<char[]>(size);
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n = file.Read(block.get() + got, size - got);
        if (n == 0)
            break;
        got += n;
    }
    file.Close();
    lines.Assign(std::move(block), got);
}

} // namespace dravel
