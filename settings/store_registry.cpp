// The settings store in the Windows registry: string values of one key below HKEY_CURRENT_USER,
// read and written through the registry's own ANSI calls (Qt's registry settings would read a
// number or raw bytes as if they were a text). The store holds the key open for its whole life.
#include "store.h"

#include "base/failure.h"
#include "base/programfacts.h"

#include <string>
#include <vector>

#include <windows.h>

namespace dravel {

namespace {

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

    HKEY *Out() { return &key_; }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

} // namespace

// The store's key, or HKEY_CURRENT_USER itself when the key could be neither opened nor created.
struct SettingsStore::State {
    HKEY key = HKEY_CURRENT_USER;
    bool ownsKey = false;
};

std::string SettingsStore::DravelPlace()
{
    return std::string("Software\\") + OrganizationName + "\\" + ApplicationName;
}

SettingsStore::SettingsStore(const std::string &place) : state_(std::make_unique<State>())
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, place.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        state_->key = key;
        state_->ownsKey = true;
    }
}

SettingsStore::~SettingsStore()
{
    if (state_->ownsKey)
        RegCloseKey(state_->key);
}

std::optional<std::string> SettingsStore::ReadText(std::string_view valueName) const
{
    const std::string name(valueName);
    OpenedKey key;
    if (RegOpenKeyExA(state_->key, "", 0, KEY_ALL_ACCESS, key.Out()) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    if (size == 0)
        return std::string(); // no data, whatever the type: no number either
    std::vector<BYTE> data(size);
    if (RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, data.data(), &size) !=
        ERROR_SUCCESS)
        throw Failure("Failed to get data for " + Quoted(name));
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw Failure("Invalid data type for " + Quoted(name));
    // The text ends at its first NUL, which ParseStoredInteger looks for; a REG_EXPAND_SZ is
    // taken as it is, nothing in it expanded.
    return std::string(data.begin(), data.begin() + size);
}

void SettingsStore::WriteInteger(std::string_view name, int value)
{
    // The values sit in the store's key itself: "making sure of" it opens that same key.
    {
        OpenedKey created;
        if (RegCreateKeyExA(state_->key, "", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, created.Out(), nullptr) != ERROR_SUCCESS)
            throw Failure("Failed to create key ");
    }
    OpenedKey key;
    if (RegOpenKeyExA(state_->key, "", 0, KEY_ALL_ACCESS, key.Out()) != ERROR_SUCCESS)
        return;
    const std::string text = std::to_string(value);
    const std::string valueName(name);
    if (RegSetValueExA(key.Get(), valueName.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE *>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1)) != ERROR_SUCCESS)
        throw Failure("Failed to set data for " + Quoted(name));
}

void SettingsStore::Commit() {}

} // namespace dravel
