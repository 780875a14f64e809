// dravel.exe's resources as Windows reads them: one icon, MAINICON, whose first image is the
// 32 x 32 drawing in 16 colours with its mask; the version information; the manifest.
#include "base/programfacts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The program's file, loaded for its resources only.
class Resources {
public:
    // Maps the file as data only, so none of the program's code runs inside the test. A failed
    // load leaves a null handle, which Loaded reports.
    Resources() : module_(LoadLibraryExA(DRAVEL_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~Resources()
    {
        if (module_)
            FreeLibrary(module_);
    }
    // Two copies would each free the same module handle in their destructors, so there is only one
    // owner.
    Resources(const Resources &) = delete;
    Resources &operator=(const Resources &) = delete;

    bool Loaded() const { return module_ != nullptr; }
    HMODULE Module() const { return module_; }
    // Returns a copy of the resource's bytes, which stays valid after the module is freed, or
    // nothing when no such resource exists. Check Loaded first: given a null module, FindResource
    // searches the running test program instead.
    std::optional<std::string> Bytes(LPCSTR name, LPCSTR type) const
    {
        HRSRC found = FindResourceA(module_, name, type);
        if (!found)
            return std::nullopt;
        const HGLOBAL loaded = LoadResource(module_, found);
        const char *data = static_cast<const char *>(LockResource(loaded));
        return std::string(data, SizeofResource(module_, found));
    }

private:
    HMODULE module_;
};

#pragma pack(push, 2)
// Mirrors one entry of the icon group byte for byte. With two-byte packing it takes 14 bytes;
// default alignment would pad it to 16, and every entry after the first would be read from the
// wrong place.
struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    // Number under which the image is stored as a resource of its own; the test fetches the pixels
    // with it.
    WORD id;
};
#pragma pack(pop)

// The XPM drawing's rows as its colour keys (one character a pixel), and its transparent key.
struct Drawing {
    std::vector<std::string> rows;
    std::vector<std::pair<char, std::string>> colours; // key, "#RRGGBB" or "None"
};

// Takes the first quoted string of each line and ignores the C code around it. The strings come in
// a fixed order: the figures, the colours, the rows. With "32 32 16 1" as the first, strings 1 to
// 16 are colours and 17 to 48 are rows.
Drawing ReadXpm(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> strings;
    for (std::string line; std::getline(in, line);) {
        const auto open = line.find('"');
        if (open != std::string::npos)
            strings.push_back(line.substr(open + 1, line.find('"', open + 1) - open - 1));
    }
    Drawing d;
    int w = 0, h = 0, n = 0;
    std::istringstream(strings.at(0)) >> w >> h >> n;
    // The key is the first character and the colour is what follows the last space, so "a c
    // #FF0000" gives 'a' and "#FF0000". A missing string makes at() throw, which fails the test.
    for (int i = 1; i <= n; ++i)
        d.colours.emplace_back(strings.at(i)[0],
                               strings.at(i).substr(strings.at(i).rfind(' ') + 1));
    d.rows.assign(strings.begin() + 1 + n, strings.begin() + 1 + n + h);
    return d;
}

// Writes upper-case digits. The result is compared as text, so the drawing has to spell its
// colours the same way.
std::string Hex(const RGBQUAD &c)
{
    // Room for '#', six digits and the closing NUL.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.rgbRed, c.rgbGreen, c.rgbBlue);
    return text;
}

TEST(WindowsResources, OneIconWhoseFirstImageIsTheDrawingIn16Colours)
{
    // Index -1 asks for the number of icons in the file and extracts none. A group counts once,
    // however many sizes it holds.
    EXPECT_EQ(ExtractIconExA(DRAVEL_EXE, -1, nullptr, nullptr, 0), 1u);

    Resources exe;
    ASSERT_TRUE(exe.Loaded());
    const std::optional<std::string> group = exe.Bytes("MAINICON", MAKEINTRESOURCEA(14));
    ASSERT_TRUE(group) << "no icon group MAINICON";
    WORD count = 0;
    std::memcpy(&count, group->data() + 4, sizeof count);
    // The entries must fill the rest of the resource exactly, which also keeps the copy below
    // within its bytes. Four images give 6 + 4 * 14 = 62.
    ASSERT_EQ(group->size(), 6 + count * sizeof(GroupEntry));
    std::vector<GroupEntry> entries(count);
    std::memcpy(entries.data(), group->data() + 6, count * sizeof(GroupEntry));
    std::vector<int> sizes;
    // The width is a single byte, so 256 does not fit and is stored as 0.
    for (const GroupEntry &e : entries)
        sizes.push_back(e.width == 0 ? 256 : e.width);
    EXPECT_EQ(sizes, (std::vector<int>{32, 48, 64, 256}));
    // The comparison of sizes above does not stop the test when it fails, so this guards
    // entries[0].
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].colours, 16);
    EXPECT_EQ(entries[0].bits, 4);

    // The first image, pixel by pixel against the drawing: colour where it is drawn, the mask
    // where it is transparent.
    const std::optional<std::string> image =
        exe.Bytes(MAKEINTRESOURCEA(entries[0].id), MAKEINTRESOURCEA(3));
    ASSERT_TRUE(image);
    BITMAPINFOHEADER header;
    std::memcpy(&header, image->data(), sizeof header);
    EXPECT_EQ(header.biWidth, 32);
    EXPECT_EQ(header.biHeight, 64); // the colours and the mask
    ASSERT_EQ(header.biBitCount, 4);
    // Header 40, palette 64, colours 512 and mask 128 make 744 bytes. A row of 32 pixels takes 16
    // bytes of colour and 4 of mask, both multiples of four, so no row has padding. All reads
    // below rely on this size.
    ASSERT_EQ(image->size(), 40u + 16 * 4 + 32 * 16 + 32 * 4);
    RGBQUAD palette[16];
    std::memcpy(palette, image->data() + 40, sizeof palette);
    // The pixels start after the header and the palette: 40 + 64 = 104.
    const unsigned char *pixels = reinterpret_cast<const unsigned char *>(image->data()) + 104;
    const unsigned char *mask = pixels + 32 * 16;
    const Drawing drawing = ReadXpm(DRAVEL_RESOURCES_DIR "/dravel.xpm");
    ASSERT_EQ(drawing.rows.size(), 32u);
    int wrong = 0;
    for (int y = 0; y < 32; ++y) {
        const int row = 31 - y; // bottom row first
        for (int x = 0; x < 32; ++x) {
            // Each byte holds two pixels, the left one in its high half. Pixel 5 is the low half
            // of byte 2.
            const int index = (pixels[row * 16 + x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
            // One bit a pixel, leftmost in the highest bit: pixel 5 is tested with 0x80 >> 5 =
            // 0x04 in the first byte of its row.
            const bool transparent = mask[row * 4 + x / 8] & (0x80 >> (x % 8));
            // Stays empty when the row uses a key that has no colour; that equals no stored value,
            // so the pixel counts as wrong.
            std::string drawn;
            for (const auto &[key, colour] : drawing.colours)
                if (key == drawing.rows[y][x])
                    drawn = colour;
            const std::string stored = transparent ? "None" : Hex(palette[index]);
            // Every mismatch is counted, but only the first five are printed.
            if (stored != drawn && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << stored << ", drawn " << drawn;
        }
    }
    EXPECT_EQ(wrong, 0);

    // Windows picks that image for a 16-colour 32 x 32 icon and makes an icon of it.
    const int id = LookupIconIdFromDirectoryEx(
        reinterpret_cast<PBYTE>(const_cast<char *>(group->data())), TRUE, 32, 32, LR_DEFAULTCOLOR);
    // The lookup answers with a resource number, or 0 when it fails, so equality shows that the
    // first image is the one chosen.
    EXPECT_EQ(id, entries[0].id);
    HICON icon = CreateIconFromResourceEx(
        reinterpret_cast<PBYTE>(const_cast<char *>(image->data())),
        static_cast<DWORD>(image->size()), TRUE, 0x00030000, 32, 32, LR_DEFAULTCOLOR);
    EXPECT_NE(icon, nullptr);
    if (icon)
        DestroyIcon(icon);
}

std::wstring Wide(const char *text)
{
    return std::wstring(text, text + std::strlen(text)); // ASCII
}

TEST(WindowsResources, VersionInformationFromTheProjectsFacts)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(DRAVEL_EXE, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(DRAVEL_EXE, 0, size, info.data()));
    // Looks up one named text in the block read above. The pointer it gets leads into info, hence
    // the copy. A missing or empty text becomes "(none)", which then shows up in the failed
    // comparison.
    const auto text = [&](const wchar_t *name) {
        void *value = nullptr;
        UINT length = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0)
            return std::wstring(L"(none)");
        return std::wstring(static_cast<const wchar_t *>(value));
    };
    EXPECT_EQ(text(L"ProductName"), Wide(dravel::ApplicationName));
    EXPECT_EQ(text(L"FileDescription"), Wide(dravel::ApplicationName));
    EXPECT_EQ(text(L"CompanyName"), Wide(dravel::OrganizationName));
    EXPECT_EQ(text(L"ProductVersion"), Wide(dravel::ProgramVersionText));
    EXPECT_EQ(text(L"FileVersion"), Wide(dravel::ProgramVersionText));
    EXPECT_EQ(text(L"OriginalFilename"), L"dravel.exe");
    EXPECT_EQ(text(L"LegalCopyright"), L"Copyright \u00a9 2026 " + Wide(dravel::OrganizationName));

    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    unsigned major = 0, minor = 0;
    std::sscanf(dravel::ProgramVersionText, "%u.%u", &major, &minor);
    // The major number fills the upper 16 bits and the minor the lower: 1.2 would be 0x00010002.
    // Any further part of the version text is not read.
    EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
    EXPECT_EQ(fixed->dwProductVersionMS, (major << 16) | minor);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST(WindowsResources, AManifestWindowsAccepts)
{
    Resources exe;
    ASSERT_TRUE(exe.Loaded());
    const std::optional<std::string> manifest =
        exe.Bytes(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_TRUE(manifest) << "no manifest";
    // The manifest is searched as plain text, so each part must appear exactly as written, quotes
    // and spacing included.
    for (const char *part :
         {"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", // Windows 10 and 11
          ">PerMonitorV2<", ">true/pm<",
          "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "level=\"asInvoker\""})
        EXPECT_NE(manifest->find(part), std::string::npos) << part;

    // The system builds an activation context from it: the manifest is well formed.
    ACTCTXA context{};
    context.cbSize = sizeof context;
    // Without this flag the resource name set below would be ignored.
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = DRAVEL_EXE;
    context.lpResourceName = MAKEINTRESOURCEA(1);
    const HANDLE made = CreateActCtxA(&context);
    // CreateActCtx reports failure with INVALID_HANDLE_VALUE, not null, so a null check would miss
    // it.
    EXPECT_NE(made, INVALID_HANDLE_VALUE) << GetLastError();
    if (made != INVALID_HANDLE_VALUE)
        ReleaseActCtx(made);
}

} // namespace
