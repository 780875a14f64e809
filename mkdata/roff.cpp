/*
 * Turns man page source into plain text lines for the wanted sections, or into the target of a
 * leading .so. ReadRoff runs a Reader, whose Read joins continued lines, passes over macro bodies,
 * tables and conditional blocks, and hands what remains to Request or Text. Both resolve escapes
 * through UnescapeInto and gather text in current_, which Break moves into the section being kept.
 * How a piece of text is attached depends on state carried between lines: the fill mode and a \c
 * that ended the text before. Text that stops in the middle of an escape raises no error, as the
 * helpers clamp their index.
 */
#include "roff.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace dravel::mkdata {

namespace {

// The special characters \(xx and \[name] that manual pages use, as groff writes them in UTF-8.
constexpr std::array<std::pair<std::string_view, std::string_view>, 75> SpecialCharacters{{
    {"!=", "\u2260"}, {"'A", "\u00c1"}, {"'E", "\u00c9"}, {"'I", "\u00cd"}, {"'O", "\u00d3"},
    {"'U", "\u00da"}, {"'a", "\u00e1"}, {"'e", "\u00e9"}, {"'i", "\u00ed"}, {"'o", "\u00f3"},
    {"'u", "\u00fa"}, {"+-", "\u00b1"}, {",C", "\u00c7"}, {",c", "\u00e7"}, {"->", "\u2192"},
    {":A", "\u00c4"}, {":O", "\u00d6"}, {":U", "\u00dc"}, {":a", "\u00e4"}, {":o", "\u00f6"},
    {":u", "\u00fc"}, {"<-", "\u2190"}, {"<=", "\u2264"}, {"==", "\u2261"}, {">=", "\u2265"},
    {"Eu", "\u20ac"}, {"Fc", "\u00bb"}, {"Fo", "\u00ab"}, {"Po", "\u00a3"}, {"`A", "\u00c0"},
    {"`E", "\u00c8"}, {"`a", "\u00e0"}, {"`e", "\u00e8"}, {"aa", "\u00b4"}, {"ah", "\u02c7"},
    {"an", "\u23af"}, {"aq", "'"},      {"at", "@"},      {"ba", "|"},      {"bu", "\u2022"},
    {"bv", "|"},      {"co", "\u00a9"}, {"cq", "\u2019"}, {"ct", "\u00a2"}, {"dd", "\u2021"},
    {"de", "\u00b0"}, {"dg", "\u2020"}, {"di", "\u00f7"}, {"dq", "\""},     {"em", "\u2014"},
    {"en", "\u2013"}, {"eq", "="},      {"es", "\u2205"}, {"fc", "\u203a"}, {"fo", "\u2039"},
    {"ga", "`"},      {"ha", "^"},      {"hy", "-"},      {"lq", "\u201c"}, {"mc", "\u00b5"},
    {"mi", "\u2212"}, {"mu", "\u00d7"}, {"oq", "\u2018"}, {"or", "|"},      {"pl", "+"},
    {"ps", "\u00b6"}, {"rg", "\u00ae"}, {"rq", "\u201d"}, {"rs", "\\"},     {"sc", "\u00a7"},
    {"sh", "#"},      {"sl", "/"},      {"ti", "~"},      {"tm", "\u2122"}, {"ul", "_"},
}};

// The man macros' predefined strings \*(xx.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> Strings{
    {{"R", "\u00ae"}, {"Tm", "\u2122"}, {"lq", "\u201c"}, {"rq", "\u201d"}}};

// Finds name by binary search, so the entries must stay sorted by the bytes of their names: "'A"
// stands before "+-" because ' is 0x27 and + is 0x2b. An entry in the wrong place can hide itself
// or others. An unknown name gives an empty view, which the callers append as nothing.
template <size_t N>
std::string_view Lookup(const std::array<std::pair<std::string_view, std::string_view>, N> &table,
                        std::string_view name)
{
    const auto found =
        std::lower_bound(table.begin(), table.end(), name,
                         [](const auto &entry, std::string_view key) { return entry.first < key; });
    // lower_bound gives the first entry not less than name, which may be the end or another name,
    // so both are tested before the text is taken.
    return found != table.end() && found->first == name ? found->second : std::string_view();
}

