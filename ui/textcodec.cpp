#include "textcodec.h"

#include "refdata/encoding.h"

#include <algorithm>

namespace dravel {

QString DisplayCodec::Decode(std::string_view bytes) const
{
    if (utf8_)
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes)
        *out++ = QChar(Windows1252CodePoint(static_cast<unsigned char>(c)));
    return text;
}

namespace {

// The visible symbol of a character that would otherwise be laid out as a line break or not be
// seen at all, or the character itself.
QChar VisibleForm(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20)
        return QChar(char16_t(0x2400 + u)); // the control pictures, U+2400 to U+241F
    if (u == 0x7F)
        return QChar(char16_t(0x2421)); // DELETE
    if (u == 0x85 || u == 0x2028 || u == 0x2029)
        return QChar(char16_t(0x2424)); // NEWLINE
    return c;
}

constexpr QChar Ellipsis(char16_t(0x2026));

} // namespace

QString DisplayCodec::DecodeLine(std::string_view bytes, qsizetype maxChars) const
{
    QString text = DecodeStart(bytes, maxChars);
    for (QChar &c : text)
        c = VisibleForm(c);
    return text;
}

QString DisplayCodec::DecodeStart(std::string_view bytes, qsizetype maxChars) const
{
    // Enough bytes for one character more than fits: one byte each in Windows-1252, up to four
    // in UTF-8, cut at the start of a sequence.
    const std::size_t room = static_cast<std::size_t>(maxChars) * (utf8_ ? 4 : 1) + 1;
    bool cut = false;
    if (bytes.size() > room) {
        std::size_t end = room;
        for (int k = 0; utf8_ && k < 3 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80;
             ++k)
            --end;
        bytes = bytes.substr(0, end);
        cut = true;
    }
    QString text = Decode(bytes);
    if (text.size() > maxChars) {
        // A character beyond U+FFFF is two UTF-16 units: keep both or neither.
        const qsizetype end = text.at(maxChars).isLowSurrogate() ? maxChars - 1 : maxChars;
        text.truncate(end);
        cut = true;
    }
    if (cut)
        text += Ellipsis;
    return text;
}

QString DisplayCodec::DecodeTip(std::string_view bytes) const
{
    const QString line = DecodeLine(bytes, TipLineChars * TipLines);
    QString tip;
    tip.reserve(line.size() + TipLines);
    for (qsizetype at = 0; at < line.size();) {
        qsizetype n = std::min(TipLineChars, line.size() - at);
        if (at + n < line.size() && line.at(at + n).isLowSurrogate())
            --n;
        if (line.size() > TipLineChars * TipLines && at + n + 1 == line.size())
            ++n; // the ellipsis of a longer text ends the last line
        if (at > 0)
            tip += QLatin1Char('\n');
        tip += QStringView(line).mid(at, n);
        at += n;
    }
    return tip;
}

std::optional<std::string> DisplayCodec::Encode(const QString &text) const
{
    if (utf8_) {
        const QByteArray bytes = text.toUtf8();
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar ch : text) {
        // A character beyond U+FFFF comes as two surrogates, neither of which has a byte.
        const std::optional<unsigned char> byte = Windows1252Byte(ch.unicode());
        if (!byte)
            return std::nullopt;
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

} // namespace dravel
