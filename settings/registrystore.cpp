/*
 * Reads and writes settings as string values of one registry key. Each read or write opens that
 * key again through an OpenedKey, which closes its handle on every way out, exceptions included.
 * The typed reads take their text from ReadText, and the flag write goes through WriteInteger.
 */
#include "settings/registrystore.h"

#include "base/failure.h"
#include "base/programfacts.h"
#include "base/storedvalue.h"

#include <string>
#include <vector>

namespace dravel {

namespace {

std::string Quoted(std::string_view name)
{
    return "'" + std::string(name) + "'";
}

// A key opened for one read or write, closed again at the end of it.
class OpenedKey {
public:
    OpenedKey() = default;
    ~OpenedKey()
    {
        if (key_)
            RegCloseKey(key_);
    }
    OpenedKey(const OpenedKey &) = delete;
    OpenedKey &operator=(const OpenedKey &) = delete;

    // For one open per object: a second would overwrite the first handle without closing it.
    HKEY *Out() { return &key_; }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

} // namespace

RegistryStore::RegistryStore()
    : RegistryStore(std::string("Software\\") + OrganizationName + "\\" + ApplicationName)
{
}

RegistryStore::RegistryStore(const std::string &keyPath)
{
    // Received in a local, so that key_ keeps HKEY_CURRENT_USER and ownsKey_ stays false when the
    // call fails.
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        key_ = key;
        ownsKey_ = true;
    }
}

RegistryStore::~RegistryStore()
{
    // HKEY_CURRENT_USER is a predefined handle that this store never opened, so it is not closed.
    if (ownsKey_)
        RegCloseKey(key_);
}

std::optional<std::string> RegistryStore::ReadText(const std::string &name) const
{
    OpenedKey key;
    if (RegOpenKeyExA(key_, "", 0, KEY_ALL_ACCESS, key.Out()) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = REG_NONE;
    DWORD size = 0;
    // With no buffer this asks only for type and size; any failure here counts as an absent value.
    if (RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    if (size == 0)
        return std::string(); // no data, whatever the type: no number either
    std::vector<BYTE> data(size);
    // size goes in as the buffer's capacity and comes back as the bytes stored, which bound the
    // returned text. A value that has grown since the first call no longer fits and throws.
    if (RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, data.data(), &size) !=
        ERROR_SUCCESS)
        throw Failure("Failed to get data for " + Quoted(name));
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw Failure("Invalid data type for " + Quoted(name));
    // The text ends at its first NUL, which ParseStoredInteger looks for; a REG_EXPAND_SZ is
    // taken as it is, nothing in it expanded.
    return std::string(data.begin(), data.begin() + size);
}

int RegistryStore::ReadInteger(std::string_view name, int defaultValue) const
{
    const std::optional<std::string> text = ReadText(std::string(name));
    return text ? ParseStoredInteger(*text).value_or(defaultValue) : defaultValue;
}

bool RegistryStore::ReadFlag(std::string_view name, bool defaultValue) const
{
    const std::optional<std::string> text = ReadText(std::string(name));
    return text ? ParseStoredFlag(*text, defaultValue) : defaultValue;
}

void RegistryStore::WriteInteger(std::string_view name, int value)
{
    // The values sit in the store's key itself: "making sure of" it opens that same key.
    {
        OpenedKey created;
        if (RegCreateKeyExA(key_, "", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            created.Out(), nullptr) != ERROR_SUCCESS)
            throw Failure("Failed to create key ");
    }
    OpenedKey key;
    if (RegOpenKeyExA(key_, "", 0, KEY_ALL_ACCESS, key.Out()) != ERROR_SUCCESS)
        return;
    const std::string text = std::to_string(value);
    const std::string valueName(name);
    // The size counts the terminating NUL: 300 is stored as 4 bytes.
    if (RegSetValueExA(key.Get(), valueName.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE *>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1)) != ERROR_SUCCESS)
        throw Failure("Failed to set data for " + Quoted(name));
}

void RegistryStore::WriteFlag(std::string_view name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

} // namespace dravel