// Appends one code point as one to four UTF-8 bytes. U+2014 takes the third branch: 0xe0 | 2, 0x80
// | 0 and 0x80 | 0x14 give e2 80 94. A value of 0x110000 or more is outside Unicode and appends
// nothing.
void AppendUtf8(std::string &out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x110000) {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// A special character by its name: the table's, or "uXXXX" (with "_" between the code points of
// a composite), or nothing for a name Dravel does not know.
void AppendSpecial(std::string &out, std::string_view name)
{
    // The length keeps table names that begin with u, such as "ul", on the way to Lookup.
    if (name.size() >= 5 && name[0] == 'u') {
        // Collected apart from out, so that a name found malformed halfway through appends nothing
        // at all.
        std::string utf8;
        uint32_t code = 0;
        int digits = 0;
        for (size_t i = 1; i <= name.size(); ++i) {
            // A "_" is supplied after the last character, so that the last code point is closed by
            // the same branch as the others: u0041_0301 appends U+0041 at its "_" and U+0301 at
            // the end.
            const char c = i < name.size() ? name[i] : '_';
            if (c == '_') {
                if (digits < 4)
                    return;
                AppendUtf8(utf8, code);
                code = 0;
                digits = 0;
                continue;
            }
            int value;
            if (c >= '0' && c <= '9')
                value = c - '0';
            else if (c >= 'A' && c <= 'F')
                value = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f')
                value = c - 'a' + 10;
            else
                return;
            code = code * 16 + static_cast<uint32_t>(value);
            // At most six hexadecimal digits keep code below 0x1000000, so it cannot overflow.
            if (++digits > 6)
                return;
        }
        out += utf8;
        return;
    }
    out += Lookup(SpecialCharacters, name);
}

// The name after an escape such as \*, \n or \f: "(xx", "[name]" or one character. Returns the
// name and moves i past it.
std::string_view EscapeName(std::string_view s, size_t &i)
{
    if (i >= s.size())
        return {};
    if (s[i] == '(') {
        const size_t start = i + 1;
        // Clamped for a name cut short: "(x" at the end of the text gives "x" and leaves i at the
        // end.
        i = std::min(s.size(), start + 2);
        return s.substr(start, i - start);
    }
    if (s[i] == '[') {
        const size_t start = i + 1;
        const size_t end = s.find(']', start);
        // Without a closing bracket the name is the rest of the text.
        i = end == std::string_view::npos ? s.size() : end + 1;
        return s.substr(start, (end == std::string_view::npos ? s.size() : end) - start);
    }
    return s.substr(i++, 1);
}

// The argument of an escape such as \h'...' or \C'name', between two equal delimiters.
std::string_view DelimitedArgument(std::string_view s, size_t &i)
{
    if (i >= s.size())
        return {};
    // Whatever character comes first is the delimiter, so \h'1' and \h|1| are read alike. Without
    // a second one the argument runs to the end of the text.
    const char delimiter = s[i];
    const size_t start = i + 1;
    const size_t end = s.find(delimiter, start);
    i = end == std::string_view::npos ? s.size() : end + 1;
    return s.substr(start, (end == std::string_view::npos ? s.size() : end) - start);
}

// Appends the text of text to out. Returns whether it ended in \c, which joins the next input
// line to this one.
bool UnescapeInto(std::string &out, std::string_view s)
{
    // Copies the plain stretches between backslashes as they are. After each backslash i stands on
    // the escape's letter, and each case must leave i past the whole escape, or the rest of its
    // argument would come out as text.
    size_t i = 0;
    while (i < s.size()) {
        const size_t backslash = s.find('\\', i);
        if (backslash == std::string_view::npos) {
            out.append(s.substr(i));
            break;
        }
        out.append(s.substr(i, backslash - i));
        i = backslash + 1;
        // A lone backslash at the end is dropped.
        if (i >= s.size())
            break;
        const char e = s[i++];
        switch (e) {
        case '\\':
        case 'e':
        case 'E':
            out += '\\';
            break;
        case '-':
            out += '-';
            break;
        case ' ':
        case '~':
        case '0':
            out += ' ';
            break;
        case 't':
            out += '\t';
            break;
        case '\'':
            out += "\u00b4";
            break;
        case '`':
            out += '`';
            break;
        case '"':
        case '#':
            // A comment hides the rest of the line, a \c in it included, so nothing is joined.
            return false;
        case 'c':
            // Whatever follows \c on the same line is dropped.
            return true;
        case '(':
        case '[':
            // Steps back onto the bracket, because EscapeName tells the form of the name by it.
            --i;
            AppendSpecial(out, EscapeName(s, i));
            break;
        case 'C':
            AppendSpecial(out, DelimitedArgument(s, i));
            break;
        case '*':
            out += Lookup(Strings, EscapeName(s, i));
            break;
        case 'f':
        case 'F':
        case 'g':
        case 'm':
        case 'M':
        case 'V':
        case 'Y':
        case '$':
        case 'k':
            // The name is read only to be skipped: \fB, \f(CW and \f[B] all add nothing.
            EscapeName(s, i);
            break;
        case 'n':
            // The sign of an increment, as in \n+x, stands before the register's name and is not
            // part of it.
            if (i < s.size() && (s[i] == '+' || s[i] == '-'))
                ++i;
            EscapeName(s, i);
            break;
        case 's':
            // A size may have a sign and then a bracketed name, a quoted argument or a digit: in
            // \s-1 the "-" goes here and the "1" in the last branch below.
            if (i < s.size() && (s[i] == '+' || s[i] == '-'))
                ++i;
            if (i < s.size() && (s[i] == '(' || s[i] == '['))
                EscapeName(s, i);
            else if (i < s.size() && s[i] == '\'')
                DelimitedArgument(s, i);
            else if (i < s.size() && s[i] >= '0' && s[i] <= '9')
                ++i;
            break;
        case 'A':
        case 'B':
        case 'D':
        case 'H':
        case 'L':
        case 'N':
        case 'R':
        case 'S':
        case 'X':
        case 'Z':
        case 'b':
        case 'h':
        case 'l':
        case 'o':
        case 'v':
        case 'w':
        case 'x':
            // Motions, widths, drawings and the like have no text form, so the argument goes too:
            // a\h'2'b gives "ab".
            DelimitedArgument(s, i);
            break;
        case '&':
        case '|':
        case '^':
        case '%':
        case ':':
        case '/':
        case ',':
        case ')':
        case 'a':
        case 'd':
        case 'p':
        case 'r':
        case 'u':
        case 'z':
        case '{':
        case '}':
            // These take no argument here and add nothing, so only the letter itself is passed
            // over.
            break;
        default:
            // An escape not listed loses just its backslash: \. gives ".".
            out += e;
            break;
        }
    }
    return false;
}

// A request line's arguments: separated by blanks; a double-quoted argument holds blanks, and
// "" inside it is one quote. The escapes are left for Unescape.
std::vector<std::string> SplitArguments(std::string_view s)
{
    std::vector<std::string> args;
    size_t i = 0;
    while (true) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        if (i >= s.size())
            break;
        std::string arg;
        if (s[i] == '"') {
            ++i;
            while (i < s.size()) {
                if (s[i] == '"') {
                    // A doubled quote does not end the argument: "a ""b"" c" gives the one
                    // argument a "b" c.
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        arg += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // A backslash is copied together with the character after it, so that an escaped
                // quote cannot end the argument. The pair stays whole for UnescapeInto.
                if (s[i] == '\\' && i + 1 < s.size())
                    arg += s[i++];
                arg += s[i++];
            }
        } else {
            while (i < s.size() && s[i] != ' ' && s[i] != '\t') {
                if (s[i] == '\\' && i + 1 < s.size())
                    arg += s[i++];
                arg += s[i++];
            }
        }
        // An argument written as "" is kept as an empty string; trailing blanks add none.
        args.push_back(std::move(arg));
    }
    return args;
}

// The end of a request line's text before a \" comment.
std::string_view WithoutComment(std::string_view s)
{
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != '\\')
            continue;
        if (s[i + 1] == '"' || s[i + 1] == '#')
            return s.substr(0, i);
        // Steps over the escaped character, so that in \\" the second backslash is not taken for
        // the start of a comment.
        ++i;
    }
    return s;
}

