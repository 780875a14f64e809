#include "settings/placementstore.h"

#include "refdata/failure.h"

#include <QMetaType>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <string>

namespace dravel {

namespace {

int DecimalDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> ParseHex(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (const char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        if (value == 0 && digit == 0)
            continue; // leading zeros don't count towards the eight digits
        if (++significant > 8)
            return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ParseDecimal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // Magnitudes are collected up to 2^31, the largest a negative number may reach.
    constexpr std::int64_t limit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (const char c : text) {
        const int digit = DecimalDigit(c);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    if (negative)
        return static_cast<std::int32_t>(-magnitude);
    if (magnitude == limit)
        return std::nullopt;
    return static_cast<std::int32_t>(magnitude);
}

QString Key(std::string_view name)
{
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

std::string Quoted(std::string_view name)
{
    return "'" + std::string(name) + "'";
}

} // namespace

std::optional<std::int32_t> ParseStoredInteger(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X'))
        return ParseHex(text.substr(1));
    if (text.starts_with("0x") || text.starts_with("0X"))
        return ParseHex(text.substr(2));
    return ParseDecimal(text);
}

PlacementStore::PlacementStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("Pennick"), QStringLiteral("Dravel")))
{
}

PlacementStore::~PlacementStore() = default;

int PlacementStore::ReadInteger(std::string_view name, int defaultValue) const
{
    const QString key = Key(name);
    if (!settings_->contains(key))
        return defaultValue;
    // A value with no data at all, whatever its type ("@Invalid()", "@ByteArray()"), counts as
    // absent. Anything else QSettings turns into another type (a list, "@ByteArray(...)", a
    // registry DWORD) is not a text Dravel wrote.
    const QVariant value = settings_->value(key);
    if (!value.isValid() ||
        (value.typeId() == QMetaType::QByteArray && value.toByteArray().isEmpty()))
        return defaultValue;
    if (value.typeId() != QMetaType::QString)
        throw Failure("Invalid data type for " + Quoted(name));
    return ParseStoredInteger(value.toString().toStdString()).value_or(defaultValue);
}

bool PlacementStore::ReadFlag(std::string_view name, bool defaultValue) const
{
    return ReadInteger(name, defaultValue ? 1 : 0) != 0;
}

void PlacementStore::WriteInteger(std::string_view name, int value)
{
    // Always a text: a number would become a REG_DWORD in the registry, which Dravel's reading
    // rejects.
    settings_->setValue(Key(name), QString::number(value));
    settings_->sync();
    // A hand-edited file with a line QSettings cannot parse reports FormatError, yet the file is
    // rewritten cleanly: only a file that could not be written fails the value.
    if (settings_->status() == QSettings::AccessError)
        throw Failure("Failed to set data for " + Quoted(name));
}

void PlacementStore::WriteFlag(std::string_view name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

} // namespace dravel
