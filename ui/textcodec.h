#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace dravel {

// The one place where Dravel's byte texts meet the screen and the clipboard. A data file that
// is valid UTF-8 throughout is shown as UTF-8; any other file as Windows-1252, whose five
// undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the code points of the same value,
// so every byte shows as one character and none is dropped or replaced.
//
// A text drawn in a row of the tree is one line, however many line ends and however many bytes
// it holds: DecodeLine() shows every control byte as its visible symbol and hands over no more
// of the text than a row can show; the caption gets as much (DecodeStart()). The core keeps the
// whole text, for the search, the lookup and the copy.
class DisplayCodec {
public:
    // The most characters a row shows: more than the widest screen holds in its narrowest font.
    static constexpr qsizetype RowChars = 1000;
    // What a tooltip shows at most: lines of this many characters, and this many lines.
    static constexpr qsizetype TipLineChars = 100;
    static constexpr qsizetype TipLines = 20;

    void SetUtf8(bool utf8) { utf8_ = utf8; }

    QString Decode(std::string_view bytes) const;
    // The text as one line: its control bytes (below 0x20, and DEL) and the Unicode line and
    // paragraph separators as visible symbols (U+2400 to U+241F, U+2421, U+2424), and no more
    // than maxChars characters of it; a longer text shows its start and "\u2026". Only the bytes
    // needed for that are decoded.
    QString DecodeLine(std::string_view bytes, qsizetype maxChars = RowChars) const;
    // The start of the text, every byte as Decode() shows it: no more than maxChars characters,
    // and "\u2026" after them when the text is longer. Only the bytes needed are decoded.
    QString DecodeStart(std::string_view bytes, qsizetype maxChars = RowChars) const;
    // The start of the text for a tooltip: DecodeLine() of up to TipLines lines of TipLineChars
    // characters, broken into those lines.
    QString DecodeTip(std::string_view bytes) const;
    // The bytes that show as text, or nothing when a character has no byte form here.
    std::optional<std::string> Encode(const QString &text) const;

private:
    bool utf8_ = false;
};

} // namespace dravel
