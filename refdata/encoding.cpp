/*
 * Validates UTF-8 in one forward scan and maps code points back to Windows-1252 bytes. IsValidUtf8
 * is SkipUtf8 with stop and end both at the end of the text; an end beyond stop lets the last
 * sequence run over stop.
 */
#include "encoding.h"

#include <cstdint>
#include <cstring>

namespace dravel {

// On failure from keeps its old value, as it is written only after the whole scan succeeds.
bool SkipUtf8(const char *&from, const char *stop, const char *end)
{
    const auto *p = reinterpret_cast<const unsigned char *>(from);
    const auto *const last = reinterpret_cast<const unsigned char *>(stop);
    const auto *const limit = reinterpret_cast<const unsigned char *>(end);
    while (p < last) {
        // Text is mostly ASCII: step over it eight bytes at a time.
        std::uint64_t word;
        // memcpy reads the word at any alignment; a mask bit that stays set means one of the eight
        // bytes is not ASCII.
        while (last - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080u) == 0))
            p += 8;
        if (p >= last)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned min = 0;
        unsigned code = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        // Measured against end, not stop, this keeps the reads of p[k] in bounds.
        if (limit - p < length)
            return false;
        for (int k = 1; k < length; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            code = (code << 6) | (p[k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += length;
    }
    from = reinterpret_cast<const char *>(p);
    return true;
}

bool IsValidUtf8(std::string_view bytes)
{
    const char *from = bytes.data();
    const char *const end = from + bytes.size();
    return SkipUtf8(from, end, end);
}

std::optional<unsigned char> Windows1252Byte(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<unsigned char>(codePoint);
    // The table is not sorted, so each byte is tried: U+20AC gives 0x80, U+0100 gives nothing.
    for (unsigned byte = 0x80; byte <= 0x9F; ++byte)
        if (Windows1252CodePoint(static_cast<unsigned char>(byte)) == codePoint)
            return static_cast<unsigned char>(byte);
    return std::nullopt;
}

} // namespace dravel
