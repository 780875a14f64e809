#pragma once

#include "manpage.h"
#include "pagefiles.h"

#include <functional>
#include <string>
#include <vector>

namespace dravel::mkdata {

// The sections read when none are asked for.
inline const std::vector<std::string> DefaultSections{"2", "3"};

struct Request {
    std::vector<std::string> trees; // the manual trees to read
    std::vector<std::string> sections = DefaultSections;
};

struct Outcome {
    std::string data; // the data file's bytes
    size_t pagesRead = 0;
    size_t pagesSkipped = 0;
    size_t verbs = 0;
    size_t categories = 0;
};

// What a run tells on the way: a page skipped, with the reason, and (for the tests) each page
// read with what was taken from it.
struct Observer {
    std::function<void(const PageFile &page, const std::string &reason)> skipped;
    std::function<void(const PageFile &page, const PageSource &source, const ManPage &parsed)> read;
};

// Reads the pages of the request's sections in its trees and makes the data file of their
// functions. A page that cannot be read or parsed is skipped; a page reached before (a symbolic
// link or a .so redirection to it) is read once. Throws Failure when a tree cannot be read or
// no page is found.
Outcome MakeData(const Request &request, const Observer &observer = {});

// Splits a list such as "2,3,3type" (commas or blanks between) into its sections. Throws
// Failure when it names none, or a section that is no directory's name.
std::vector<std::string> ParseSections(std::string_view list);

} // namespace dravel::mkdata
