#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QSettings;

namespace dravel {

// Where Qt keeps per-user settings when neither HOME nor XDG_CONFIG_HOME names a directory (both
// unset or empty): Qt would take "/.config" at the filesystem root, so the home directory of the
// user from the password database is used instead, with its ".config". In every other case Qt's
// own location stands. Call once at start-up, before the first store is created.
void PlaceSettingsWhenHomeIsUnknown();

// Dravel's own settings: QSettings(NativeFormat, UserScope, "Pennick", "Dravel"), that is the
// [General] section of $XDG_CONFIG_HOME/Pennick/Dravel.conf on Linux and
// HKEY_CURRENT_USER\Software\Pennick\Dravel on Windows. Values are plain texts at the top level.
// One store lives for the length of one load or one save. Failures are thrown as dravel::Failure.
class PlacementStore {
public:
    PlacementStore();
    ~PlacementStore();
    PlacementStore(const PlacementStore &) = delete;
    PlacementStore &operator=(const PlacementStore &) = delete;

    // The value called name as an integer; defaultValue when it is absent or its text is not an
    // integer (see ParseStoredInteger in base/storedvalue.h), or when it holds no data at all. A
    // value stored with data as anything but one text fails with "Invalid data type for '<name>'".
    int ReadInteger(std::string_view name, int defaultValue) const;
    // The value called name as a flag (see ParseStoredFlag in base/storedvalue.h); defaultValue
    // when it is absent or holds no data; the same data type failure as ReadInteger.
    bool ReadFlag(std::string_view name, bool defaultValue) const;

    // Stores value as its decimal text and writes the store out at once; when that fails, fails
    // with "Failed to set data for '<name>'". The file on disk is replaced whole or not at all.
    void WriteInteger(std::string_view name, int value);
    // Stores "1" or "0" the same way.
    void WriteFlag(std::string_view name, bool value);

private:
    // The value's text, or nothing when it is absent or holds no data; fails on any other type.
    std::optional<std::string> ReadText(std::string_view name) const;
    std::unique_ptr<QSettings> settings_;
};

} // namespace dravel
