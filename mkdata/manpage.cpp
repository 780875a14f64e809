/*
 * Turns the source of a manual page into its names, description, header and function prototypes.
 * ParseManPage has the roff reader extract the NAME and SYNOPSIS sections, splits the first at its
 * dash and hands the lines of the second to ParseSynopsis. That function joins lines into
 * statements and passes each one ended by a ";" outside braces to ParsePrototype, which finds the
 * function's name and builds its call form. Since a synopsis may also hold prose or another
 * language, doubtful text is dropped quietly; only an unusable NAME section makes the page fail.
 */
#include "manpage.h"

#include "roff.h"

#include "base/failure.h"

#include <algorithm>
#include <array>

namespace dravel::mkdata {

namespace {

constexpr std::string_view NameTitle = "NAME";
constexpr std::string_view SynopsisTitle = "SYNOPSIS";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Plain ranges keep the answer independent of the locale and also work for negative char values,
// which std::isalnum must not be given.
bool IsIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Runs of blanks as one space, none just inside parentheses or brackets, none at the ends.
std::string Tidied(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    bool blank = false;
    for (char c : s) {
        if (IsBlank(c) || c == '\n') {
            blank = true;
            continue;
        }
        // A blank is only remembered when it is met and written once the next character is known,
        // so one at the end is never written. "int  f( int a , int b )" becomes "int f(int a, int
        // b)": the blank before a comma goes too.
        if (blank && !out.empty() && out.back() != '(' && out.back() != '[' && c != ')' &&
            c != ']' && c != ',')
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// Names in front of a parenthesis that are no function's.
bool IsNotAFunction(std::string_view name)
{
    static constexpr std::array<std::string_view, 9> words{
        "__attribute", "__attribute__", "__typeof__", "_Alignas",      "alignas",
        "sizeof",      "typeof",        "__declspec", "_Static_assert"};
    return std::find(words.begin(), words.end(), name) != words.end();
}

// The position of the ")" that closes the "(" at open, or npos.
size_t ClosingParenthesis(std::string_view s, size_t open)
{
    // The depth starts at 0, so s[open] itself must be the "(" that raises it to 1. In "f(int
    // (*g)(int))" with open at 1, the inner pairs rise to 2 and fall back to 1, and the result is
    // 15.
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i) {
        if (s[i] == '(')
            ++depth;
        else if (s[i] == ')' && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

// Whether the text around a function's name and parameters can be C: words, "*" and
// parentheses of a return type and at most a few words of it (prose has more), or an attribute
// in [[...]]; no character of prose, shell or another language (a Perl page's
// "my $x = Foo->new(...)").
bool LooksLikeC(std::string_view s)
{
    constexpr int MaxWords = 6;
    int words = 0;
    bool inWord = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '[' && i + 1 < s.size() && s[i + 1] == '[') {
            const size_t end = s.find("]]", i + 2);
            if (end == std::string_view::npos)
                return false;
            // This is the second "]" of the pair; the loop's own increment then steps past it.
            i = end + 1;
            inWord = false;
            continue;
        }
        if (IsIdentifierChar(c)) {
            // A word counts at its first character only. "static inline unsigned long long int"
            // has six and passes; a seventh fails.
            if (!inWord && ++words > MaxWords)
                return false;
            inWord = true;
            continue;
        }
        inWord = false;
        if (!(IsBlank(c) || c == '*' || c == '(' || c == ')' || c == '[' || c == ']'))
            return false;
    }
    return true;
}

// Whether a function's parameters can be C: no string, no "=>", no character outside ASCII
// and no parameter of many words.
bool ParametersLookLikeC(std::string_view s)
{
    constexpr int MaxWords = 8;
    int words = 0;
    bool inWord = false;
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '"' || c == '\\' || c == '$' ||
            c == ';' || c == '{' || c == '}' || c == '=' || c == '@' || c == '\'')
            return false;
        // The word limit holds for each parameter by itself, so a long list of short parameters
        // passes.
        if (c == ',') {
            words = 0;
            inWord = false;
            continue;
        }
        if (IsIdentifierChar(c)) {
            if (!inWord && ++words > MaxWords)
                return false;
            inWord = true;
        } else {
            inWord = false;
        }
    }
    return true;
}

// Cuts [from, to) out and leaves a space so that the words on either side do not run together;
// Tidied removes it where it is not wanted. Taking "signal(int, void (*)(int))" out of "void
// (*signal(int, void (*)(int)))(int)" leaves "void (*)(int)", the return type.
std::string Without(std::string_view s, size_t from, size_t to)
{
    std::string out(s.substr(0, from));
    out += ' ';
    out += s.substr(to);
    return Tidied(out);
}

// Takes the comments out of the front of a declaration: "/* Since glibc 2.3: */ int f(void)".
std::string_view WithoutLeadingComments(std::string_view s)
{
    s = Trimmed(s);
    while (s.substr(0, 2) == "/*") {
        const size_t end = s.find("*/", 2);
        if (end == std::string_view::npos)
            return {};
        s = Trimmed(s.substr(end + 2));
    }
    return s;
}

} // namespace

// Works on a tidied copy of the declaration: finds the name, takes the parameters up to the
// matching parenthesis and treats whatever is left on both sides as the return type. "int
// printf(const char *format, ...)" gives the call form "printf(const char *format, ...) -> int".
std::optional<Function> ParsePrototype(std::string_view declaration)
{
    const std::string text = Tidied(WithoutLeadingComments(declaration));
    const std::string_view s = text;
    if (s.empty() || s.substr(0, 8) == "typedef " ||
        s.find_first_of("{}") != std::string_view::npos)
        return std::nullopt;

    // The name is the identifier just before the first "(" that is not a declarator's group
    // ("void (*signal(int, void (*)(int)))(int)") nor an attribute's.
    size_t open = 0;
    size_t nameStart = 0;
    while (true) {
        open = s.find('(', open);
        if (open == std::string_view::npos)
            return std::nullopt;
        size_t end = open;
        while (end > 0 && IsBlank(s[end - 1]))
            --end;
        nameStart = end;
        while (nameStart > 0 && IsIdentifierChar(s[nameStart - 1]))
            --nameStart;
        const std::string_view name = s.substr(nameStart, end - nameStart);
        size_t after = open + 1;
        while (after < s.size() && IsBlank(s[after]))
            ++after;
        // This test has to come before the one on the name: in "void (*signal(int))(int)" the word
        // before the first "(" is "void", which would otherwise be taken as the function. Moving
        // on by one finds the "(" after signal.
        if (after < s.size() && (s[after] == '*' || s[after] == '^')) {
            // A declarator's group: the name is inside.
            ++open;
            continue;
        }
        if (!name.empty() && !(name[0] >= '0' && name[0] <= '9')) {
            if (!IsNotAFunction(name))
                break;
            // The attribute's whole argument list is skipped, so a word inside it, as in
            // "__attribute__((format(printf, 1, 2)))", is not taken for the name.
            const size_t close = ClosingParenthesis(s, open);
            if (close == std::string_view::npos)
                return std::nullopt;
            open = close + 1;
            continue;
        }
        ++open;
    }
    const size_t close = ClosingParenthesis(s, open);
    if (close == std::string_view::npos)
        return std::nullopt;

    Function function;
    // The range runs up to the parenthesis, so for "f (int)" it includes a blank, which the loop
    // below removes.
    function.name = std::string(s.substr(nameStart, open - nameStart));
    while (!function.name.empty() && IsBlank(function.name.back()))
        function.name.pop_back();
    std::string parameters(s.substr(open + 1, close - open - 1));
    const std::string returnType = Without(s, nameStart, close + 1);
    if (!LooksLikeC(s.substr(0, nameStart)) || !LooksLikeC(s.substr(close + 1)) ||
        !ParametersLookLikeC(parameters))
        return std::nullopt;

    // A system call without a wrapper is declared as syscall(SYS_name, ...): it is shown under
    // its own name, with the call that makes it.
    std::string note;
    // "long syscall(SYS_futex, uint32_t *uaddr, ...)" becomes "futex(uint32_t *uaddr, ...) ->
    // long, called as syscall(SYS_futex, ...)". Without a comma the parameters end up empty and
    // the note closes right after the number's name.
    if (function.name == "syscall" && parameters.substr(0, 4) == "SYS_") {
        const size_t comma = parameters.find(',');
        const std::string number = parameters.substr(0, comma);
        if (number.size() > 4 &&
            std::all_of(number.begin(), number.end(), [](char c) { return IsIdentifierChar(c); })) {
            note = ", called as syscall(" + number + (comma == std::string::npos ? ")" : ", ...)");
            function.name = number.substr(4);
            parameters = comma == std::string::npos
                             ? ""
                             : std::string(Trimmed(std::string_view(parameters).substr(comma + 1)));
        }
    }

    function.callForm = function.name + "(" + parameters + ")";
    if (!returnType.empty())
        function.callForm += " -> " + returnType;
    function.callForm += note;
    return function;
}

Synopsis ParseSynopsis(const std::vector<std::string> &lines)
{
    Synopsis synopsis;
    std::string statement; // the declaration read so far
    int braces = 0;        // inside a struct's or enum's definition
    const auto endStatement = [&] {
        statement.clear();
        braces = 0;
    };
    for (const std::string &line : lines) {
        const std::string_view text = Trimmed(line);
        // 36 is the length of the text compared with, so the two must change together. Nothing
        // from this line on is read.
        if (text.substr(0, 36) == "Feature Test Macro Requirements for ")
            break;
        // A blank line or a directive drops the unfinished statement, so a heading above it does
        // not become part of the next prototype. The brace count restarts as well.
        if (text.empty()) {
            endStatement();
            continue;
        }
        if (text.front() == '#') {
            endStatement();
            std::string_view directive = Trimmed(text.substr(1));
            if (synopsis.header.empty() && directive.substr(0, 7) == "include") {
                directive = Trimmed(directive.substr(7));
                if (!directive.empty() && (directive[0] == '<' || directive[0] == '"')) {
                    // For "<sys/stat.h>" the closing mark is at 11 and the ten characters from 1
                    // are the header. An end of 1 would mean an empty name, which leaves the
                    // search open for a later #include.
                    const size_t end = directive.find(directive[0] == '<' ? '>' : '"', 1);
                    if (end != std::string_view::npos && end > 1)
                        synopsis.header = std::string(directive.substr(1, end - 1));
                }
            }
            continue;
        }
        for (char c : text) {
            if (c == '{') {
                ++braces;
            } else if (c == '}') {
                if (braces > 0)
                    --braces;
            } else if (c == ';') {
                // Inside braces a ";" only ends a member, which is thrown away. The "}" that
                // follows is kept in the statement, so when the definition's last ";" arrives,
                // ParsePrototype sees the brace and refuses it.
                if (braces == 0) {
                    if (auto function = ParsePrototype(statement))
                        synopsis.functions.push_back(std::move(*function));
                }
                statement.clear();
                continue;
            }
            statement += c;
        }
        // Stands for the line break, so that a prototype spread over several lines keeps its words
        // apart.
        statement += ' ';
    }
    return synopsis;
}

std::optional<std::string> RedirectOf(std::string_view source)
{
    RoffPage page = ReadRoff(source, {});
    if (page.redirect.empty())
        return std::nullopt;
    // The move is needed to avoid a copy, as a member of a local object is not moved from by a
    // plain return.
    return std::move(page.redirect);
}

ManPage ParseManPage(std::string_view source)
{
    const RoffPage roff = ReadRoff(source, {NameTitle, SynopsisTitle});
    ManPage page;
    const RoffSection *name = nullptr;
    const RoffSection *synopsis = nullptr;
    // The first section with each title wins. The pointers lead into roff, which outlives them.
    for (const RoffSection &section : roff.sections) {
        if (section.title == NameTitle && !name)
            name = &section;
        else if (section.title == SynopsisTitle && !synopsis)
            synopsis = &section;
    }
    if (!name)
        throw Failure(roff.redirect.empty() ? "no NAME section"
                                            : "a redirection to " + roff.redirect);

    std::string text;
    for (const std::string &line : name->lines) {
        if (!text.empty())
            text += ' ';
        text += line;
    }
    text = Tidied(text);
    // In "printf, fprintf - formatted output" the dash is found at 15 and the description starts
    // at 18. Later dashes stay in the description.
    const size_t dash = text.find(" - ");
    if (dash == std::string::npos)
        throw Failure("no description in the NAME section");
    page.description = text.substr(dash + 3);
    std::string_view names = std::string_view(text).substr(0, dash);
    while (!names.empty()) {
        const size_t comma = names.find(',');
        const std::string_view one = Trimmed(names.substr(0, comma));
        if (!one.empty())
            page.names.emplace_back(one);
        if (comma == std::string_view::npos)
            break;
        names.remove_prefix(comma + 1);
    }

    // A page without a SYNOPSIS is still valid; its header and function list stay empty.
    if (synopsis) {
        Synopsis parsed = ParseSynopsis(synopsis->lines);
        page.header = std::move(parsed.header);
        page.functions = std::move(parsed.functions);
    }
    return page;
}

} // namespace dravel::mkdata
