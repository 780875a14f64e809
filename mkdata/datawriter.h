#pragma once

#include "manpage.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace dravel::mkdata {

// The category of the pages whose synopsis includes no header.
inline constexpr char NoHeaderCategory[] = "(no header)";

// Gathers the functions of the pages read and writes them as a data file for Dravel.
class DataWriter {
public:
    // Adds the functions of a page; fileNames are the names of the page files that lead to it
    // (its own, its links' and its redirections'), which man finds it by. A function is kept
    // once: from the first page that has a file of its name, or else from the first that lists
    // it under NAME, or else from the first page at all.
    void Add(const ManPage &page, const std::set<std::string> &fileNames = {});

    size_t Verbs() const { return verbs_.size(); }
    size_t Categories() const;

    // The data file: CR LF line ends, UTF-8; the header line naming the sections and the
    // number of verbs, then a category per header, categories and their verbs sorted by name,
    // and "EOF".
    std::string Write(const std::vector<std::string> &sections) const;

private:
    struct Verb {
        std::string category;
        std::string callForm;
        std::string description;
        int rank = 0; // 2: a page file of its name, 1: listed under NAME, 0: neither
    };
    std::map<std::string, Verb> verbs_; // by name
};

// A text made fit for one field of a data file line: valid UTF-8 (a byte that is not taken
// as ISO 8859-1), no CR, LF, NUL or Ctrl+Z (each a space), and a "|" as U+00A6 when bar is
// true (the field is the call form, which a "|" would end).
std::string FieldText(std::string_view text, bool bar);

// A header's name as a category line shows it: Dravel takes every "." out of a category line,
// so each is written as U+2024 (one dot leader), which looks the same.
std::string CategoryText(std::string_view header);

} // namespace dravel::mkdata
