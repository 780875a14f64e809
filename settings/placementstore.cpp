#include "settings/placementstore.h"

#include "base/failure.h"
#include "base/programfacts.h"
#include "base/storedvalue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <string>
#include <utility>

#if !defined(_WIN32)
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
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

// Dravel's writers of the settings file take turns by a lock on the file's directory, held for
// one write; the system drops it when its holder dies. QSettings takes a lock file of its own
// for the write, and one that a writer killed at the wrong moment leaves empty counts as held
// until it is 30 s old: whoever has the turn knows that any such file is left over, and removes
// it, so that the next window's close does not wait for it.
class WriterTurn {
public:
    explicit WriterTurn(const QString &file)
    {
#if !defined(_WIN32)
        const QString dir = QFileInfo(file).absolutePath();
        // Where the directory cannot be made, the write fails and says so.
        if (!QDir().mkpath(dir))
            return;
        fd_ = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0)
            return;
        while (::flock(fd_, LOCK_EX) != 0)
            if (errno != EINTR)
                return;
        QFile::remove(file + QStringLiteral(".lock"));
#else
        (void)file;
#endif
    }
    ~WriterTurn()
    {
#if !defined(_WIN32)
        if (fd_ >= 0)
            ::close(fd_);
#endif
    }
    WriterTurn(const WriterTurn &) = delete;
    WriterTurn &operator=(const WriterTurn &) = delete;

private:
    int fd_ = -1;
};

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
    pending_.emplace_back(std::string(name), value);
}

void PlacementStore::WriteFlag(std::string_view name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

void PlacementStore::Commit()
{
    if (pending_.empty())
        return;
    const std::vector<std::pair<std::string, int>> values = std::exchange(pending_, {});
    // Always texts: a number would become a REG_DWORD in the registry, which Dravel's reading
    // rejects. QSettings writes them all in one sync, which merges them into the file as it is
    // now under the file's lock and replaces the file by renaming a new one over it.
    for (const auto &[name, value] : values)
        settings_->setValue(Key(name), QString::number(value));
    {
        const WriterTurn turn(settings_->fileName());
        settings_->sync();
    }
    // A hand-edited file with a line QSettings cannot parse reports FormatError, yet the file is
    // rewritten cleanly: only a file that could not be written fails.
    if (settings_->status() == QSettings::AccessError)
        throw Failure("Failed to set data for " + Quoted(values.front().first));
}

} // namespace dravel
