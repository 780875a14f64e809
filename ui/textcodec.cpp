#include "textcodec.h"

#include "refdata/encoding.h"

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
