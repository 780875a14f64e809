/*
 * Builds the typed reads and the flag write on ReadText and WriteInteger, which each platform's
 * implementation supplies; a failure thrown by ReadText passes straight to the caller.
 */
#include "store.h"

#include "base/storedvalue.h"

namespace dravel {

SettingsStore::SettingsStore() : SettingsStore(DravelPlace()) {}

std::string SettingsStore::Quoted(std::string_view name)
{
    std::string quoted;
    // Room for both quotes: MF_Width, 8 characters, needs 10.
    quoted.reserve(name.size() + 2);
    quoted += '\'';
    quoted += name;
    quoted += '\'';
    return quoted;
}

int SettingsStore::ReadInteger(std::string_view name, int defaultValue) const
{
    const std::optional<std::string> text = ReadText(name);
    return text ? ParseStoredInteger(*text).value_or(defaultValue) : defaultValue;
}

bool SettingsStore::ReadFlag(std::string_view name, bool defaultValue) const
{
    const std::optional<std::string> text = ReadText(name);
    return text ? ParseStoredFlag(*text, defaultValue) : defaultValue;
}

void SettingsStore::WriteFlag(std::string_view name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

} // namespace dravel
