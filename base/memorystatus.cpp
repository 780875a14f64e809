/*
 * Finds out how much memory the machine has and how much is in use, and words the figures for
 * display. Windows delivers them ready-made; elsewhere the text of /proc/meminfo is parsed line by
 * line, the load being worked out from total and available. Nothing is kept between calls, so two
 * texts requested one after the other may come from slightly different moments.
 */
#include "base/memorystatus.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace dravel {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A decimal number with an optional plus sign, between blanks, up to the end or the first NUL;
// zero when it is anything else or does not fit in 64 bits.
std::uint64_t Number(std::string_view text)
{
    // Cutting at the NUL comes before trimming, so blanks in front of the NUL go too.
    text = Trimmed(text.substr(0, text.find('\0')));
    if (text.starts_with('+'))
        text.remove_prefix(1);
    std::uint64_t number = 0;
    // from_chars takes no plus sign, hence its removal above, and no minus for an unsigned type,
    // so "-5" gives 0. It stops quietly at the first non-digit; the check of end is what rejects
    // "12x".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return 0;
    return number;
}

// The value of one "Name:   1234 kB" line, in kB, or nothing when the line is about another figure.
std::optional<std::uint64_t> Kilobytes(std::string_view line, std::string_view name)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || Trimmed(line.substr(0, colon)) != name)
        return std::nullopt;
    // Trimmed again once the unit is off: "1234 kB" becomes "1234 " and then "1234".
    std::string_view value = Trimmed(line.substr(colon + 1));
    if (value.ends_with("kB")) {
        value.remove_suffix(2);
        value = Trimmed(value);
    }
    return Number(value);
}

} // namespace

MemoryStatus ParseMemoryStatus(std::string_view meminfo)
{
    std::uint64_t totalKb = 0;
    std::uint64_t availableKb = 0;
    std::uint64_t freeKb = 0;
    bool haveAvailable = false;
    // The end is tested after the line is handled, so a last line without a line break still
    // counts.
    while (true) {
        const std::size_t end = meminfo.find('\n');
        const std::string_view line = meminfo.substr(0, end);
        if (const auto value = Kilobytes(line, "MemTotal")) {
            totalKb = *value;
        } else if (const auto value = Kilobytes(line, "MemAvailable")) {
            availableKb = *value;
            haveAvailable = true;
        } else if (const auto value = Kilobytes(line, "MemFree")) {
            freeKb = *value;
        }
        if (end == std::string_view::npos)
            break;
        meminfo.remove_prefix(end + 1);
    }
    // Decided only after the whole text is read, because the lines may come in any order.
    if (!haveAvailable)
        availableKb = freeKb;
    // Keeps the unsigned subtraction below from wrapping round when more is available than the
    // total.
    availableKb = std::min(availableKb, totalKb);

    MemoryStatus status;
    status.total = totalKb * 1024;
    status.available = availableKb * 1024;
    // A total of zero would divide by zero; the load then stays 0.
    if (totalKb > 0)
        status.load = static_cast<unsigned>((totalKb - availableKb) * 100 / totalKb);
    return status;
}

MemoryStatus ReadMemoryStatus()
{
#if defined(_WIN32)
    // The 64-bit form of the query: the 32-bit one stops at 4 GB.
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return {};
    return {status.ullTotalPhys, status.ullAvailPhys, static_cast<unsigned>(status.dwMemoryLoad)};
#else
    std::ifstream file("/proc/meminfo", std::ios::binary);
    if (!file)
        return {};
    // Reads to the end of the stream without asking for the size, which files under /proc give as
    // zero.
    const std::string meminfo{std::istreambuf_iterator<char>(file),
                              std::istreambuf_iterator<char>()};
    return ParseMemoryStatus(meminfo);
#endif
}

std::string MegabytesText(std::uint64_t bytes)
{
    return std::to_string(bytes / 1'000'000) + " MB";
}

std::string LoadText(unsigned percent)
{
    return std::to_string(percent) + " %";
}

std::string TotalPhysicalMemoryText()
{
    return MegabytesText(ReadMemoryStatus().total);
}

std::string FreePhysicalMemoryText()
{
    return MegabytesText(ReadMemoryStatus().available);
}

std::string MemoryLoadText()
{
    return LoadText(ReadMemoryStatus().load);
}

} // namespace dravel
