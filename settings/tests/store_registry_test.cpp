// The registry store against a real registry (wine's, in the test run's own prefix, when the
// suite runs on Linux): each test works in a key of its own below HKEY_CURRENT_USER and deletes
// it afterwards.
#include "settings/store.h"

#include "failuremessage.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace dravel;
using namespace std::string_literals;
using namespace std::string_view_literals;

namespace {

constexpr char Parent[] = "Software\\Pennick\\DravelTests";

class RegistryStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Tests may run side by side: each has a branch of its own.
        branch_ = std::string(Parent) + "\\" +
                  testing::UnitTest::GetInstance()->current_test_info()->name();
        path_ = branch_ + "\\Dravel";
        RegDeleteTreeA(HKEY_CURRENT_USER, branch_.c_str());
    }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, branch_.c_str()); }

    bool KeyExists() const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    // Stores a value as some other program might: any type, any bytes.
    void Put(const char *name, DWORD type, std::string_view data) const
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const LSTATUS status =
            RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE *>(data.data()),
                           static_cast<DWORD>(data.size()));
        RegCloseKey(key);
        ASSERT_EQ(status, ERROR_SUCCESS);
    }
    // A value's type and bytes as the registry holds them.
    std::optional<std::pair<DWORD, std::string>> Stored(const char *name) const
    {
        DWORD type = 0;
        char data[64];
        DWORD size = sizeof data;
        if (RegGetValueA(HKEY_CURRENT_USER, path_.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type,
                         data, &size) != ERROR_SUCCESS)
            return std::nullopt;
        return std::pair{type, std::string(data, size)};
    }

    std::string branch_;
    std::string path_;
};

TEST_F(RegistryStoreTest, CreatingTheStoreCreatesTheKeyAndThePathToIt)
{
    ASSERT_FALSE(KeyExists());
    {
        const SettingsStore store(path_);
        EXPECT_EQ(store.ReadInteger("MF_Width", 300), 300);
    }
    EXPECT_TRUE(KeyExists());
    EXPECT_FALSE(Stored("MF_Width"));
}

// A key that cannot be made (here a name longer than the registry allows) is not reported: the
// values are read and written in HKEY_CURRENT_USER itself.
TEST_F(RegistryStoreTest, WithoutItsKeyTheStoreUsesTheUsersRoot)
{
    const std::string name = "DravelTestsRootValue";
    RegDeleteValueA(HKEY_CURRENT_USER, name.c_str());
    {
        SettingsStore store(branch_ + "\\" + std::string(300, 'k'));
        store.WriteInteger(name, 640);
        EXPECT_EQ(store.ReadInteger(name, 300), 640);
    }
    char data[16];
    DWORD size = sizeof data;
    EXPECT_EQ(
        RegGetValueA(HKEY_CURRENT_USER, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, data, &size),
        ERROR_SUCCESS);
    EXPECT_EQ(std::string(data, size), "640\0"s);
    RegDeleteValueA(HKEY_CURRENT_USER, name.c_str());
}

TEST_F(RegistryStoreTest, WritesDecimalTextsWithTheirNul)
{
    Put("MF_Left", REG_DWORD, "\x07\0\0\0"sv); // replaced, whatever its type
    SettingsStore store(path_);
    store.WriteInteger("MF_Width", 300);
    store.WriteInteger("MF_Left", -8);
    store.WriteInteger("MF_Top", INT32_MIN);
    store.WriteFlag("MF_Maximized", true);
    store.WriteFlag("MF_Other", false);
    using Value = std::pair<DWORD, std::string>;
    EXPECT_EQ(Stored("MF_Width"), Value(REG_SZ, "300\0"s));
    EXPECT_EQ(Stored("MF_Left"), Value(REG_SZ, "-8\0"s));
    EXPECT_EQ(Stored("MF_Top"), Value(REG_SZ, "-2147483648\0"s));
    EXPECT_EQ(Stored("MF_Maximized"), Value(REG_SZ, "1\0"s));
    EXPECT_EQ(Stored("MF_Other"), Value(REG_SZ, "0\0"s));
    EXPECT_EQ(store.ReadInteger("MF_Left", 20), -8);
    EXPECT_TRUE(store.ReadFlag("MF_Maximized", false));
}

TEST_F(RegistryStoreTest, ReadsTextsOfEitherStringTypeAndTheDefaultOtherwise)
{
    const struct {
        DWORD type;
        std::string_view data;
        int value; // read with the default 300
    } cases[] = {
        {REG_SZ, "640\0"sv, 640},
        {REG_SZ, "   640\0"sv, 640},
        {REG_SZ, "$280\0"sv, 640},
        {REG_SZ, "-4\0"sv, -4},
        {REG_SZ, "640"sv, 640}, // no NUL at all
        {REG_SZ,
         "64\0"
         "0\0"sv,
         64},                      // the text ends at its first NUL
        {REG_SZ, "640 \0"sv, 300}, // a trailing blank
        {REG_SZ, "640px\0"sv, 300},
        {REG_SZ, "wide\0"sv, 300},
        {REG_SZ, "12345678901\0"sv, 300}, // eleven digits
        {REG_SZ, "\0"sv, 300},            // the empty text
        {REG_SZ, ""sv, 300},              // no data
        {REG_EXPAND_SZ, "640\0"sv, 640},
        {REG_EXPAND_SZ, "%MF_WIDTH%\0"sv, 300}, // nothing is expanded
        {REG_DWORD, ""sv, 300},                 // no data, whatever the type
        {REG_BINARY, ""sv, 300},
    };
    for (const auto &c : cases) {
        Put("MF_Width", c.type, c.data);
        const SettingsStore store(path_);
        EXPECT_EQ(store.ReadInteger("MF_Width", 300), c.value)
            << "type " << c.type << " data '" << c.data << "'";
    }
}

TEST_F(RegistryStoreTest, DataOfAnyOtherTypeFails)
{
    const struct {
        DWORD type;
        std::string_view data;
    } cases[] = {
        {REG_DWORD, "\x80\x02\0\0"sv}, {REG_QWORD, "\x80\x02\0\0\0\0\0\0"sv},
        {REG_BINARY, "640\0"sv},       {REG_MULTI_SZ, "640\0\0"sv},
        {REG_NONE, "640\0"sv},
    };
    for (const auto &c : cases) {
        Put("MF_Width", c.type, c.data);
        const SettingsStore store(path_);
        EXPECT_EQ(test::FailureMessage([&] { store.ReadInteger("MF_Width", 300); }),
                  "Invalid data type for 'MF_Width'")
            << "type " << c.type;
        EXPECT_EQ(test::FailureMessage([&] { store.ReadFlag("MF_Width", false); }),
                  "Invalid data type for 'MF_Width'")
            << "type " << c.type;
    }
}

TEST_F(RegistryStoreTest, FlagsAreWholeNumbers)
{
    const struct {
        std::string_view data;
        bool fallback;
        bool value;
    } cases[] = {
        {"1\0"sv, false, true}, {"2\0"sv, false, true},    {"-1\0"sv, false, true},
        {"0\0"sv, true, false}, {"yes\0"sv, false, false}, {"yes\0"sv, true, true},
        {"\0"sv, false, false},
    };
    for (const auto &c : cases) {
        Put("MF_Maximized", REG_SZ, c.data);
        const SettingsStore store(path_);
        EXPECT_EQ(store.ReadFlag("MF_Maximized", c.fallback), c.value)
            << "'" << c.data << "' fallback " << c.fallback;
    }
    const SettingsStore store(path_);
    EXPECT_TRUE(store.ReadFlag("MF_Absent", true));
}

} // namespace
