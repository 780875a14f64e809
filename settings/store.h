#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dravel {

// Dravel's per-user settings store: values under names, stored as texts. CMake builds one of two
// implementations: on Windows the string values of one registry key below HKEY_CURRENT_USER,
// through the registry's own ANSI calls (store_registry.cpp); elsewhere the [General] section of
// an INI file, which the store reads and writes itself (store_ini.cpp, inifile.h). The reading
// rules are the same for both (store.cpp). One store lives for the length of one load or one
// save. Failures are thrown as dravel::Failure.
class SettingsStore {
public:
    // Dravel's own store, at DravelPlace().
    SettingsStore();
    // The store at place: a file's path for the INI file, a key path below HKEY_CURRENT_USER for
    // the registry (creating the store creates the key and any missing key above it; when it
    // can be neither opened nor created, nothing is reported and the store reads and writes the
    // values directly in HKEY_CURRENT_USER).
    explicit SettingsStore(const std::string &place);
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    // Where Dravel's own settings are: "Software\Pennick\Dravel" in the registry; elsewhere
    // $XDG_CONFIG_HOME/Pennick/Dravel.conf, or $HOME/.config/Pennick/Dravel.conf when
    // XDG_CONFIG_HOME is unset or empty, with the home directory of the user from the password
    // database when HOME is unset or empty too. Read anew at each call; only that one file is
    // ever read, no other place of the user's or the system's configuration.
    static std::string DravelPlace();

    // The value called name as an integer; defaultValue when it is absent or holds no data, or
    // when its text is not an integer (see ParseStoredInteger in base/storedvalue.h). A value
    // with data of any type but a text fails with "Invalid data type for '<name>'"; a value
    // whose data cannot be read fails with "Failed to get data for '<name>'".
    int ReadInteger(std::string_view name, int defaultValue) const;
    // The value as a flag (see ParseStoredFlag in base/storedvalue.h), with ReadInteger's rules.
    bool ReadFlag(std::string_view name, bool defaultValue) const;

    // Stores value as its decimal text. In the INI file it is stored by the next Commit(); in
    // the registry at once, as a REG_SZ with its terminating NUL, failing with "Failed to create
    // key " when the key cannot be made sure of and "Failed to set data for '<name>'" when the
    // registry refuses the value.
    void WriteInteger(std::string_view name, int value);
    // Stores "1" or "0" the same way.
    void WriteFlag(std::string_view name, bool value);
    // The INI file: writes every value stored since the last Commit() in one replacement of the
    // file, every byte of it that is not one of those values' lines kept as it is; when the file
    // cannot be written, nothing is and it fails with "Failed to set data for '<name>'", the
    // first value's name. The registry: nothing, each value was stored as it was written.
    void Commit();

private:
    // "'<name>'", as the failures name a value.
    static std::string Quoted(std::string_view name);
    // The value's text, or nothing when it is absent or holds no data; fails on any other type.
    std::optional<std::string> ReadText(std::string_view name) const;

    struct State;
    std::unique_ptr<State> state_;
};

} // namespace dravel
