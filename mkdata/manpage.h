#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravel::mkdata {

// One function of a page's synopsis: its name and its call form, the name with its parameters
// followed by " -> " and the return type (nothing follows when the synopsis gives no type, as
// for some macros).
struct Function {
    std::string name;
    std::string callForm;

    bool operator==(const Function &) const = default;
};

// What Dravel takes from a manual page.
struct ManPage {
    // The NAME section: the names before "\-" and the one-line description after it.
    std::vector<std::string> names;
    std::string description;
    // The SYNOPSIS section: its first #include's header ("stdio.h"; empty without one) and every
    // function prototype in it, in order.
    std::string header;
    std::vector<Function> functions;
};

// The text of the page's SYNOPSIS, parsed: the first #include's header and the prototypes.
struct Synopsis {
    std::string header;
    std::vector<Function> functions;
};

// Reads a page's source. Throws Failure when it has no NAME section with a description.
ManPage ParseManPage(std::string_view source);

// The target of a page that only redirects to another (".so man3/printf.3"), or nothing.
std::optional<std::string> RedirectOf(std::string_view source);

// The synopsis's lines as the roff reader gives them.
Synopsis ParseSynopsis(const std::vector<std::string> &lines);

// One C declaration without its ";" ("int printf(const char *restrict format, ...)"), as a
// function, or nothing when it declares none (a typedef, a variable, prose).
std::optional<Function> ParsePrototype(std::string_view declaration);

} // namespace dravel::mkdata