// Tells whether the line goes on in the next one. Pairs of backslashes at the end are escaped
// backslashes, so only an odd count leaves one that escapes the newline: two do not continue the
// line, three do.
bool EndsInContinuation(std::string_view line)
{
    size_t backslashes = 0;
    while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\')
        ++backslashes;
    return backslashes % 2 == 1;
}

// Holds the state of one pass over one page. It serves for a single Read, which moves page_ out
// and resets nothing. Text is gathered in current_ and reaches section_ only through Break, so
// whatever adds to lines directly must break first to keep the order.
class Reader {
public:
    Reader(const std::vector<std::string_view> &wanted) : wanted_(wanted) {}

    RoffPage Read(std::string_view source);

private:
    void Request(std::string_view name, std::string_view rest);
    void Text(std::string_view text);
    void AddText(const std::string &text, bool joined);
    void Break();
    void Paragraph();
    void StartSection(std::string title);
    bool AllFound() const { return found_ == wanted_.size(); }

    // A reference: the caller's list must outlive the reader.
    const std::vector<std::string_view> &wanted_;
    RoffPage page_;
    // Points into page_.sections, so it is valid only until the next push_back there; StartSection
    // sets it anew after each one.
    RoffSection *section_ = nullptr; // the section being kept, if any
    size_t found_ = 0;
    // Set by the heading after the last wanted section or by a redirection; Read tests it before
    // each line.
    bool done_ = false;
    bool noFill_ = false;
    bool joinNext_ = false;   // the last text ended in \c
    bool titleNext_ = false;  // an .SH without arguments: the next text line is its title
    bool anyRequest_ = false; // a request other than a comment came before
    std::string current_;     // the line being filled
    std::string skipUntil_;   // inside .de/.ig/.TS: the line that ends it
    int braceDepth_ = 0;      // inside a \{ ... \} block of a conditional
};

