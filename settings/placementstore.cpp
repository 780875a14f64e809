#include "settings/placementstore.h"

#include "base/failure.h"
#include "base/programfacts.h"
#include "base/storedvalue.h"

#include <QFile>
#include <QMetaType>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <string>

#if !defined(_WIN32)
#include <pwd.h>
#include <unistd.h>
#endif

namespace dravel {

namespace {

QString Key(std::string_view name)
{
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

std::string Quoted(std::string_view name)
{
    return "'" + std::string(name) + "'";
}

} // namespace

void PlaceSettingsWhenHomeIsUnknown()
{
#if !defined(_WIN32)
    if (!qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME") || !qEnvironmentVariableIsEmpty("HOME"))
        return;
    const passwd *user = getpwuid(getuid());
    if (!user || !user->pw_dir || !*user->pw_dir)
        return; // no better place known: Qt's own stands
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QFile::decodeName(user->pw_dir) + QStringLiteral("/.config"));
#endif
}

PlacementStore::PlacementStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QLatin1String(OrganizationName),
                                            QLatin1String(ApplicationName)))
{
}

PlacementStore::~PlacementStore() = default;

std::optional<std::string> PlacementStore::ReadText(std::string_view name) const
{
    const QString key = Key(name);
    if (!settings_->contains(key))
        return std::nullopt;
    // A value with no data at all, whatever its type ("@Invalid()", "@ByteArray()"), counts as
    // absent. Anything else QSettings turns into another type (a list, "@ByteArray(...)", a
    // registry DWORD) is not a text Dravel wrote.
    const QVariant value = settings_->value(key);
    if (!value.isValid() ||
        (value.typeId() == QMetaType::QByteArray && value.toByteArray().isEmpty()))
        return std::nullopt;
    if (value.typeId() != QMetaType::QString)
        throw Failure("Invalid data type for " + Quoted(name));
    return value.toString().toStdString();
}

int PlacementStore::ReadInteger(std::string_view name, int defaultValue) const
{
    const std::optional<std::string> text = ReadText(name);
    return text ? ParseStoredInteger(*text).value_or(defaultValue) : defaultValue;
}

bool PlacementStore::ReadFlag(std::string_view name, bool defaultValue) const
{
    const std::optional<std::string> text = ReadText(name);
    return text ? ParseStoredFlag(*text, defaultValue) : defaultValue;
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
