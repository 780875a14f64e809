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
class DisplayCodec {
public:
    bool IsUtf8() const { return utf8_; }
    void SetUtf8(bool utf8) { utf8_ = utf8; }

    QString Decode(std::string_view bytes) const;
    // The bytes that show as text, or nothing when a character has no byte form here.
    std::optional<std::string> Encode(const QString &text) const;

private:
    bool utf8_ = false;
};

} // namespace dravel