// Ends the line being filled. With nothing gathered it adds no line, so repeated breaks are
// harmless. It also cancels a pending \c, which therefore never joins text across a break.
void Reader::Break()
{
    if (!current_.empty()) {
        if (section_)
            section_->lines.push_back(std::move(current_));
        // A moved-from string has an unspecified value, so it must be cleared before it is filled
        // again.
        current_.clear();
    }
    joinNext_ = false;
}

void Reader::Paragraph()
{
    Break();
    if (section_ && !section_->lines.empty() && !section_->lines.back().empty())
        section_->lines.emplace_back();
}

void Reader::StartSection(std::string title)
{
    // Must come before section_ is reset, since the last line still belongs to the old section.
    Break();
    section_ = nullptr;
    // Tested at the next heading and not when the last title is found, so that the last section is
    // read whole. With one wanted title, its own heading makes found_ 1 and the heading after it
    // ends the reading.
    if (AllFound()) {
        done_ = true;
        return;
    }
    // The match is exact, but the title is already unescaped and its arguments joined, so .SH SEE
    // ALSO and .SH "SEE ALSO" both match "SEE ALSO".
    if (std::find(wanted_.begin(), wanted_.end(), title) != wanted_.end()) {
        ++found_;
        page_.sections.push_back({std::move(title), {}});
        section_ = &page_.sections.back();
    }
}

