#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dravel::mkdata {

// One section of a manual page (.SH) as text: each output line of it, with the fonts, sizes and
// other formatting taken out. In no-fill mode (.nf, .EX) every input line is a line of its own;
// in fill mode the text runs on until a break (.br, .PP, .TP, a line starting with a blank...).
// A paragraph break leaves one empty line.
struct RoffSection {
    std::string title;
    std::vector<std::string> lines;
};

struct RoffPage {
    // The target of a page that is only a ".so" redirection, as written; empty otherwise.
    std::string redirect;
    std::vector<RoffSection> sections;
};

// Reads the roff source of a manual page with the man macros that pages of the C library use,
// enough to know the text of its sections. Only the sections whose titles are in wanted are
// kept, and reading ends at the heading that follows the last of them. Unknown requests and
// escapes are dropped; nothing here fails.
RoffPage ReadRoff(std::string_view source, const std::vector<std::string_view> &wanted);

// The text of one line of roff source with its escapes resolved (fonts and sizes dropped,
// special characters as UTF-8); the rest of the line after \" is a comment and dropped.
std::string Unescape(std::string_view text);

} // namespace dravel::mkdata
