#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dravel::bench {

// Synthetic data files for the benchmarks: the header line "2.0 Synthetic", a category line
// ".Category NNNN" before every VerbsPerCategory verbs, verb lines "name(arguments)|description"
// of LineLength bytes each, CR LF line ends and "EOF" as the last line. Every verb name is
// unique and no text holds a "z", so a search for "zzzz..." visits every node.
inline constexpr std::size_t VerbsPerCategory = 1000;
inline constexpr std::size_t LineLength = 80; // bytes of a verb line, its CR LF included

// The name of verb index (counted from 0) in a synthetic file.
std::string VerbName(std::size_t index);

// Writes a synthetic file with the given number of verbs to path and returns its size in
// bytes. Throws std::runtime_error when the file cannot be written.
std::uintmax_t WriteDataFile(const std::string &path, std::size_t verbs);

} // namespace dravel::bench
