#pragma once

#include <string>
#include <vector>

namespace dravel::test {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// Bytes with the lines each reader of the data file cuts them into: the sequential reader of
// the tree and the whole-file splitter of the raw line list, side by side, as their rules differ.
struct ReaderCase {
    const char *what;
    std::string bytes;
    Lines sequential; // lines before the reader reports the end
    Lines whole;      // lines of the whole-file splitter
};

// Defined once for both readers' tests.
inline const ReaderCase ReaderCases[] = {
    {"CR LF", "a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
    {"CR alone", "a\rb\r", {"a", "b"}, {"a", "b"}},
    {"LF alone", "a\nb\n", {"a\nb\n"}, {"a", "b"}},
    {"LF CR", "a\n\rb", {"a\n", "b"}, {"a", "", "b"}},
    {"CR CR", "a\r\rb", {"a", "", "b"}, {"a", "", "b"}},
    {"no final line end", "a\r\nEOF", {"a", "EOF"}, {"a", "EOF"}},
    {"empty file", "", {}, {}},
    {"only a line end", "\r\n", {""}, {""}},
    {"Ctrl+Z mid-line",
     "ab\x1a"
     "cd\r\nef",
     {"ab"},
     {"ab\x1a"
      "cd",
      "ef"}},
    {"Ctrl+Z at a line start",
     "a\r\n\x1a"
     "b",
     {"a"},
     {"a", "\x1a"
           "b"}},
    {"NUL", "a\0b\r\nc"s, {"a\0b"s, "c"}, {"a"}},
    {"NUL first", "\0a\r\n"s, {"\0a"s}, {}},
    {"a verb past a NUL",
     "h\r\nf(x)|d\0z\r\ncaf\xE9(x)|y\r\nEOF\r\n"s,
     {"h", "f(x)|d\0z"s, "caf\xE9(x)|y", "EOF"},
     {"h", "f(x)|d"}},
    {"high bytes", "\x80\xC4\xFF\r\n\x9D", {"\x80\xC4\xFF", "\x9D"}, {"\x80\xC4\xFF", "\x9D"}},
    {"other control bytes are ordinary",
     "a\tb\x0B\x0C\x01\r\n",
     {"a\tb\x0B\x0C\x01"},
     {"a\tb\x0B\x0C\x01"}},
    {"line ends on both sides of a 64-byte block edge",
     std::string(63, 'a') + "\r\n" + std::string(62, 'b') + "\n\r" + "c",
     {std::string(63, 'a'), std::string(62, 'b') + "\n", "c"},
     {std::string(63, 'a'), std::string(62, 'b'), "", "c"}},
    {"NUL past the first block",
     std::string(70, 'a') + "\r\nb"s + '\0' + "c\r\nd",
     {std::string(70, 'a'), "b"s + '\0' + "c", "d"},
     {std::string(70, 'a'), "b"}},
    {"Ctrl+Z past the first block",
     std::string(100, 'a') + "\r\nb\x1a"
                             "c",
     {std::string(100, 'a'), "b"},
     {std::string(100, 'a'), "b\x1a"
                             "c"}},
};

} // namespace dravel::test
