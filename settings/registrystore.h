#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

namespace dravel {

// Dravel's settings on Windows: string values of one key below HKEY_CURRENT_USER, by default
// "Software\Pennick\Dravel", read and written through the registry's own ANSI calls. One store
// lives for the length of one load or one save; it holds the key open all that time. Failures
// are thrown as dravel::Failure.
//
// Creating the store creates the key, and any missing key above it, when absent. When the key
// can be neither opened nor created, nothing is reported: the store then reads and writes the
// values directly in HKEY_CURRENT_USER.
class RegistryStore {
public:
    RegistryStore();
    explicit RegistryStore(const std::string &keyPath);
    ~RegistryStore();
    RegistryStore(const RegistryStore &) = delete;
    RegistryStore &operator=(const RegistryStore &) = delete;

    // The value called name as an integer (see ParseStoredInteger in base/storedvalue.h);
    // defaultValue when it is absent, holds no data or its text is not an integer. A value with
    // data of a type other than REG_SZ or REG_EXPAND_SZ fails with "Invalid data type for
    // '<name>'", one whose data cannot be read with "Failed to get data for '<name>'".
    int ReadInteger(std::string_view name, int defaultValue) const;
    // The value as a flag (see ParseStoredFlag in base/storedvalue.h), with ReadInteger's rules.
    bool ReadFlag(std::string_view name, bool defaultValue) const;

    // Stores value as its decimal text, a REG_SZ with its terminating NUL, replacing any value of
    // that name. Fails with "Failed to create key " when the key cannot be made sure of, and
    // "Failed to set data for '<name>'" when the registry refuses the value.
    void WriteInteger(std::string_view name, int value);
    // Stores "1" or "0" the same way.
    void WriteFlag(std::string_view name, bool value);
    // Nothing: in the registry each value is stored as it is written, so a failure stops at that
    // value with the earlier ones stored.
    void Commit() {}

private:
    std::optional<std::string> ReadText(const std::string &name) const;
    HKEY key_ = HKEY_CURRENT_USER;
    bool ownsKey_ = false;
};

} // namespace dravel
