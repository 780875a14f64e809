/*
 * Collects functions from parsed manual pages and turns them into the text of one data file. Add
 * keeps one entry per function name, ranked by how closely the page belongs to it, and Write sorts
 * those entries by category and name and emits the lines. Text from pages passes through FieldText
 * on its way out, so the stored entries stay raw and only the output is cleaned. Calling Write or
 * Categories changes nothing, so pages may still be added afterwards.
 */
#include "datawriter.h"

#include "base/programfacts.h"

#include <algorithm>
#include <set>

namespace dravel::mkdata {

namespace {

constexpr std::string_view LineEnd = "\r\n";

// The length of the valid UTF-8 sequence at the start of s, or 0.
size_t Utf8Length(std::string_view s)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    size_t length;
    unsigned min;
    if (lead < 0x80)
        return 1;
    // Leads 0x80 to 0xc1 and above 0xf4 fall through to 0: they are continuation bytes, overlong
    // two-byte forms or values past U+10FFFF.
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2, min = 0x80;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3, min = 0x800;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4, min = 0x10000;
    else
        return 0;
    if (s.size() < length)
        return 0;
    // The shift leaves the lead's payload bits: 0x1f, 0x0f or 0x07 for lengths 2, 3 and 4. E2 80
    // A4 gives 0x2, then 0x80, then 0x2024.
    unsigned code = lead & (0x7f >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3f);
    }
    // Rejects what the lead alone cannot show, such as E0 80 80 (overlong) and ED A0 80 (a
    // surrogate).
    if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return length;
}

// Orders by folded ASCII letters first and by exact bytes on a tie, so "Foo" comes before "foo"
// and distinct names never compare equal.
bool LessByName(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    const auto byLower =
        std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
            return static_cast<unsigned char>(lower(x)) < static_cast<unsigned char>(lower(y));
        });
    if (byLower)
        return true;
    const bool reverse =
        std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [&](char x, char y) {
            return static_cast<unsigned char>(lower(x)) < static_cast<unsigned char>(lower(y));
        });
    return !reverse && a < b;
}

std::string SectionsText(const std::vector<std::string> &sections)
{
    std::string text = sections.size() == 1 ? "section " : "sections ";
    for (size_t i = 0; i < sections.size(); ++i) {
        if (i > 0)
            text += i + 1 == sections.size() ? " and " : ", ";
        text += sections[i];
    }
    return text;
}

} // namespace

std::string FieldText(std::string_view text, bool bar)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const char c = text.front();
        const size_t length = Utf8Length(text);
        // ASCII always has length 1, so only bytes from 0x80 up get here: 0xE9 becomes C3 A9. One
        // byte is consumed, and the next is tried afresh as a start.
        if (length == 0) {
            const auto byte = static_cast<unsigned char>(c);
            out += static_cast<char>(0xc0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3f));
            text.remove_prefix(1);
            continue;
        }
        if (c == '\r' || c == '\n' || c == '\0' || c == '\x1a')
            out += ' ';
        else if (c == '|' && bar)
            out += "\u00a6";
        else
            out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}

std::string CategoryText(std::string_view header)
{
    std::string out;
    // Going byte by byte is sound because FieldText returns valid UTF-8, where "." never occurs
    // inside a longer sequence.
    for (char c : FieldText(header, false)) {
        if (c == '.')
            out += "\u2024";
        else
            out += c;
    }
    return out;
}

void DataWriter::Add(const ManPage &page, const std::set<std::string> &fileNames)
{
    const std::string category = page.header.empty() ? NoHeaderCategory : page.header;
    for (const Function &function : page.functions) {
        const int rank =
            fileNames.count(function.name) ? 2
            : std::find(page.names.begin(), page.names.end(), function.name) != page.names.end()
                ? 1
                : 0;
        auto [place, added] = verbs_.try_emplace(function.name);
        // A new entry has rank 0 too, so added must be tested or a rank 0 function would stay
        // blank. Equal ranks keep the earlier page, which makes the order of Add calls matter.
        if (!added && place->second.rank >= rank)
            continue;
        place->second = {category, function.callForm, page.description, rank};
    }
}

size_t DataWriter::Categories() const
{
    std::set<std::string_view> categories;
    for (const auto &[name, verb] : verbs_)
        categories.insert(verb.category);
    return categories.size();
}

std::string DataWriter::Write(const std::vector<std::string> &sections) const
{
    std::vector<std::pair<std::string_view, const Verb *>> sorted;
    sorted.reserve(verbs_.size());
    for (const auto &[name, verb] : verbs_)
        sorted.emplace_back(name, &verb);
    // Sorting by category first keeps its verbs adjacent, which the loop below relies on to write
    // each category line once.
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        if (a.second->category != b.second->category)
            return a.second->category < b.second->category;
        return LessByName(a.first, b.first);
    });

    std::string out;
    out.reserve(verbs_.size() * 120);
    out += ProgramVersionText;
    out += " Manual pages, " + FieldText(SectionsText(sections), false) + ", " +
           std::to_string(verbs_.size()) + (verbs_.size() == 1 ? " verb" : " verbs");
    out += LineEnd;
    const std::string *category = nullptr;
    for (const auto &[name, verb] : sorted) {
        if (!category || *category != verb->category) {
            category = &verb->category;
            out += '.';
            out += CategoryText(*category);
            out += LineEnd;
        }
        out += FieldText(verb->callForm, true);
        out += '|';
        out += FieldText(verb->description, false);
        out += LineEnd;
    }
    out += "EOF";
    out += LineEnd;
    return out;
}

} // namespace dravel::mkdata