// Adds unescaped text to the current line. The callers have already set joinNext_ for the end of
// this text, so joined carries its former value, which tells whether this text continues the one
// before.
void Reader::AddText(const std::string &text, bool joined)
{
    if (!section_)
        return;
    // In fill mode "foo" and "bar" become "foo bar", but "foo\c" and "bar" become "foobar".
    if (!current_.empty() && !joined && !noFill_)
        current_ += ' ';
    current_ += text;
    // In no-fill mode each text ends its line, unless a \c keeps it open for the next.
    if (noFill_ && !joinNext_)
        Break();
}

void Reader::Text(std::string_view text)
{
    // Comes before the test of section_, because a title must be read outside kept sections too.
    if (titleNext_) {
        titleNext_ = false;
        StartSection(Unescape(text));
        return;
    }
    if (!section_)
        return;
    // A blank line is a paragraph break in fill mode; in no-fill mode it goes on as ordinary text.
    if (text.empty() || text.find_first_not_of(" \t") == std::string_view::npos) {
        if (!noFill_) {
            Paragraph();
            return;
        }
    } else if (!noFill_ && (text[0] == ' ' || text[0] == '\t') && !joinNext_) {
        Break();
    }
    // Saved before the next line overwrites it with the state this text leaves behind.
    const bool joined = joinNext_;
    std::string out;
    joinNext_ = UnescapeInto(out, text);
    // After a \c the leading blanks are kept, as they are all that parts the words: "a\c" and " b"
    // give "a b".
    if (!noFill_ && !joined) {
        // Fill mode: runs of blanks are one space.
        const size_t first = out.find_first_not_of(" \t");
        out.erase(0, first == std::string::npos ? out.size() : first);
    }
    AddText(out, joined);
}

// Carries out one request or macro; rest is the line after its name, with escapes and comment
// still in it. Names not handled here change nothing but anyRequest_.
void Reader::Request(std::string_view name, std::string_view rest)
{
    const auto args = [&] { return SplitArguments(WithoutComment(rest)); };
    bool continued = false; // the arguments end in \c
    const auto join = [&](std::string_view separator) {
        std::string text;
        bool first = true;
        for (const std::string &arg : args()) {
            if (!first)
                text += separator;
            first = false;
            // Overwritten for each argument, so that the last one decides.
            continued = UnescapeInto(text, arg);
        }
        return text;
    };
    // Must be called after join, which sets continued.
    const auto addText = [&](const std::string &text) {
        const bool joined = joinNext_;
        joinNext_ = continued;
        AddText(text, joined);
    };
    if (name == "SH") {
        const std::string title = join(" ");
        if (title.empty())
            titleNext_ = true;
        else
            StartSection(title);
    } else if (name == "B" || name == "I" || name == "SM" || name == "SB") {
        // Outside a kept section the macro is passed over without splitting its arguments.
        if (section_) {
            const std::string text = join(" ");
            if (!text.empty())
                addText(text);
        }
    } else if (name == "BI" || name == "BR" || name == "IB" || name == "IR" || name == "RB" ||
               name == "RI") {
        if (section_) {
            // The fonts alternate within a word, so the arguments are joined without blanks: .BR
            // printf (3) gives "printf(3)".
            const std::string text = join("");
            if (!text.empty())
                addText(text);
        }
    } else if (name == "nf" || name == "EX") {
        // Without this break, the text filled so far and the first no-fill line would run together
        // with no blank between them.
        Break();
        noFill_ = true;
    } else if (name == "fi" || name == "EE") {
        Break();
        noFill_ = false;
    } else if (name == "PP" || name == "P" || name == "LP" || name == "sp" || name == "TP" ||
               name == "HP" || name == "SS") {
        Paragraph();
        // Paragraph has emptied current_, so the subheading can go straight into lines as a line
        // of its own.
        if (name == "SS" && section_) {
            const std::string title = join(" ");
            if (!title.empty())
                section_->lines.push_back(title);
        }
    } else if (name == "IP") {
        Paragraph();
        const auto list = args();
        if (section_ && !list.empty()) {
            std::string tag;
            UnescapeInto(tag, list.front());
            if (!tag.empty())
                AddText(tag, false);
        }
    } else if (name == "br" || name == "RS" || name == "RE" || name == "in" || name == "ti" ||
               name == "ce") {
        Break();
    } else if (name == "de" || name == "de1" || name == "am" || name == "ig") {
        // Read drops the lines that follow until this end line, so that a macro's body is not
        // taken for the page's text.
        skipUntil_ = "..";
    } else if (name == "TS") {
        skipUntil_ = ".TE";
    } else if (name == "if" || name == "ie" || name == "el") {
        // Conditions are not evaluated: a one-line conditional is dropped here, and a block is
        // dropped by Read while the depth is above zero.
        if (rest.find("\\{") != std::string_view::npos)
            ++braceDepth_;
    } else if (name == "so") {
        // A redirection counts only as the first request of the page; a later .so is ignored.
        if (!anyRequest_ && page_.sections.empty()) {
            const auto list = args();
            if (!list.empty()) {
                page_.redirect = std::string(list.front());
                done_ = true;
            }
        }
    }
    anyRequest_ = true;
}

