#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

    // Stores value as its decimal text once Commit() writes the store out.
    void WriteInteger(std::string_view name, int value);
    // Stores "1" or "0" the same way.
    void WriteFlag(std::string_view name, bool value);
    // Writes every value stored since the last Commit() in one replacement of the file: a new
    // file in the same directory, with the file's other keys as they are now, renamed over the
    // old one under the file's lock. So two windows closing at once, or a process killed while it
    // writes, leave one whole set of values. When the file cannot be written, nothing is and it
    // fails with "Failed to set data for '<name>'", the first value's name.
    void Commit();

private:
    // The value's text, or nothing when it is absent or holds no data; fails on any other type.
    std::optional<std::string> ReadText(std::string_view name) const;
    std::unique_ptr<QSettings> settings_;
    std::vector<std::pair<std::string, int>> pending_;
};

} // namespace dravel
