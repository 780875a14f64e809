#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dravel {

// The machine's memory, in bytes, and the share of it in use, in percent (0..100).
struct MemoryStatus {
    std::uint64_t total = 0;
    std::uint64_t available = 0;
    unsigned load = 0;

    friend bool operator==(const MemoryStatus &, const MemoryStatus &) = default;
};

// Reads the memory status from the text of /proc/meminfo: MemTotal and MemAvailable (MemFree when
// an old kernel has no MemAvailable), in kB, counted in 64 bits. Missing or unreadable figures
// count as zero.
MemoryStatus ParseMemoryStatus(std::string_view meminfo);

// The memory status right now: on Windows from GlobalMemoryStatusEx, elsewhere from
// /proc/meminfo; all zeros when it cannot be read.
MemoryStatus ReadMemoryStatus();

// "<bytes / 1,000,000> MB", the remainder dropped.
std::string MegabytesText(std::uint64_t bytes);

// "<percent> %".
std::string LoadText(unsigned percent);

// The About box's memory figures, each from a fresh reading of the memory status.
std::string TotalPhysicalMemoryText();
std::string FreePhysicalMemoryText();
std::string MemoryLoadText();

} // namespace dravel