RoffPage Reader::Read(std::string_view source)
{
    std::string joined; // a line continued by a backslash at its end
    // Owns the bytes that line views after a join, so it must live outside the if below.
    std::string whole;
    size_t pos = 0;
    while (pos < source.size() && !done_) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos)
            end = source.size();
        std::string_view line = source.substr(pos, end - pos);
        pos = end + 1;
        // Goes first, so that a backslash before CR LF is still seen as the last character.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // On the last line there is nothing to continue with, so it is handled as it is and
        // UnescapeInto drops the backslash.
        if (EndsInContinuation(line) && pos < source.size()) {
            joined.append(line.substr(0, line.size() - 1));
            continue;
        }
        if (!joined.empty()) {
            joined.append(line);
            whole = std::move(joined);
            joined.clear();
            line = whole;
        }

        // Comes before requests are looked for, so that those inside a skipped body have no
        // effect. The end line is dropped as well.
        if (!skipUntil_.empty()) {
            std::string_view trimmed = line;
            while (trimmed.size() > 1 && (trimmed.back() == ' ' || trimmed.back() == '\t'))
                trimmed.remove_suffix(1);
            // A definition ends at any line that begins with ".."; a table needs .TE alone, apart
            // from trailing blanks.
            if (trimmed == skipUntil_ || (skipUntil_ == ".." && trimmed.substr(0, 2) == ".."))
                skipUntil_.clear();
            continue;
        }
        if (braceDepth_ > 0) {
            if (line.find("\\}") != std::string_view::npos)
                --braceDepth_;
            continue;
        }
        if (!line.empty() && (line[0] == '.' || line[0] == '\'')) {
            size_t i = 1;
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            // Skipped without calling Request, so that a .so below a comment header still counts
            // as the first request.
            if (i + 1 < line.size() && line[i] == '\\' && line[i + 1] == '"')
                continue; // a comment
            const size_t nameStart = i;
            // A backslash ends the name too, and stays in the rest as part of an escape.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\\')
                ++i;
            const std::string_view name = line.substr(nameStart, i - nameStart);
            if (name.empty())
                continue;
            Request(name, line.substr(i));
            continue;
        }
        Text(line);
    }
    // The source may end without another heading, with the last line still in current_.
    Break();
    return std::move(page_);
}

} // namespace

RoffPage ReadRoff(std::string_view source, const std::vector<std::string_view> &wanted)
{
    return Reader(wanted).Read(source);
}

// Resolves the escapes of a single line: \fBprintf\fP(3) \- x gives "printf(3) - x". Whether it
// ended in \c is not reported.
std::string Unescape(std::string_view text)
{
    std::string out;
    UnescapeInto(out, text);
    return out;
}

} // namespace dravel::mkdata
